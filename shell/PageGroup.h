#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPalette;

// A row of pages of different heights standing on a rounded tray, optionally highlighted.
struct PageGroup {
    QList<qreal> heights;
    qreal pageWidth = 0;
    bool highlighted = false;

    qreal spacing() const { return pageWidth / 5; }
    qreal padding() const { return highlighted ? 8 : 5; }
    qreal cornerRadius() const { return highlighted ? 8 : 6; }
    qreal outlineWidth() const { return highlighted ? 2 : 1; }
    QSizeF size() const;
    // One rectangle per entry of heights, from the tray's top-left corner; all stand on one
    // base line.
    QList<QRectF> pageRects() const;

    // The tray's outline: the accent colour when highlighted, else the secondary colour.
    QColor outlineColor(const QPalette &palette) const;
    // Draws the group with its top-left corner at the painter's origin.
    void paint(QPainter &painter, const QPalette &palette) const;
};
