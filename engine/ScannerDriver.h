#pragma once

#include "engine/HardwareStatus.h"
#include "engine/ScanSettings.h"
#include "engine/ScannedPage.h"
#include "engine/ScannerCapabilities.h"
#include "engine/ScannerDevice.h"

#include <QList>
#include <functional>
#include <optional>

// One scanner backend. Every call is made on the scanner queue and blocks it until done;
// failures throw an EngineError.
class ScannerDriver {
public:
    using CancelQuery = std::function<bool()>;
    using PageCallback = std::function<void(const ScannedPage &)>;

    virtual ~ScannerDriver() = default;

    virtual ScannerBackendKind backend() const = 0;
    virtual QList<ScannerDevice> listDevices() = 0;
    // Makes the device the open one; opening the open device again is cheap.
    virtual void open(const ScannerDevice &device) = 0;
    virtual void close() = 0;
    // The open device's capabilities; the defaults while none is open.
    virtual ScannerCapabilities caps() = 0;
    // nullopt while no device is open or it has neither button nor sensor.
    virtual std::optional<HardwareStatus> hardwareStatus() = 0;
    // One whole batch on the open device: each kept page goes to onPage in scan order. Empty
    // feeder and cancelling end normally; only failures throw.
    virtual void scan(const ScanSettings &settings, const CancelQuery &isCancelled,
                      const PageCallback &onPage) = 0;
};
