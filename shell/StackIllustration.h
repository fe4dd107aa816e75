#pragma once

#include "shell/Sheet.h"

#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <array>

class QPainter;

// Three pages lying loosely on top of each other.
struct StackIllustration {
    struct Placement {
        qreal angle;    // degrees about the sheet's centre, clockwise on screen
        QPointF offset; // applied after the rotation
    };

    static constexpr Sheet sheet{66, 90};
    // Back to front.
    static std::array<Placement, 3> placements();
    // Maps the sheet's own coordinates into the drawing's.
    static QTransform transform(const Placement &placement);
    // Rotations and offsets leave the layout size at one sheet.
    static QSizeF size() { return sheet.size(); }

    void paint(QPainter &painter) const;
};
