#pragma once

#include "shell/PageGroup.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <array>

class QPainter;
class QPalette;

// Three short page groups cut apart by two pairs of scissors.
struct SplitIllustration {
    static constexpr qreal spacing = 4;
    static constexpr qreal scissorsPointSize = 11;
    // The scissors symbol's box at that size.
    static constexpr qreal scissorsSide = 13;

    static std::array<PageGroup, 3> groups();
    // The five elements left to right (group, scissors, group, scissors, group), centred on
    // one horizontal line.
    static std::array<QRectF, 5> elementRects();
    static QSizeF size();

    void paint(QPainter &painter, const QPalette &palette) const;
};
