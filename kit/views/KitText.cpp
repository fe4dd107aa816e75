/*
 * Builds the fonts and text colours the views share. The kitFont overloads start from the
 * application's font and kitMonospacedFont from the system's fixed one, and sized() sets the size
 * for them.
 */
#include "kit/views/KitText.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Clamped to 1 because Qt rejects a pixel size of 0 or less: 14.4 gives 14, 0.3 gives 1.
QFont sized(QFont font, qreal pixelSize)
{
    // Pixel sizes are whole numbers; the geometry keeps the exact size.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

} // namespace

QFont kitFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = sized(QGuiApplication::font(), pixelSize);
    font.setWeight(weight);
    return font;
}

QFont kitFont(KitTextStyle style, QFont::Weight weight)
{
    switch (style) {
    case KitTextStyle::title3:
        return kitFont(15, weight);
    case KitTextStyle::body:
        return kitFont(13, weight);
    case KitTextStyle::callout:
        return kitFont(12, weight);
    case KitTextStyle::caption:
        return kitFont(10, weight);
    }
    // Reached by a value outside the enumerators; it gets callout's size.
    return kitFont(12, weight);
}

QFont kitMonospacedFont(qreal pixelSize)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixelSize);
}

QColor primaryForeground(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondaryForeground(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}
