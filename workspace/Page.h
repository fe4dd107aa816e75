#pragma once

#include "workspace/Label.h"

#include <QList>
#include <QString>
#include <optional>

// The page the main window shows; stored under "ui.page" by its raw value.
enum class Page { documents, settings, setup };

// documents, settings, setup.
const QList<Page> &allPages();
// The case name.
QString rawValue(Page page);
// Exactly the three raw values; anything else names no page.
std::optional<Page> pageFromRaw(const QString &raw);
// The window title: "Dokumente", "Einstellungen", "Einrichtungsassistent".
QString navigationTitle(Page page);
// The page's entry in the scanner menu: "Dokumente" with "doc.on.doc", "Einstellungen" with
// "slider.horizontal.3", "Einrichtungsassistent …" with "wand.and.stars".
Label menuLabel(Page page);
