/*
 * Replaces the push button's own painting and size with those of a coloured text link that shows
 * its disabled, pressed and focused states.
 */
#include "shell/LinkButton.h"

#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QPainter>

LinkButton::LinkButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFont(ShellStyle::body());
    setCursor(Qt::PointingHandCursor);
    // Otherwise Return could trigger the link inside a dialog, where push buttons are
    // auto-default.
    setAutoDefault(false);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 4};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor color = accentColor(palette());
    if (!isEnabled())
        color.setAlphaF(0.45);
    else if (isDown())
        color = color.darker(130);
    p.setPen(color);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        QColor ring = accentColor(palette());
        ring.setAlphaF(0.5);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring, 1.5));
        // The inset is half the 1.5 pen width, so the ring stays inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}
