/*
 * Lays out and paints a row of sheets on a rounded tray. The size and the page rectangles are
 * worked out separately from the same padding, spacing and tallest height, so a change to one must
 * be matched in the other or the pages leave the tray. Painting goes from the tray's fill over the
 * sheets to the outline, which thus stays on top.
 */
#include "shell/PageGroup.h"

#include "shell/Sheet.h"
#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace {
qreal tallest(const QList<qreal> &heights)
{
    // max_element() returns end() for an empty list, which must not be dereferenced.
    return heights.isEmpty() ? 0 : *std::max_element(heights.begin(), heights.end());
}
} // namespace

QSizeF PageGroup::size() const
{
    const qsizetype n = heights.size();
    // Three pages 40 wide have two gaps of 8: 136, or 146 with a padding of 5 on both sides.
    // Without the zero case an empty group would get a negative gap.
    const qreal row = n == 0 ? 0 : n * pageWidth + (n - 1) * spacing();
    return {row + 2 * padding(), tallest(heights) + 2 * padding()};
}

QList<QRectF> PageGroup::pageRects() const
{
    const qreal base = padding() + tallest(heights);
    QList<QRectF> rects;
    qreal x = padding();
    for (qreal h : heights) {
        // y grows downwards, so a shorter page starts lower: with padding 5, heights 30 and 50
        // give base 55 and tops 25 and 5.
        rects.append(QRectF(x, base - h, pageWidth, h));
        x += pageWidth + spacing();
    }
    return rects;
}

QColor PageGroup::outlineColor(const QPalette &palette) const
{
    return highlighted ? accentColor(palette) : ShellStyle::secondary(palette, 0.35);
}

void PageGroup::paint(QPainter &painter, const QPalette &palette) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tray(QPointF(0, 0), size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ShellStyle::textBackground(palette));
    painter.drawRoundedRect(tray, cornerRadius(), cornerRadius());

    for (const QRectF &r : pageRects()) {
        // Saved for each sheet, so that the translations do not add up.
        painter.save();
        painter.translate(r.topLeft());
        Sheet{r.width(), r.height()}.paint(painter);
        painter.restore();
    }

    // The outline lies on the tray's edge, half inside and half outside.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outlineColor(palette), outlineWidth()));
    painter.drawRoundedRect(tray, cornerRadius(), cornerRadius());
    painter.restore();
}
