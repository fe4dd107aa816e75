/*
 * Maps the scan state, the device and the document count to the symbols, texts and enabled flags
 * of the tray item and its panel. The functions keep no state and notify nobody, so callers must
 * ask again after the model changes.
 */
#include "MenuBarStatus.h"

using Kind = ScanModel::State::Kind;

namespace MenuBarStatus {

QString symbolName(const ScanModel::State &state, qsizetype documents)
{
    // Busy wins over held documents: exporting with two documents gives scanner.fill, not
    // doc.viewfinder. Searching does not count as busy here.
    if (state.kind == Kind::scanning || state.kind == Kind::exporting)
        return QStringLiteral("scanner.fill");
    return documents > 0 ? QStringLiteral("doc.viewfinder") : QStringLiteral("scanner");
}

bool opensMainWindow(const ScanModel::State &newState)
{
    return newState == ScanModel::State::scanning(0);
}

Dot dot(bool hasDevice, const ScanModel::State &state)
{
    // A missing device wins over the state, so a search without a device stays red; with one,
    // searching, scanning and exporting are all orange.
    if (!hasDevice)
        return Dot::red;
    return state.kind == Kind::idle ? Dot::green : Dot::orange;
}

QString scannerTitle(const std::optional<ScannerDevice> &device, const ScanModel::State &state)
{
    if (!device)
        return QStringLiteral("Kein Scanner gefunden");
    // Naming idle and searching instead of using a default lets the compiler warn about a kind
    // added later.
    switch (state.kind) {
    case Kind::scanning:
        return QStringLiteral("Scanne… (%1 Seiten)").arg(state.pages);
    case Kind::exporting:
        return QStringLiteral("Schreibe PDF…");
    case Kind::idle:
    case Kind::searching:
        break;
    }
    return device->displayName();
}

QString paperText(bool pageLoaded)
{
    return pageLoaded ? QStringLiteral("Papier eingelegt")
                      : QStringLiteral("Kein Papier im Einzug");
}

QString paperSymbol(bool pageLoaded)
{
    return pageLoaded ? QStringLiteral("doc.fill") : QStringLiteral("doc");
}

QString unsavedDocumentsText(qsizetype documents)
{
    if (documents < 1)
        return {};
    // The two arg() calls fill %1, then %2: 1 gives "1 Dokument nicht gespeichert", 3 gives "3
    // Dokumente nicht gespeichert".
    return QStringLiteral("%1 %2 nicht gespeichert")
        .arg(documents)
        .arg(documents == 1 ? QStringLiteral("Dokument") : QStringLiteral("Dokumente"));
}

bool scanEnabled(bool hasDevice, const ScanModel::State &state)
{
    return hasDevice && state.kind == Kind::idle;
}

bool rescanEnabled(const ScanModel::State &state)
{
    // Needs no device, unlike scanning, so that a search can be started while none is found.
    return state.kind == Kind::idle;
}

QString quitText(qsizetype documents)
{
    return documents > 0 ? QStringLiteral("Beenden (ungesicherte Dokumente verwerfen)")
                         : QStringLiteral("LeafTarn beenden");
}

QString loginItemFailure(const QString &description)
{
    return QStringLiteral("Login-Eintrag fehlgeschlagen: ") + description;
}

} // namespace MenuBarStatus
