/*
 * Turns a pair of light and dark values into a QColor: the palette overload picks the side with
 * isDark and passes it to the Boolean overload, which unpacks the chosen number through fixed.
 */
#include "kit/Color.h"

QColor Color::resolved(bool dark) const
{
    return fixed(dark ? m_dark : m_light);
}

QColor Color::resolved(const QPalette &palette) const
{
    return resolved(isDark(palette));
}

bool Color::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::WindowText).lightnessF();
}

const Color &Color::tarnGold()
{
    static const Color gold(0xC9971F, 0xE6BE55);
    return gold;
}

QColor Color::fixed(quint32 hex)
{
    // 0xC9971F gives red 201, green 151, blue 31.
    return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

QColor Color::withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
