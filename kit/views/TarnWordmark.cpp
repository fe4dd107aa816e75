/*
 * Paints the two-part name with the crown above the family word. geometry() computes the
 * rectangles from font metrics and the nominal size; sizeHint() and paintEvent() both go through
 * it, so the space asked for matches what is painted. The static font(size) is used here, not the
 * widget's own font.
 */
#include "kit/views/TarnWordmark.h"

#include "kit/views/KitText.h"
#include "kit/views/TarnCrown.h"

#include <QPainter>
#include <cmath>

TarnWordmark::TarnWordmark(TarnApp app, qreal size, QWidget *parent)
    : QWidget(parent), m_app(app), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(app.prefix() + familyWord());
}

QFont TarnWordmark::font(qreal size)
{
    return kitFont(size, QFont::ExtraBold);
}

// At s = 100 the crown is 64 wide and about 53.3 high, and its top is at 22 - 42 = -20. The
// overhang is then 20: the rectangles move down by it and the height becomes 42 plus the line
// height.
TarnWordmark::Geometry TarnWordmark::geometry(const QString &prefix, const QFontMetricsF &metrics,
                                              qreal s)
{
    Geometry g;
    g.topPadding = 0.22 * s;
    const qreal lineHeight = metrics.height();
    g.prefix = QRectF(0, g.topPadding, metrics.horizontalAdvance(prefix), lineHeight);
    g.family =
        QRectF(g.prefix.right(), g.topPadding, metrics.horizontalAdvance(familyWord()), lineHeight);
    const QSizeF crownSize(0.64 * s, 0.64 * s / TarnCrown::aspect);
    g.crown = QRectF(g.family.topLeft() + QPointF(0.02 * s, -0.42 * s), crownSize);
    g.size = QSizeF(g.family.right(), g.topPadding + lineHeight);

    // A widget clips what it paints: make room above for the crown's top.
    g.overhang = qMax<qreal>(0, -g.crown.top());
    const QPointF down(0, g.overhang);
    g.prefix.translate(down);
    g.family.translate(down);
    g.crown.translate(down);
    g.size.rheight() += g.overhang;
    return g;
}

// font() rounds to whole pixels, but the padding and the crown keep the exact size: 18.4 gives an
// 18-pixel font.
TarnWordmark::Geometry TarnWordmark::geometry(TarnApp app, qreal size)
{
    return geometry(app.prefix(), QFontMetricsF(font(size)), size);
}

QSize TarnWordmark::sizeHint() const
{
    const QSizeF size = geometry(m_app, m_size).size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void TarnWordmark::paintEvent(QPaintEvent *)
{
    const QFont nameFont = font(m_size);
    const QFontMetricsF metrics(nameFont);
    const Geometry g = geometry(m_app.prefix(), metrics, m_size);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(nameFont);
    painter.setPen(m_app.color().resolved(palette()));
    // drawText() takes the baseline, so the ascent is added to the rectangle's top.
    painter.drawText(QPointF(g.prefix.left(), g.prefix.top() + metrics.ascent()), m_app.prefix());
    painter.setPen(primaryForeground(palette()));
    painter.drawText(QPointF(g.family.left(), g.family.top() + metrics.ascent()), familyWord());

    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::tarnGold().resolved(palette()));
    painter.drawPath(TarnCrown::path(g.crown));
}
