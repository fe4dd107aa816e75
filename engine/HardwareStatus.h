#pragma once

// The device's scan button and paper sensor at the moment of one read.
struct HardwareStatus {
    bool scanButton = false;
    bool pageLoaded = false;

    bool operator==(const HardwareStatus &) const = default;
};
