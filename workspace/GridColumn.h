#pragma once

#include <QList>

// One column description of a thumbnail grid: an adaptive column puts as many cells side by side
// as fit its share of the width, each between minimum and maximum wide, spacing apart.
struct GridColumn {
    int minimum = 160;
    int maximum = 240;
    int spacing = 14;

    static GridColumn adaptive(int minimum, int maximum, int spacing);

    bool operator==(const GridColumn &) const = default;
};

// Where the cells of one grid row go: left edges (from the grid's leading edge) and widths.
struct GridColumnPlacement {
    QList<int> lefts;
    QList<int> widths;
};

// The columns of a grid of the given width: the descriptions share the width equally, each
// filling its share with cells of its own range. Always at least one cell per description.
GridColumnPlacement placeColumns(const QList<GridColumn> &columns, int width);
