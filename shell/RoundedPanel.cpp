/*
 * Paints a rounded rectangle with an optional fill and an optional outline over it. Colours are
 * stored as functions of the palette and evaluated at each paint, so they follow a palette change;
 * an unset function skips its part.
 */
#include "shell/RoundedPanel.h"

#include <QPainter>

RoundedPanel::RoundedPanel(qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius) {}

void RoundedPanel::setFill(Paint fill)
{
    m_fill = std::move(fill);
    update();
}

void RoundedPanel::setOutline(Paint color, qreal width)
{
    m_outline = std::move(color);
    m_outlineWidth = width;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    if (m_fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill(palette()));
        p.drawRoundedRect(r, m_radius, m_radius);
    }
    if (m_outline && m_outlineWidth > 0) {
        // Kept inside the widget so that no part of the line is cut off.
        const qreal inset = m_outlineWidth / 2;
        p.setPen(QPen(m_outline(palette()), m_outlineWidth));
        p.setBrush(Qt::NoBrush);
        // The radius shrinks with the inset to keep the corners concentric: radius 8 and width 2
        // give a line centred on radius 7, whose outer edge meets the fill's 8.
        p.drawRoundedRect(r.adjusted(inset, inset, -inset, -inset), m_radius - inset,
                          m_radius - inset);
    }
}
