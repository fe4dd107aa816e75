/*
 * Lays widgets out row by row in as many columns as placeColumns() fits into the width. Both
 * measuring and placing go through arrange(), so the height that is promised and the rows that are
 * set follow the same rules. Heights are cached for a single width, and any change to the items
 * must call invalidate() to drop that value.
 */
#include "workspace/AdaptiveGridLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

AdaptiveGridLayout::AdaptiveGridLayout(QList<GridColumn> columns, int rowSpacing, QWidget *parent)
    : QLayout(parent), m_columns(std::move(columns)), m_rowSpacing(rowSpacing)
{
    // At least one column must exist, because minimumSize() reads the first.
    if (m_columns.isEmpty())
        m_columns << GridColumn{};
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // Deletes the layout items only; the widgets belong to their parent widget.
    qDeleteAll(m_items);
}

void AdaptiveGridLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    // An index out of range is clamped: -1 inserts at the front, a large one at the end.
    m_items.insert(std::clamp<qsizetype>(index, 0, m_items.size()), new QWidgetItem(widget));
    invalidate();
}

int AdaptiveGridLayout::columnCount(int width) const
{
    return int(placeColumns(m_columns, width).widths.size());
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items << item;
    invalidate();
}

int AdaptiveGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// The caller owns the returned item from here on.
QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations AdaptiveGridLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

bool AdaptiveGridLayout::hasHeightForWidth() const
{
    return true;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    if (width != m_cachedWidth) {
        const QMargins m = contentsMargins();
        // The height of the rectangle passed in does not matter, as arrange() uses only its
        // position and width.
        m_cachedHeight =
            arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
        m_cachedWidth = width;
    }
    return m_cachedHeight;
}

// Asks for the first column's width at most, so that the grid can shrink to fewer columns. With
// minimums of 100 and 200 the result is 100 plus margins. The height depends on the width and
// comes from heightForWidth().
QSize AdaptiveGridLayout::minimumSize() const
{
    int width = 0;
    for (const GridColumn &column : m_columns)
        width += column.minimum;
    const QMargins m = contentsMargins();
    return {std::min(width, m_columns.first().minimum) + m.left() + m.right(),
            m.top() + m.bottom()};
}

QSize AdaptiveGridLayout::sizeHint() const
{
    int width = 0;
    for (const GridColumn &column : m_columns)
        width += column.maximum + column.spacing;
    return {width, heightForWidth(width)};
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that contentsRect() is computed from, so this call must
    // come first.
    QLayout::setGeometry(rect);
    arrange(contentsRect(), true);
}

void AdaptiveGridLayout::invalidate()
{
    m_cachedWidth = -1;
    QLayout::invalidate();
}

// Returns the height of all rows and moves the items only if apply is set. The loop advances by
// perRow, so it relies on placeColumns() returning at least one column.
int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    const GridColumnPlacement placement = placeColumns(m_columns, rect.width());
    const int perRow = int(placement.widths.size());
    QList<QLayoutItem *> shown;
    // Items of hidden widgets count as empty and take no cell, so later ones move up.
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown << item;
    int top = rect.top();
    for (qsizetype start = 0; start < shown.size(); start += perRow) {
        const qsizetype end = std::min<qsizetype>(start + perRow, shown.size());
        int rowHeight = 0;
        QList<int> heights;
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem *item = shown.at(i);
            const int w = placement.widths.at(i - start);
            const int h =
                item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            heights << h;
            rowHeight = std::max(rowHeight, h);
        }
        // Placing needs a second pass, since the row height is known only after every item is
        // measured. An item 24 high in a row of 40 is set 8 lower to centre it.
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const int column = int(i - start);
                const int h = heights.at(column);
                shown.at(i)->setGeometry(QRect(rect.left() + placement.lefts.at(column),
                                               top + (rowHeight - h) / 2,
                                               placement.widths.at(column), h));
            }
        }
        top += rowHeight;
        // Spacing goes only between rows: three rows of 20 with a spacing of 5 make 70.
        if (end < shown.size())
            top += m_rowSpacing;
    }
    return top - rect.top();
}
