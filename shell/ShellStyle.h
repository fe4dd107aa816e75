#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPalette;
class QWidget;

// Text styles and colours of the shell's views. Sizes are device-independent pixels.
namespace ShellStyle {

QFont title2(QFont::Weight weight = QFont::Bold);
QFont headline();
QFont body();
QFont callout();
QFont caption(QFont::Weight weight = QFont::Normal);
QFont monospacedCaption();

// The application's accent colour for what is drawn with this palette.
QColor accent(const QPalette &palette);
// The secondary foreground: the text colour at half strength, times opacity.
QColor secondary(const QPalette &palette, qreal opacity = 1);
// The primary foreground times opacity.
QColor primary(const QPalette &palette, qreal opacity = 1);
// The system red of error texts.
QColor red(const QPalette &palette);
QColor textBackground(const QPalette &palette);
QColor controlBackground(const QPalette &palette);

// Gives a check box's tick the accent colour.
void tintCheckMark(QWidget *checkBox);
// Draws a widget's text in the secondary foreground, following palette changes.
void setSecondary(QWidget *widget);

} // namespace ShellStyle
