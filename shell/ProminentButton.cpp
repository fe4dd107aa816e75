#include "shell/ProminentButton.h"

#include "shell/ShellStyle.h"

#include <QPainter>

ProminentButton::ProminentButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFont(ShellStyle::body());
    setCursor(Qt::PointingHandCursor);
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 12;
        update();
    });
}

void ProminentButton::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

QSize ProminentButton::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {textWidth + 2 * 16, height};
}

QSize ProminentButton::minimumSizeHint() const
{
    return sizeHint();
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = ShellStyle::accent(palette());
    if (!isEnabled())
        fill.setAlphaF(0.45);
    else if (isDown())
        fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 6, 6);

    if (hasFocus() && !m_busy) {
        QColor ring = ShellStyle::accent(palette());
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), 6, 6);
    }

    if (m_busy) {
        // Twelve spokes, the brightest one moving round.
        const QPointF c = r.center();
        const qreal outer = indicatorSide / 2.0, inner = outer * 0.45;
        for (int i = 0; i < 12; ++i) {
            QColor spoke(Qt::white);
            spoke.setAlphaF(0.25 + 0.75 * (((i - m_phase + 12) % 12) / 11.0));
            p.setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.save();
            p.translate(c);
            p.rotate(i * 30);
            p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
            p.restore();
        }
        return;
    }
    QColor textColor(Qt::white);
    if (!isEnabled())
        textColor.setAlphaF(0.75);
    p.setPen(textColor);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
