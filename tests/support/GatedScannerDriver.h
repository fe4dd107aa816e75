#pragma once

#include "tests/support/FakeScannerDriver.h"

#include <QSemaphore>
#include <QSet>
#include <atomic>

// A fake driver whose batch halts before chosen pages until the test lets it go on, or until
// the scan is cancelled (the page it halted before is then never delivered). Lets a test act
// while a scan runs.
class GatedScannerDriver : public FakeScannerDriver {
public:
    using FakeScannerDriver::FakeScannerDriver;

    // Page indices, counted from 0, before which the batch halts. Set before the scan.
    void setGates(const QSet<int> &beforePages) { m_gates = beforePages; }
    // Lets a halted batch go on past its gate.
    void letGo() { m_gate.release(); }
    bool halted() const { return m_halted; }

    void scan(const ScanSettings &settings, const CancelQuery &isCancelled,
              const PageCallback &onPage) override;

private:
    QSet<int> m_gates;
    QSemaphore m_gate;
    std::atomic<bool> m_halted{false};
};
