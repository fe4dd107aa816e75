#pragma once

#include "platform/imagecapture/Scanner.h"
#include "platform/imagecapture/SimulatedScannerSpec.h"

#include <QTimer>

namespace imagecapture {

// A scanner without hardware: a flatbed and a duplex feeder producing generated pages, each
// with as many black bars as its number in the scan.
class SimulatedScanner : public Scanner {
public:
    explicit SimulatedScanner(const SimulatedScannerSpec &spec);

    SimulatedScannerSpec spec() const { return m_spec; }
    void setSheets(int sheets);
    // The page a simulated scan produces (number from 1).
    static QImage page(int number, bool blank, const QSizeF &inches, int dpi);

protected:
    void openSession() override;
    void closeSession() override;
    void startScan(quint64 scanId) override;
    void stopScan(quint64 scanId) override;

private:
    void nextPage();

    SimulatedScannerSpec m_spec;
    QTimer m_timer;
    quint64 m_scanId = 0;
    int m_pagesLeft = 0;
    int m_pageNumber = 0;
    int m_files = 0;
    bool m_duplexScan = false;
    QList<QImage> m_collected;
};

} // namespace imagecapture
