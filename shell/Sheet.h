#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <array>

class QPainter;

// One drawn page of paper with three grey lines standing for its text.
struct Sheet {
    qreal width = 0;
    qreal height = 0;

    struct Line {
        QRectF rect;
        qreal opacity; // of the system gray
    };

    qreal spacing() const;
    qreal padding() const;
    // The heading line and the two text lines, from the sheet's top-left corner.
    std::array<Line, 3> lines() const;
    QSizeF size() const { return {width, height}; }

    static constexpr qreal cornerRadius = 3;
    static constexpr qreal shadowOpacity = 0.2;
    static constexpr qreal shadowBlur = 1.5;
    static constexpr qreal shadowOffsetY = 1;
    static QColor systemGray();

    // Draws the sheet with its top-left corner at the painter's origin.
    void paint(QPainter &painter) const;
};
