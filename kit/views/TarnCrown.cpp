/*
 * Draws the crown as a path on a 24 by 20 grid stretched over a target rectangle. paintEvent()
 * picks that rectangle, the centred frame or the whole widget, and fills the outline from the
 * static path(), which other widgets can call without a TarnCrown.
 */
#include "kit/views/TarnCrown.h"

#include "kit/views/KitText.h"

#include <QPainter>
#include <cmath>

TarnCrown::TarnCrown(Part part, QWidget *parent) : QWidget(parent), m_part(part)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QPainterPath TarnCrown::path(const QRectF &r, Part part)
{
    // One grid unit in each direction; for a 48 × 40 rectangle both are 2, so point(2.5, 15.2)
    // lies at (5, 30.4) from its corner. An aspect other than 1.2 distorts the crown.
    const qreal u = r.width() / 24;
    const qreal v = r.height() / 20;
    const auto point = [&](qreal x, qreal y) { return QPointF(r.left() + x * u, r.top() + y * v); };
    const auto rect = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(point(x, y), QSizeF(w * u, h * v));
    };

    QPainterPath path;
    if (part != Part::jewels) {
        path.moveTo(point(2.5, 15.2));
        for (const auto &[x, y] : {std::pair{2.5, 5.6},
                                   {7.5, 10.2},
                                   {12.0, 3.2},
                                   {16.5, 10.2},
                                   {21.5, 5.6},
                                   {21.5, 15.2}})
            path.lineTo(point(x, y));
        path.closeSubpath();
        path.addRoundedRect(rect(2.5, 16.4, 19, 2.6), 1.1 * u, 1.1 * v);
    }
    if (part == Part::body)
        return path;
    path.addEllipse(rect(0.8, 2.7, 3.4, 3.4));
    // The top is written as centre minus radius: the jewel's centre is at y 2.1, above the middle
    // peak at 3.2.
    path.addEllipse(rect(10.1, 2.1 - 1.9, 3.8, 3.8));
    path.addEllipse(rect(19.8, 2.7, 3.4, 3.4));
    return path;
}

void TarnCrown::setFill(const Color &fill)
{
    m_fill = fill;
    update();
}

void TarnCrown::setFrameSize(const QSizeF &size)
{
    m_frame = size;
    updateGeometry();
    update();
}

QSize TarnCrown::sizeHint() const
{
    if (m_frame)
        return QSize(int(std::ceil(m_frame->width())), int(std::ceil(m_frame->height())));
    return QSize(24, 20);
}

void TarnCrown::paintEvent(QPaintEvent *)
{
    QRectF area = rect();
    if (m_frame) {
        QRectF frame(QPointF(), *m_frame);
        frame.moveCenter(area.center());
        area = frame;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Resolved at each paint, so the colour follows the palette without being stored.
    painter.setBrush(m_fill ? m_fill->resolved(palette()) : primaryForeground(palette()));
    painter.drawPath(path(area, m_part));
}
