/*
 * Supplies the fonts, colours and small widget helpers that the shell's views share. Nothing is
 * stored: the named fonts are built anew from the application's font or the system's fixed-width
 * one, and the colours are worked out from the palette passed in. A caller that keeps a colour has
 * to ask again when the palette changes.
 */
#include "shell/ShellStyle.h"

#include "kit/Color.h"
#include "workspace/TextStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QShortcut>
#include <QWidget>

namespace ShellStyle {

QFont systemFont(int pixels, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QFont title2(QFont::Weight weight)
{
    return systemFont(17, weight);
}

QFont title3()
{
    return systemFont(15);
}

QFont headline()
{
    return systemFont(13, QFont::Bold);
}

QFont body()
{
    return systemFont(13, QFont::Normal);
}

QFont callout()
{
    return systemFont(12, QFont::Normal);
}

QFont caption(QFont::Weight weight)
{
    return systemFont(10, weight);
}

QFont monospacedCaption()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(10);
    return f;
}

QColor secondary(const QPalette &palette, qreal opacity)
{
    return Color::withOpacity(palette.color(QPalette::PlaceholderText), opacity);
}

QColor primary(const QPalette &palette, qreal opacity)
{
    return Color::withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor quaternary(const QPalette &palette, qreal opacity)
{
    // The factor makes this level faint before opacity counts: 0.45, as in the setup assistant's
    // footer, ends up as 0.045.
    return Color::withOpacity(palette.color(QPalette::WindowText), 0.1 * opacity);
}

QColor red(const QPalette &palette)
{
    return Color(0xFF3B30, 0xFF453A).resolved(palette);
}

QColor green(const QPalette &palette)
{
    return Color(0x34C759, 0x30D158).resolved(palette);
}

QColor orange(const QPalette &palette)
{
    return Color(0xFF9500, 0xFF9F0A).resolved(palette);
}

QColor textBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel would otherwise guess the format and could render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void makeDefaultAction(QAbstractButton *button, QWidget *scope)
{
    // Return and the keypad's Enter are separate keys in Qt, so each needs its own shortcut. A
    // disabled button ignores the click, and deleting the button ends the connection.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), scope);
        // The default context would react anywhere in the window, also with the focus outside
        // scope.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
}

void tintCheckMark(QWidget *checkBox)
{
    // Sets a fixed colour in the widget's own palette, so the tick keeps this accent until the
    // function is called again.
    QPalette p = checkBox->palette();
    p.setColor(QPalette::Text, accentColor(p));
    checkBox->setPalette(p);
}

void setSecondary(QWidget *widget)
{
    widget->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace ShellStyle
