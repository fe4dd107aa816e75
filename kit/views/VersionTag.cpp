/*
 * Draws a version string as a small outlined pill. geometry() is the one source of measurements:
 * sizeHint() rounds its size up for the layout, and paintEvent() places text and outline by it.
 * Both go through the same font() and text(), so the space reserved matches what is drawn.
 */
#include "kit/views/VersionTag.h"

#include "kit/views/KitText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

constexpr qreal horizontalPadding = 5;
constexpr qreal verticalPadding = 1;

} // namespace

VersionTag::VersionTag(const QString &version, QWidget *parent)
    : QWidget(parent), m_version(version)
{
    // Fixed in both directions, so a layout neither stretches nor squeezes the pill away from
    // sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text(version));
}

QString VersionTag::text(const QString &version)
{
    return QStringLiteral("v") + version;
}

QFont VersionTag::font()
{
    return kitMonospacedFont(10);
}

VersionTag::Geometry VersionTag::geometry(const QString &version)
{
    const QFontMetricsF metrics(font());
    const QSizeF textSize(metrics.horizontalAdvance(text(version)), metrics.height());
    Geometry g;
    g.text = QRectF(QPointF(horizontalPadding, verticalPadding), textSize);
    // Padding counts on both sides: a text of 30 by 12 gives a pill of 40 by 14.
    g.size = textSize + QSizeF(2 * horizontalPadding, 2 * verticalPadding);
    g.radius = 4;
    return g;
}

QSize VersionTag::sizeHint() const
{
    const QSizeF size = geometry(m_version).size;
    // Rounded up, because a fraction cut off would clip the outline's right or bottom edge.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void VersionTag::paintEvent(QPaintEvent *)
{
    const Geometry g = geometry(m_version);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(secondaryForeground(palette()));
    // drawText() with a point takes the baseline, hence the ascent added to the text's top.
    painter.drawText(QPointF(g.text.left(), g.text.top() + QFontMetricsF(font()).ascent()),
                     text(m_version));

    QColor outline = primaryForeground(palette());
    outline.setAlphaF(0.15f);
    QPen pen(outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The line stays inside the widget, which clips.
    painter.drawRoundedRect(QRectF(QPointF(), g.size).adjusted(0.5, 0.5, -0.5, -0.5), g.radius,
                            g.radius);
}

VersionTag *versionTag(const QString &version, QWidget *parent)
{
    return new VersionTag(version, parent);
}
