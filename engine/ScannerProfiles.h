#pragma once

#include "engine/ScannerDevice.h"
#include "engine/ScannerProfile.h"

#include <QList>
#include <QStringList>
#include <optional>

// The profiles of the user's file and of the shipped file, loaded once per process.
namespace ScannerProfiles {

// The user's file first, then the shipped one.
QStringList candidateFiles();
// A file's profiles; nullopt when it is missing, unreadable or anything in it fails to decode.
std::optional<QList<ScannerProfile>> loadFile(const QString &path);
// The files' lists joined in order, bad files skipped whole.
QList<ScannerProfile> load(const QStringList &paths);
// The joined list of candidateFiles(), loaded on first use.
const QList<ScannerProfile> &all();

// The backend name a profile's match compares with: "imagecapture" for the system service,
// else the SANE name's first non-empty piece before ":".
QString backendName(const ScannerDevice &device);
std::optional<ScannerProfile> firstMatch(const QList<ScannerProfile> &profiles,
                                         const ScannerDevice &device);
std::optional<ScannerProfile> profile(const ScannerDevice &device);

} // namespace ScannerProfiles
