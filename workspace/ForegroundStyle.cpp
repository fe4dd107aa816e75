/*
 * Takes the palette's text or highlighted-text colour and sets its alpha by level; selected rows
 * stay stronger, with 0.8 against 0.55 for secondary.
 */
#include "workspace/ForegroundStyle.h"

QColor foregroundColor(const QPalette &palette, ForegroundStyle style, bool selected)
{
    QColor color = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    switch (style) {
    case ForegroundStyle::primary:
        break;
    case ForegroundStyle::secondary:
        color.setAlphaF(selected ? 0.8f : 0.55f);
        break;
    case ForegroundStyle::tertiary:
        color.setAlphaF(selected ? 0.65f : 0.35f);
        break;
    }
    return color;
}
