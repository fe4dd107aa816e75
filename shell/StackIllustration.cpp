/*
 * Draws the same sheet three times, each copy turned about its centre and shifted a little.
 */
#include "shell/StackIllustration.h"

#include <QPainter>

std::array<StackIllustration::Placement, 3> StackIllustration::placements()
{
    return {{{-8, {0, 0}}, {6, {3, 2}}, {0, {1, 5}}}};
}

QTransform StackIllustration::transform(const Placement &placement)
{
    const QPointF centre(sheet.width / 2, sheet.height / 2);
    QTransform t;
    // Qt applies these steps to a point in reverse: centre to the origin, rotate, then back plus
    // the offset. With the centre at (33, 45), an offset of (3, 2) moves it to (36, 47).
    t.translate(centre.x() + placement.offset.x(), centre.y() + placement.offset.y());
    t.rotate(placement.angle);
    t.translate(-centre.x(), -centre.y());
    return t;
}

void StackIllustration::paint(QPainter &painter) const
{
    for (const Placement &placement : placements()) {
        painter.save();
        // Combined with the painter's own transform, so a position set by the caller stays in
        // force.
        painter.setTransform(transform(placement), true);
        sheet.paint(painter);
        painter.restore();
    }
}
