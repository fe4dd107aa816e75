/*
 * Lays out and paints three page groups in a row with scissors in the two gaps. Positions come
 * from elementRects alone: size measures its result and paint draws into it, so the picture and
 * its reported size agree.
 */
#include "shell/SplitIllustration.h"

#include "platform/SymbolIcons.h"
#include "shell/ShellStyle.h"
#include "workspace/TextStyles.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

std::array<PageGroup, 3> SplitIllustration::groups()
{
    return {{{{40, 54}, 17, false}, {{36}, 17, false}, {{54, 46}, 17, false}}};
}

std::array<QRectF, 5> SplitIllustration::elementRects()
{
    const auto g = groups();
    const std::array<QSizeF, 5> sizes{g[0].size(), QSizeF(scissorsSide, scissorsSide), g[1].size(),
                                      QSizeF(scissorsSide, scissorsSide), g[2].size()};
    qreal height = 0;
    for (const QSizeF &s : sizes)
        height = std::max(height, s.height());
    std::array<QRectF, 5> rects;
    qreal x = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Centres each element against the tallest one: in a row 53 high, the scissors of 13 would
        // start at y 20.
        rects[i] = QRectF(QPointF(x, (height - sizes[i].height()) / 2), sizes[i]);
        x += sizes[i].width() + spacing;
    }
    return rects;
}

QSizeF SplitIllustration::size()
{
    const auto rects = elementRects();
    qreal height = 0;
    for (const QRectF &r : rects)
        height = std::max(height, r.height());
    // The row starts at x 0, so the last right edge is the full width, without the spacing added
    // after it.
    return {rects.back().right(), height};
}

void SplitIllustration::paint(QPainter &painter, const QPalette &palette) const
{
    const auto g = groups();
    const auto rects = elementRects();
    const QIcon scissors = symbolIcon("scissors", accentColor(palette));
    for (size_t i = 0; i < rects.size(); ++i) {
        // Odd places, 1 and 3, hold scissors; the even ones, 0, 2 and 4, give groups 0, 1 and 2
        // when halved.
        if (i % 2 == 1) {
            // Icons are painted into whole-number rectangles, so the box is widened to the next
            // whole coordinates.
            scissors.paint(&painter, rects[i].toAlignedRect());
            continue;
        }
        painter.save();
        painter.translate(rects[i].topLeft());
        g[i / 2].paint(painter, palette);
        painter.restore();
    }
}
