#pragma once

#include <QColor>
#include <QPalette>

// The levels of text emphasis the views use: primary for content, secondary for lesser
// content, tertiary for details.
enum class ForegroundStyle { primary, secondary, tertiary };

// The text colour of that level under the palette, resolved when painting so that light and
// dark palettes both work; selected rows use the highlighted-text colour.
QColor foregroundColor(const QPalette &palette, ForegroundStyle style, bool selected = false);
