#pragma once

#include "engine/ScannerDriver.h"

#include <memory>
#include <vector>

// The drivers behind one listing; opens a device with the driver of its backend.
// Not thread-safe: used on the scanner queue only.
class ScannerHub {
public:
    explicit ScannerHub(std::vector<std::shared_ptr<ScannerDriver>> drivers);

    const std::vector<std::shared_ptr<ScannerDriver>> &drivers() const { return m_drivers; }
    ScannerDriver *current() const { return m_current; }

    // Every driver's devices in driver order, a scanner both backends see listed once; throws
    // the first driver's error only when every driver failed.
    QList<ScannerDevice> listDevices();
    void open(const ScannerDevice &device);

    static QList<ScannerDevice> removeDuplicates(const QList<ScannerDevice> &devices);

private:
    std::vector<std::shared_ptr<ScannerDriver>> m_drivers;
    ScannerDriver *m_current = nullptr;
};
