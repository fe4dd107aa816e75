/*
 * Paints a push button entirely by itself, from the accent-coloured fill to the title, and
 * computes its own size to match. While busy, a timer advances a phase and asks for a repaint,
 * which draws the spokes for that phase. Being busy alters only the drawing, not whether the
 * button is enabled.
 */
#include "shell/ProminentButton.h"

#include "shell/ShellStyle.h"
#include "workspace/ActivityIndicator.h"
#include "workspace/TextStyles.h"

#include <QPainter>

ProminentButton::ProminentButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFont(ShellStyle::body());
    setCursor(Qt::PointingHandCursor);
    // The phase runs from 0 to 11, so the cycle repeats after 12 × 80 = 960 ms.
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
    // Needed in both directions: the spokes appear before the first tick and vanish although the
    // timer no longer repaints.
    update();
}

QSize ProminentButton::sizeHint() const
{
    int contentWidth = fontMetrics().horizontalAdvance(text());
    if (!icon().isNull())
        contentWidth += iconSide + iconSpacing;
    // A title 80 wide with an icon gives 80 + 14 + 6 + 2 × 16 = 132. The busy state plays no part,
    // so the button keeps its width when the indicator replaces the title.
    return {contentWidth + 2 * 16, height};
}

QSize ProminentButton::minimumSizeHint() const
{
    // Keeps layouts from squeezing the button until its title is cut off.
    return sizeHint();
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = accentColor(palette());
    // Disabled is tested first, so a disabled button never gets the darker pressed colour.
    if (!isEnabled())
        fill.setAlphaF(0.45);
    else if (isDown())
        fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 6, 6);

    if (hasFocus() && !m_busy) {
        QColor ring = accentColor(palette());
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), 6, 6);
    }

    if (m_busy) {
        ActivityIndicator::paintSpokes(p, r.center(), indicatorSide / 2.0, m_phase, Qt::white);
        return;
    }
    QColor textColor(Qt::white);
    if (!isEnabled())
        textColor.setAlphaF(0.75);
    p.setPen(textColor);
    p.setFont(font());
    if (icon().isNull()) {
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // Icon and title side by side, centred together.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int contentWidth = iconSide + iconSpacing + textWidth;
    const int left = (width() - contentWidth) / 2;
    const QRect iconRect(left, (rect().height() - iconSide) / 2, iconSide, iconSide);
    icon().paint(&p, iconRect, Qt::AlignCenter);
    // QRect::right() is the last pixel inside, hence the + 1. In a button 132 wide with a title of
    // 80, left is 16, the icon covers 16 to 29 and the title starts at 36.
    p.drawText(QRect(iconRect.right() + 1 + iconSpacing, 0, textWidth + 1, rect().height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}
