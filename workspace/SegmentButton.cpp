/*
 * Draws a segment by hand and measures it with the same font and spacing it paints with. labelFont
 * depends on the selected flag, and iconSide and sizeHint depend on labelFont, so a change of
 * selection alters the geometry as well as the look. Clicks and focus come from QAbstractButton;
 * the selected flag is set from outside through setSelected.
 */
#include "workspace/SegmentButton.h"

#include "platform/SymbolIcons.h"
#include "workspace/ForegroundStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

SegmentButton::SegmentButton(Label label, QWidget *parent)
    : QAbstractButton(parent), m_label(std::move(label))
{
    setText(m_label.title);
    setAccessibleName(m_label.title);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// An unchanged flag returns early, so setting the whole bar's selection again causes no new layout
// or repaint.
void SegmentButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Semibold text is wider.
    updateGeometry();
    update();
}

QFont SegmentButton::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

int SegmentButton::iconSide() const
{
    return QFontMetrics(labelFont()).height() - 2;
}

QSize SegmentButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // With an 18-pixel icon and a title 40 wide, the content is 18 + 5 + 40 = 63 and the hint 63 +
    // 24 = 87 by 26.
    const int content = iconSide() + iconSpacing + metrics.horizontalAdvance(m_label.title);
    return {content + 2 * horizontalInset, segmentHeight};
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        // The raised plate: a soft shadow one point below, then the control background.
        const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        // At height 26 the plate ends at 24.5, so the shadow, one lower, ends at 25.5 and is not
        // cut off.
        painter.fillPath(roundedRect(plate.translated(0, 1), 7), QColor(0, 0, 0, 31));
        painter.fillPath(roundedRect(plate, 7), palette().color(QPalette::Base));
    }
    if (hasFocus()) {
        QPen focus(palette().color(QPalette::Highlight), 1.5);
        painter.setPen(focus);
        painter.drawPath(roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7));
    }

    const QColor ink = foregroundColor(palette(), m_selected ? ForegroundStyle::primary
                                                             : ForegroundStyle::secondary);
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int side = iconSide();
    const int content = side + iconSpacing + metrics.horizontalAdvance(m_label.title);
    const int left = (width() - content) / 2;
    const QRect iconRect(left, (segmentHeight - side) / 2, side, side);
    symbolIcon(m_label.systemImage, ink).paint(&painter, iconRect);

    painter.setFont(font);
    painter.setPen(ink);
    // QRect::right() is left + width - 1, hence the + 1: an icon at 12 with side 18 has right()
    // 29, and the text starts at 35.
    const QRect textRect(iconRect.right() + 1 + iconSpacing, 0,
                         width() - (iconRect.right() + 1 + iconSpacing), segmentHeight);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_label.title);
}
