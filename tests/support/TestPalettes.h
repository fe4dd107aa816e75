#pragma once

#include <QColor>
#include <QPalette>

// A palette of only a window and a window-text colour, the two that decide light or dark.
inline QPalette windowPalette(const QColor &window, const QColor &text)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    return p;
}

inline QPalette lightWindowPalette()
{
    return windowPalette(Qt::white, Qt::black);
}

inline QPalette darkWindowPalette()
{
    return windowPalette(QColor(0x1E, 0x1E, 0x1E), QColor(0xF0, 0xF0, 0xF0));
}
