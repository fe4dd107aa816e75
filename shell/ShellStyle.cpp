#include "shell/ShellStyle.h"

#include "kit/Color.h"
#include "kit/TarnApp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace {
QFont sized(int pixels, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}
QColor withOpacity(QColor c, qreal opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}
} // namespace

namespace ShellStyle {

QFont title2(QFont::Weight weight)
{
    return sized(17, weight);
}

QFont headline()
{
    return sized(13, QFont::Bold);
}

QFont body()
{
    return sized(13, QFont::Normal);
}

QFont callout()
{
    return sized(12, QFont::Normal);
}

QFont caption(QFont::Weight weight)
{
    return sized(10, weight);
}

QFont monospacedCaption()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(10);
    return f;
}

QColor accent(const QPalette &palette)
{
    return TarnApp(TarnApp::leaf).color().resolved(palette);
}

QColor secondary(const QPalette &palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::PlaceholderText), opacity);
}

QColor primary(const QPalette &palette, qreal opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor red(const QPalette &palette)
{
    return Color(0xFF3B30, 0xFF453A).resolved(palette);
}

QColor textBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

void tintCheckMark(QWidget *checkBox)
{
    QPalette p = checkBox->palette();
    p.setColor(QPalette::Text, accent(p));
    checkBox->setPalette(p);
}

void setSecondary(QWidget *widget)
{
    widget->setForegroundRole(QPalette::PlaceholderText);
}

} // namespace ShellStyle
