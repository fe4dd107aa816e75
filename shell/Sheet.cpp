/*
 * Draws a small page with rounded corners, a soft shadow and three grey bars. Bar heights and gaps
 * are fractions of the width with lower limits, so they don't vanish on small sheets. Paint draws
 * the bars from lines over the white page; the height affects only the page's outline and shadow.
 */
#include "shell/Sheet.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

qreal Sheet::spacing() const
{
    return std::max(width / 22, 2.0);
}

qreal Sheet::padding() const
{
    return width * 0.14;
}

std::array<Sheet::Line, 3> Sheet::lines() const
{
    const qreal headingHeight = std::max(width / 14, 2.0);
    const qreal textHeight = std::max(width / 22, 1.5);
    const qreal x = padding();
    qreal y = padding();
    std::array<Line, 3> result{};
    const std::array<std::pair<qreal, qreal>, 3> sizes{
        {{width * 0.6, headingHeight}, {width * 0.8, textHeight}, {width * 0.7, textHeight}}};
    const std::array<qreal, 3> opacities{0.45, 0.25, 0.25};
    // Each line starts one gap below the last. At a width of 66 the heights are about 4.71, 3 and
    // 3 and the gap is 3, so y runs 9.24, 16.95, 22.95.
    for (size_t i = 0; i < sizes.size(); ++i) {
        result[i] = {QRectF(x, y, sizes[i].first, sizes[i].second), opacities[i]};
        y += sizes[i].second + spacing();
    }
    return result;
}

QColor Sheet::systemGray()
{
    return QColor(0x8e, 0x8e, 0x93);
}

void Sheet::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // A soft shadow: the page's outline in a few widening, fading layers, shifted down.
    const QRectF page(0, 0, width, height);
    constexpr int layers = 4;
    for (int i = layers; i >= 1; --i) {
        // Grows by 1.5, 1.125, 0.75 and 0.375 with an alpha of 0.05 each. Where all four layers
        // overlap they add up to about 0.19, and the outermost rim has just one.
        const qreal grow = shadowBlur * i / layers;
        QColor c(Qt::black);
        c.setAlphaF(shadowOpacity / layers);
        painter.setBrush(c);
        painter.drawRoundedRect(
            page.translated(0, shadowOffsetY).adjusted(-grow, -grow, grow, grow),
            cornerRadius + grow, cornerRadius + grow);
    }

    painter.setBrush(Qt::white);
    painter.drawRoundedRect(page, cornerRadius, cornerRadius);

    for (const Line &line : lines()) {
        QColor gray = systemGray();
        gray.setAlphaF(line.opacity);
        painter.setBrush(gray);
        // Half the height as the radius gives the bars round ends.
        const qreal r = line.rect.height() / 2;
        painter.drawRoundedRect(line.rect, r, r);
    }
    painter.restore();
}
