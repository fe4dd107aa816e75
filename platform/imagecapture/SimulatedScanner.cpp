/*
 * Plays a scanner by timer. startScan() sets the number of pages, and each timeout runs
 * nextPage(), which makes one page and restarts the timer until the pages run out or an error ends
 * the scan. Pages are written singly or collected for one file at the end. This class keeps its
 * own m_scanId beside the base class's and clears it when a scan ends, so that nextPage() then
 * does nothing.
 */
#include "platform/imagecapture/SimulatedScanner.h"

#include <QPainter>
#include <QUuid>

namespace imagecapture {

SimulatedScanner::SimulatedScanner(const SimulatedScannerSpec &spec)
    : Scanner(spec.name,
              spec.uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                  : spec.uuid,
              spec.transport),
      m_spec(spec)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { nextPage(); });
}

void SimulatedScanner::setSheets(int sheets)
{
    m_spec.sheets = sheets;
    // Before a session has opened there is no feeder to update; the stored count is then applied
    // by openSession().
    if (auto *f = feeder())
        f->setDocumentLoaded(sheets > 0);
}

void SimulatedScanner::openSession()
{
    // The base class then stays in its opening state until the session is closed or the device
    // removed.
    if (!m_spec.answersSessions)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_spec.sessionError.isEmpty()) {
                sessionOpened(DeviceError(DeviceError::Code::failed, m_spec.sessionError));
                return;
            }
            QList<std::shared_ptr<FunctionalUnit>> units;
            if (m_spec.flatbed) {
                auto flatbed = std::make_shared<FunctionalUnit>(unit::flatbed);
                flatbed->setSupportedResolutions(m_spec.flatbedResolutions);
                flatbed->setPhysicalSizeInches(m_spec.pageInches);
                units.append(flatbed);
            }
            if (m_spec.feeder) {
                auto f = std::make_shared<DocumentFeeder>();
                f->setSupportedResolutions(m_spec.feederResolutions);
                f->setPhysicalSizeInches(m_spec.pageInches);
                f->setSupportsDuplexScanning(m_spec.duplex);
                f->setDocumentLoaded(m_spec.sheets > 0);
                units.append(f);
            }
            // Units are set before sessionOpened(), so an open session already has its default;
            // that is the flatbed if there is one, as it is appended first.
            setFunctionalUnits(units);
            sessionOpened(std::nullopt);
        },
        Qt::QueuedConnection);
}

void SimulatedScanner::closeSession()
{
    m_timer.stop();
    m_scanId = 0;
}

void SimulatedScanner::startScan(quint64 scanId)
{
    m_scanId = scanId;
    m_files = 0;
    m_pageNumber = 0;
    m_collected.clear();
    auto unit = selectedFunctionalUnit();
    auto *f = dynamic_cast<DocumentFeeder *>(unit.get());
    m_duplexScan = f && f->duplexScanningEnabled() && m_spec.duplex;
    if (f) {
        // Three sheets give 6 pages in duplex and 3 otherwise. The count must be read before
        // setSheets(0) empties the feeder; with no sheets, the first timeout ends the scan without
        // a file or an error.
        m_pagesLeft = m_spec.sheets * (m_duplexScan ? 2 : 1);
        setSheets(0);
    } else {
        m_pagesLeft = 1;
    }
    m_timer.start(m_spec.pageIntervalMs);
}

void SimulatedScanner::nextPage()
{
    const quint64 id = m_scanId;
    if (!scanIsLive(id))
        return;
    // Checked before the end of the pages: with a limit of 3, a three-page scan writes its files
    // and still ends in a jam. A negative limit turns this off, and collected pages do not count
    // as files.
    if (m_spec.failAfterFiles >= 0 && m_files >= m_spec.failAfterFiles) {
        m_scanId = 0;
        scanCompleted(id, DeviceError(DeviceError::Code::failed, "Papierstau im Einzug."));
        return;
    }
    if (m_pagesLeft == 0) {
        std::optional<DeviceError> error;
        if (!m_collected.isEmpty())
            error = writeDocument(id, m_collected);
        m_collected.clear();
        m_scanId = 0;
        scanCompleted(id, error);
        return;
    }
    --m_pagesLeft;
    ++m_pageNumber;
    // Pages count from 1, so in duplex the even ones are backs.
    const bool back = m_duplexScan && m_pageNumber % 2 == 0;
    const auto unit = selectedFunctionalUnit();
    const QImage image = page(m_pageNumber, back && m_spec.blankBacks,
                              unit->scanAreaInches().size(), unit->resolution());
    if (m_spec.oneFile) {
        m_collected.append(image);
    } else {
        if (auto error = writeDocument(id, image)) {
            m_scanId = 0;
            scanCompleted(id, error);
            return;
        }
        ++m_files;
    }
    m_timer.start(m_spec.pageIntervalMs);
}

void SimulatedScanner::stopScan(quint64 scanId)
{
    m_timer.stop();
    m_collected.clear();
    m_scanId = 0;
    // Queued, so the scan stays busy until the event loop runs again. If a close has completed it
    // by then, scanCompleted() ignores the old id.
    QMetaObject::invokeMethod(
        this, [this, scanId] { scanCompleted(scanId, cancelledError()); }, Qt::QueuedConnection);
}

QImage SimulatedScanner::page(int number, bool blank, const QSizeF &inches, int dpi)
{
    const int w = qMax(16, int(inches.width() * dpi));
    const int h = qMax(16, int(inches.height() * dpi));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (blank)
        return image;
    QPainter p(&image);
    // For a height of 840 pixels a bar is 21 high, and page 3 gets bars starting at rows 105, 147
    // and 189.
    const int bar = qMax(2, h / 40);
    for (int i = 0; i < number; ++i)
        p.fillRect(w / 8, h / 8 + i * bar * 2, w * 3 / 4, bar, Qt::black);
    p.end();
    return image;
}

} // namespace imagecapture
