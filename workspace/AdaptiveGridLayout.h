#pragma once

#include "workspace/GridColumn.h"

#include <QLayout>
#include <QList>

// A grid of cells in reading order, with its columns placed by GridColumn descriptions and the
// grid's leading edge as alignment. A row is as high as its highest cell (by height for width);
// cells are centred vertically in their row.
class AdaptiveGridLayout : public QLayout {
    Q_OBJECT

public:
    explicit AdaptiveGridLayout(QList<GridColumn> columns, int rowSpacing,
                                QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    const QList<GridColumn> &columns() const { return m_columns; }
    int rowSpacing() const { return m_rowSpacing; }

    // Puts widget at position index of the cells (clamped); the layout takes it into its parent.
    void insertWidget(int index, QWidget *widget);
    // The cells per row at the given width.
    int columnCount(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    // Lays the cells out in rect, or only measures when apply is false; gives the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<GridColumn> m_columns;
    int m_rowSpacing;
    QList<QLayoutItem *> m_items;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};
