/*
 * The constructor pins the thickness to one pixel, so painting only has to fill the whole widget.
 */
#include "workspace/Divider.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent *)
{
    // Read afresh at each paint, so no stored colour can go stale.
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.15f);
    QPainter(this).fillRect(rect(), line);
}
