#include "workspace/ActivityIndicator.h"

#include <QPainter>

namespace {
constexpr int spokes = 12;
}

ActivityIndicator::ActivityIndicator(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_side / 2.0;
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the head is darkest; those behind it fade.
        const int age = (m_step - i + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.75 * age / (spokes - 1)));
        p.setPen(QPen(color, std::max(1.5, m_side / 9.0), Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(i * 360.0 / spokes);
        p.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        p.restore();
    }
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
