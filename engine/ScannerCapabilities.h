#pragma once

#include "engine/ScanSettings.h"

#include <QList>

// What the open device offers; the defaults stand while no device is open.
struct ScannerCapabilities {
    QList<ScanSettings::Source> sources{ScanSettings::Source::duplex, ScanSettings::Source::front,
                                        ScanSettings::Source::back};
    QList<ScanSettings::Mode> modes{ScanSettings::Mode::color, ScanSettings::Mode::gray,
                                    ScanSettings::Mode::lineart};
    QList<int> resolutions{150, 200, 300, 400, 600};
    bool hasScanButton = false;
    bool hasPaperSensor = false;

    bool operator==(const ScannerCapabilities &) const = default;
};
