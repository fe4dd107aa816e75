/*
 * Turns column descriptions into cell positions for one grid row, in integer pixels.
 */
#include "workspace/GridColumn.h"

#include <algorithm>

GridColumn GridColumn::adaptive(int minimum, int maximum, int spacing)
{
    // Keeps the bounds valid for placeColumns: its divisor stays positive and the maximum never
    // falls below the minimum.
    return {std::max(1, minimum), std::max(std::max(1, minimum), maximum), std::max(0, spacing)};
}

GridColumnPlacement placeColumns(const QList<GridColumn> &columns, int width)
{
    GridColumnPlacement placement;
    if (columns.isEmpty())
        return placement;
    width = std::max(0, width);
    // Between two descriptions lies the spacing of the left one.
    int between = 0;
    for (qsizetype i = 0; i + 1 < columns.size(); ++i)
        between += columns.at(i).spacing;
    const int share = std::max(0, width - between) / int(columns.size());
    int left = 0;
    for (const GridColumn &column : columns) {
        // A row of cells has one gap fewer than cells, hence the added spacing. For 160 to 240,
        // spacing 14 and width 800: 814 / 174 gives 4 cells, each (800 - 42) / 4 = 189 wide.
        const int count = std::max(1, (share + column.spacing) / (column.minimum + column.spacing));
        const int fitted = (share - (count - 1) * column.spacing) / count;
        const int cell = std::clamp(fitted, 1, column.maximum);
        for (int k = 0; k < count; ++k) {
            placement.lefts << left;
            placement.widths << cell;
            left += cell + column.spacing;
        }
    }
    return placement;
}
