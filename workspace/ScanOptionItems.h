#pragma once

#include "engine/ScanSettings.h"
#include "engine/ScannerDevice.h"
#include "workspace/PickerItem.h"

#include <optional>

class QComboBox;
class ScanModel;

// Picker entries for scan settings and scanners, worded alike wherever the choice is offered.

// "Beidseitig", "Vorderseite", "Rückseite", "Flachbett".
PickerItem<ScanSettings::Source> sourcePickerItem(ScanSettings::Source source);
// "Farbe", "Graustufen", "Schwarz/Weiß".
PickerItem<ScanSettings::Mode> modePickerItem(ScanSettings::Mode mode);
// The plain decimal number and "dpi": "300 dpi", "1200 dpi".
PickerItem<int> resolutionPickerItem(int dpi);
// The device's display name, tagged with the device.
PickerItem<std::optional<ScannerDevice>> deviceRow(const ScannerDevice &device);
// label tagged with a device or, for nil, with no device.
PickerItem<std::optional<ScannerDevice>> deviceTaggedRow(const QString &label,
                                                         const std::optional<ScannerDevice> &tag,
                                                         bool includeOptional);
// The rows of a device picker: "Kein Scanner" (nil) while devices is empty, then one row each.
QList<PickerItem<std::optional<ScannerDevice>>> deviceRows(const QList<ScannerDevice> &devices);

// The scan pickers (sides, mode, resolution) filled with what the model's device offers, each
// showing the model's setting; writes nothing.
void fillScanPickers(QComboBox *source, QComboBox *mode, QComboBox *resolution,
                     const ScanModel &model);
// Each choice the user makes in one of the scan pickers writes that field of the model's
// settings; filling them does not.
void bindScanPickers(QComboBox *source, QComboBox *mode, QComboBox *resolution, ScanModel *model);
