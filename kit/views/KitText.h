#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// The text styles of the kit's views, in device-independent pixels.
enum class KitTextStyle { title3, body, callout, caption };

// The system font at pixelSize with weight.
QFont kitFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QFont kitFont(KitTextStyle style, QFont::Weight weight = QFont::Normal);
// The system's monospaced font at pixelSize.
QFont kitMonospacedFont(qreal pixelSize);

// Content text under the palette; secondary is the same colour, lighter.
QColor primaryForeground(const QPalette &palette);
QColor secondaryForeground(const QPalette &palette);
