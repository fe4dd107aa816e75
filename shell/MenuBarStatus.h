#pragma once

#include "engine/ScanModel.h"

#include <QString>

// What the tray item and its panel show, derived from the scan model's values alone, so that
// it holds whether or not the desktop offers a tray.
namespace MenuBarStatus {

enum class Dot { red, green, orange };

// The tray symbol: busy first, then whether documents are held.
QString symbolName(const ScanModel::State &state, qsizetype documents);
// True only for the value a scan run starts with; the main window opens then.
bool opensMainWindow(const ScanModel::State &newState);
Dot dot(bool hasDevice, const ScanModel::State &state);
QString scannerTitle(const std::optional<ScannerDevice> &device, const ScanModel::State &state);
QString paperText(bool pageLoaded);
QString paperSymbol(bool pageLoaded);
// Empty when no document is unsaved.
QString unsavedDocumentsText(qsizetype documents);
bool scanEnabled(bool hasDevice, const ScanModel::State &state);
bool rescanEnabled(const ScanModel::State &state);
QString quitText(qsizetype documents);
// The text the model's alert shows after the login item could not be switched.
QString loginItemFailure(const QString &description);

} // namespace MenuBarStatus
