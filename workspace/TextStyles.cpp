/*
 * Derives fonts and colours from a widget's current font and palette. The fonts are returned as
 * copies; only setTextColor changes the widget.
 */
#include "workspace/TextStyles.h"

#include "kit/TarnApp.h"

#include <QWidget>
#include <cmath>

QFont scaledFont(const QWidget *widget, int points)
{
    QFont font = widget->font();
    const int body = QFontInfo(widget->font()).pixelSize();
    // Scales by the ratio to 13: with a 16-pixel body, 10 points give 12.3, rounded to 12. Results
    // below 8 are raised to 8.
    font.setPixelSize(std::max(8, int(std::lround(body * points / 13.0))));
    return font;
}

QFont headlineFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

QFont calloutFont(const QWidget *widget)
{
    return scaledFont(widget, 12);
}

QFont captionFont(const QWidget *widget)
{
    return scaledFont(widget, 10);
}

QFont systemFont(const QWidget *widget, int points, QFont::Weight weight)
{
    QFont font = widget->font();
    font.setPixelSize(points);
    font.setWeight(weight);
    return font;
}

QColor accentColor(const QPalette &palette)
{
    return TarnApp(TarnApp::leaf).color().resolved(palette);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Both roles are set because widgets differ in which one they draw text with.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
