#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

// A colour with a light and a dark value (0xRRGGBB, sRGB, opaque), picked each time it is drawn.
class Color {
public:
    // Only the low 24 bits of each value count.
    constexpr Color(quint32 light, quint32 dark)
        : m_light(light & 0xFFFFFF), m_dark(dark & 0xFFFFFF)
    {
    }

    constexpr quint32 light() const { return m_light; }
    constexpr quint32 dark() const { return m_dark; }

    QColor resolved(bool dark) const;
    // The value for what is drawn with this palette.
    QColor resolved(const QPalette &palette) const;

    // Dark when the window colour is darker than the window-text colour; a tie counts as light.
    static bool isDark(const QPalette &palette);
    // The crown's gold; one value for the life of the process.
    static const Color &tarnGold();
    // A fixed opaque sRGB colour; only the low 24 bits count.
    static QColor fixed(quint32 hex);
    // color with its opacity multiplied by opacity.
    static QColor withOpacity(QColor color, qreal opacity);

    friend constexpr bool operator==(const Color &, const Color &) = default;

private:
    quint32 m_light;
    quint32 m_dark;
};
