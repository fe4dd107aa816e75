#pragma once

#include "engine/ScanSettings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <sane/sane.h>

// How the SANE driver reads a device's option descriptors; pure, no device needed.
namespace SaneOptions {

// 75 … 1200 dpi, the resolutions offered out of a range.
const QList<int> &standardResolutions();

// The source a "source" value selects; nullopt for values the driver does not use.
std::optional<ScanSettings::Source> sourceClass(const QString &value);
// The mode a "mode" value selects; nullopt for values the driver does not use.
std::optional<ScanSettings::Mode> modeClass(const QString &value);

// For each class, the first value of that class, spelled as the device spells it.
QMap<ScanSettings::Source, QString> sourceNames(const QStringList &values);
QMap<ScanSettings::Mode, QString> modeNames(const QStringList &values);
// The classes present, in the order of ScanSettings::allSources() / allModes().
QList<ScanSettings::Source> offeredSources(const QMap<ScanSettings::Source, QString> &names);
QList<ScanSettings::Mode> offeredModes(const QMap<ScanSettings::Mode, QString> &names);

// The values of a string-list constraint; empty for any other constraint.
QStringList stringList(const SANE_Option_Descriptor &descriptor);
// The whole-dpi resolutions a "resolution" descriptor offers: standard ones out of a range,
// the listed standard ones out of a word list (all listed ones when none is standard).
QList<int> resolutions(const SANE_Option_Descriptor &descriptor);

// A zero-filled value buffer of the option's size plus one byte holding the text, cut at a
// UTF-8 boundary so that its terminating zero lies within the option's size.
QByteArray stringValue(const QString &value, int optionSize);
// The word written for an integer: shifted to 16.16 for a fixed option; nullopt when it does
// not fit in a signed 32-bit word.
std::optional<SANE_Word> wordValue(int value, SANE_Value_Type type);

} // namespace SaneOptions
