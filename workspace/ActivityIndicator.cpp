/*
 * A timer advances a phase from 0 to 11 and asks for a repaint, and paintEvent draws the spokes
 * for that phase. The show and hide events start and stop the timer, so a hidden indicator causes
 * no wake-ups. At 80 ms a tick, one turn takes 960 ms.
 */
#include "workspace/ActivityIndicator.h"

#include <QPainter>

ActivityIndicator::ActivityIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    m_spin.setInterval(tickMs);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 12;
        update();
    });
}

void ActivityIndicator::paintSpokes(QPainter &painter, QPointF centre, qreal radius, int phase,
                                    const QColor &color)
{
    const qreal inner = radius * 0.45;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        QColor spoke = color;
        // Adding 12 keeps the remainder from going negative. At phase 3, spoke 2 gives 11 and full
        // alpha, spoke 3 gives 0 and a quarter.
        spoke.setAlphaF(color.alphaF() * (0.25 + 0.75 * (((i - phase + 12) % 12) / 11.0)));
        painter.setPen(QPen(spoke, radius / 4.4, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 30);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -radius));
        painter.restore();
    }
    painter.restore();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor color = palette().color(QPalette::WindowText);
    color.setAlphaF(color.alphaF() * 0.8f);
    // A radius of 7 leaves room for the round caps, which reach about 0.8 further.
    paintSpokes(p, QRectF(rect()).center(), side / 2.0 - 1, m_phase, color);
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    m_spin.start();
    QWidget::showEvent(event);
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}
