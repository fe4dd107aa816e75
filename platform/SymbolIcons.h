#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// Symbol images by name ("scanner.fill", "doc.badge.plus", …). Without a tint: the desktop
// theme's icon of the matching freedesktop name when the theme has one, else our own symbol
// drawn in the palette's text colour at paint time. With a tint: our own symbol in that colour.
// An unknown name gives a null icon.
QIcon symbolIcon(const QString &name, const QColor &tint = {});

// Every name symbolIcon knows.
QStringList symbolNames();
// The freedesktop icon name tried first; empty where the theme has no like icon.
QString themeNameForSymbol(const QString &name);
// The resource path of our own drawing of the symbol; empty for an unknown name.
QString symbolResourcePath(const QString &name);
