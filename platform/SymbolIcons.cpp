/*
 * Maps a fixed set of symbol names to icons, choosing between the desktop theme and the program's
 * own SVG drawings. One table decides which names exist and which theme name stands for each, and
 * the other functions all read it. symbolIcon() first resolves the resource path, which also
 * registers the resources, and then picks the theme icon or a SymbolIconEngine on that path.
 */
#include "platform/SymbolIcons.h"

#include "platform/SymbolIconEngine.h"

#include <QFile>
#include <QHash>

// Stays outside the anonymous namespace because Q_INIT_RESOURCE declares an external function and
// does not work inside a namespace. The static local makes the registration run once, however
// often this is called.
static void loadSymbolResources()
{
    // The resources live in a static library: register them before the first lookup.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

// Each symbol with the freedesktop icon name tried first (empty: only our own drawing).
const QHash<QString, QString> &symbolTable()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised. Theme names may repeat ("trash" and "trash.slash" both give "edit-delete"), so
    // the mapping cannot be reversed.
    static const QHash<QString, QString> table{
        {"arrow.clockwise", "view-refresh"},
        {"arrow.down.circle.fill", ""},
        {"arrow.left", "go-previous"},
        {"arrow.right", "go-next"},
        {"arrow.turn.left.up", "go-up"},
        {"arrow.up.doc", ""},
        {"arrow.up.forward.app", ""},
        {"checkmark", ""},
        {"checkmark.circle.fill", ""},
        {"chevron.down", ""},
        {"chevron.left", ""},
        {"chevron.right", ""},
        {"circle.lefthalf.filled", ""},
        {"clock", "document-open-recent"},
        {"clock.arrow.circlepath", "document-open-recent"},
        {"crop", ""},
        {"doc", "text-x-generic"},
        {"doc.badge.arrow.up", ""},
        {"doc.badge.ellipsis", ""},
        {"doc.badge.plus", "document-new"},
        {"doc.fill", ""},
        {"doc.on.doc", "edit-copy"},
        {"doc.text", "text-x-generic"},
        {"doc.text.fill", ""},
        {"doc.text.magnifyingglass", "edit-find"},
        {"doc.viewfinder", ""},
        {"envelope", "mail-unread"},
        {"exclamationmark.circle.fill", "dialog-error"},
        {"exclamationmark.triangle", "dialog-warning"},
        {"eye", ""},
        {"folder", "folder"},
        {"folder.badge.plus", "folder-new"},
        {"macwindow", ""},
        {"minus.magnifyingglass", "zoom-out"},
        {"plus.magnifyingglass", "zoom-in"},
        {"rectangle.split.3x1", ""},
        {"rotate.right", "object-rotate-right"},
        {"scanner", "scanner"},
        {"scanner.fill", "scanner"},
        {"scissors", "edit-cut"},
        {"slider.horizontal.3", "preferences-system"},
        {"square.and.arrow.down", "document-save-as"},
        {"square.and.arrow.down.fill", "document-save"},
        {"square.and.arrow.down.on.square", "document-save"},
        {"square.grid.3x3", ""},
        {"stop.circle", "process-stop"},
        {"text.viewfinder", ""},
        {"trash", "edit-delete"},
        {"trash.slash", "edit-delete"},
        {"wand.and.stars", ""},
        {"xmark.circle.fill", "edit-clear"},
    };
    return table;
}

} // namespace

QStringList symbolNames()
{
    QStringList names = symbolTable().keys();
    // QHash has no defined key order; sorting gives callers a stable list.
    names.sort();
    return names;
}

QString themeNameForSymbol(const QString &name)
{
    // An unknown name gives the same empty string as a known one without a theme name, so this
    // cannot test whether a symbol exists.
    return symbolTable().value(name);
}

QString symbolResourcePath(const QString &name)
{
    // Tests for the key, not the value: "crop" has an empty theme name but still gives
    // ":/symbols/crop.svg".
    if (!symbolTable().contains(name))
        return {};
    loadSymbolResources();
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

QIcon symbolIcon(const QString &name, const QColor &tint)
{
    const QString path = symbolResourcePath(name);
    if (path.isEmpty())
        return {};
    // The QIcon takes ownership of the engine and deletes it with its last copy.
    const QIcon own(new SymbolIconEngine(path, tint));
    const QString themeName = themeNameForSymbol(name);
    // A tint rules out the theme icon, which would come in its own colours. Untinted "clock"
    // becomes "document-open-recent" if the theme has it, while "eye" has no theme name and uses
    // our drawing.
    if (tint.isValid() || themeName.isEmpty() || !QIcon::hasThemeIcon(themeName))
        return own;
    return QIcon::fromTheme(themeName);
}
