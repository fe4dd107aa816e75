#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QLabel;
class QPalette;
class QWidget;

// Text styles and colours of the shell's views. Sizes are device-independent pixels.
namespace ShellStyle {

// The system font at that size and weight.
QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal);
QFont title2(QFont::Weight weight = QFont::Bold);
QFont title3();
QFont headline();
QFont body();
QFont callout();
QFont caption(QFont::Weight weight = QFont::Normal);
QFont monospacedCaption();

// The secondary foreground: the text colour at half strength, times opacity.
QColor secondary(const QPalette &palette, qreal opacity = 1);
// The primary foreground times opacity.
QColor primary(const QPalette &palette, qreal opacity = 1);
// The faintest foreground level, for fills behind content, times opacity.
QColor quaternary(const QPalette &palette, qreal opacity = 1);
// The system red of error texts.
QColor red(const QPalette &palette);
// The system green of completed marks and orange of warnings.
QColor green(const QPalette &palette);
QColor orange(const QPalette &palette);
QColor textBackground(const QPalette &palette);
QColor controlBackground(const QPalette &palette);

// A label of plain text in that font.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent = nullptr);

// Return and Enter press button wherever the focus is inside scope: the default action of a
// view that is no dialog.
void makeDefaultAction(QAbstractButton *button, QWidget *scope);

// Gives a check box's tick the accent colour.
void tintCheckMark(QWidget *checkBox);
// Draws a widget's text in the secondary foreground, following palette changes.
void setSecondary(QWidget *widget);

} // namespace ShellStyle
