/*
 * Takes a button's size from the layout of its children and paints nothing but the focus ring.
 */
#include "workspace/PlainButton.h"

#include "workspace/TextStyles.h"

#include <QLayout>
#include <QPainter>

PlainButton::PlainButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

QSize PlainButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

void PlainButton::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = accentColor(palette());
    ring.setAlphaF(0.5f);
    painter.setPen(QPen(ring, 2));
    // The 2-wide pen is centred on its path, so the inset of 1 keeps the stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}
