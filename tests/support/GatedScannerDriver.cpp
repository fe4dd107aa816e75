/*
 * Wraps the fake driver's page callback to hold chosen pages back.
 */
#include "tests/support/GatedScannerDriver.h"

void GatedScannerDriver::scan(const ScanSettings &settings, const CancelQuery &isCancelled,
                              const PageCallback &onPage)
{
    int index = 0;
    FakeScannerDriver::scan(settings, isCancelled, [&](const ScannedPage &page) {
        if (m_gates.contains(index)) {
            m_halted = true;
            // Waits in 5 ms slices to notice cancelling; an earlier letGo() stays counted and
            // opens the gate at once.
            while (!m_gate.tryAcquire(1, 5) && !isCancelled()) {
            }
            m_halted = false;
        }
        ++index;
        if (!isCancelled())
            onPage(page);
    });
}
