#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

// The text styles of the workspace views, sized against the widget's body text of 13 points.
QFont scaledFont(const QWidget *widget, int points);
// The body text in bold.
QFont headlineFont(const QWidget *widget);
// 12 points.
QFont calloutFont(const QWidget *widget);
// 10 points.
QFont captionFont(const QWidget *widget);
// A fixed size in points, whatever the widget's font.
QFont systemFont(const QWidget *widget, int points, QFont::Weight weight = QFont::Normal);

// The application's accent colour for what is drawn with this palette.
QColor accentColor(const QPalette &palette);
// Draws the widget's text in color.
void setTextColor(QWidget *widget, const QColor &color);
