#pragma once

#include <QKeySequence>
#include <QString>

// A shortcut as German help texts name it: "Strg+Umschalt+S", "Strg+Alt+B", "Leertaste".
// Several chords are joined by ", ".
QString shortcutText(const QKeySequence &shortcut);
// A help text naming its shortcut: "Ablage ein- und ausblenden (Strg+Alt+B)".
QString withShortcut(const QString &help, const QKeySequence &shortcut);
