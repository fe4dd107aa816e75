/*
 * Runs the session and scan states common to the device backings and turns delivered images into
 * files. A request checks the state and calls a hook of the backing, which reports back through
 * sessionOpened() or scanCompleted(); the delegate hears of it through later(). A nonzero m_scanId
 * means a scan is running, and reports carrying another id are dropped. Scanning needs an open
 * session, a selected unit and an existing target folder.
 */
#include "platform/imagecapture/Scanner.h"

#include "platform/imagecapture/ScannerDelegate.h"
#include "platform/imagecapture/TiffPages.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMetaObject>
#include <QPointer>

namespace imagecapture {

namespace {

// The writer's format name and the file suffix are kept apart because they can differ, as with
// "jpeg" and "jpg".
struct FileFormat {
    QByteArray format;
    QString extension;
};

// requestScan() also uses the empty result as its test for an unsupported type, so a type added
// here is accepted there too.
std::optional<FileFormat> formatForUti(const QString &uti)
{
    if (uti == "public.tiff")
        return FileFormat{"tiff", "tif"};
    if (uti == "public.png")
        return FileFormat{"png", "png"};
    if (uti == "public.jpeg")
        return FileFormat{"jpeg", "jpg"};
    return std::nullopt;
}

} // namespace

Scanner::Scanner(QString name, QString uuidString, TransportType transport)
    : m_name(std::move(name)), m_uuid(std::move(uuidString)), m_transport(transport)
{
}

Scanner::~Scanner() = default;

void Scanner::later(std::function<void(ScannerDelegate *)> call)
{
    // Answers never come inside the request; a device gone by then answers nothing.
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            // The delegate is looked up when the queued call runs, so one set after the request
            // gets the answer, and a cleared one gets none.
            if (m_delegate)
                call(m_delegate);
        },
        Qt::QueuedConnection);
}

void Scanner::requestOpenSession()
{
    if (m_sessionOpen) {
        later([this](ScannerDelegate *d) { d->didOpenSession(this, std::nullopt); });
        return;
    }
    // A second request during opening gets no answer of its own; the pending didOpenSession()
    // serves both.
    if (m_sessionOpening)
        return;
    // Set before the hook runs, because sessionOpened() ignores reports while this flag is off,
    // and a backing may answer from inside openSession().
    m_sessionOpening = true;
    openSession();
}

void Scanner::sessionOpened(const std::optional<DeviceError> &error)
{
    // A close or removal clears the flag, so a late answer of the backing cannot reopen the
    // session.
    if (!m_sessionOpening)
        return;
    m_sessionOpening = false;
    m_sessionOpen = !error;
    later([this, error](ScannerDelegate *d) { d->didOpenSession(this, error); });
}

void Scanner::requestCloseSession()
{
    if (!m_sessionOpen && !m_sessionOpening) {
        later([this](ScannerDelegate *d) {
            d->didCloseSession(this, DeviceError(DeviceError::Code::noSession,
                                                 "Keine offene Sitzung mit dem Scanner."));
        });
        return;
    }
    // The backing may complete the scan inside this call or leave it pending, which is why the id
    // is tested again after closeSession().
    if (m_scanId != 0)
        cancelScan();
    m_sessionOpen = false;
    m_sessionOpening = false;
    closeSession();
    // A scan cut off by the close ends here; a late word of the backing about it is ignored.
    if (m_scanId != 0)
        scanCompleted(m_scanId, cancelledError());
    // This gives up only the scanner's own shares; a unit held by a queued selection answer stays
    // alive until that has run.
    m_units.clear();
    m_selected.reset();
    later([this](ScannerDelegate *d) { d->didCloseSession(this, std::nullopt); });
}

void Scanner::setFunctionalUnits(const QList<std::shared_ptr<FunctionalUnit>> &units)
{
    m_units = units;
    m_selected = units.isEmpty() ? nullptr : units.first();
}

QList<unsigned> Scanner::availableFunctionalUnitTypes() const
{
    QList<unsigned> types;
    for (const auto &u : m_units)
        types.append(u->type());
    return types;
}

DocumentFeeder *Scanner::feeder() const
{
    for (const auto &u : m_units) {
        if (auto *f = dynamic_cast<DocumentFeeder *>(u.get()))
            return f;
    }
    return nullptr;
}

void Scanner::requestSelectFunctionalUnit(unsigned type)
{
    std::optional<DeviceError> error;
    if (!m_sessionOpen) {
        error = DeviceError(DeviceError::Code::noSession, "Keine offene Sitzung mit dem Scanner.");
    } else if (m_scanId != 0) {
        error = DeviceError(DeviceError::Code::busy, "Der Scanner scannt gerade.");
    } else {
        // The error is assumed first and cleared on a match, so an unknown type leaves the
        // previous selection in place.
        error =
            DeviceError(DeviceError::Code::notAvailable, "Der Scanner hat diese Einheit nicht.");
        for (const auto &u : m_units) {
            if (u->type() == type) {
                m_selected = u;
                error.reset();
                break;
            }
        }
    }
    // Copied now, so the answer names the unit selected at this moment even if another selection
    // or a close comes before delivery.
    auto unit = m_selected;
    later(
        [this, unit, error](ScannerDelegate *d) { d->didSelectFunctionalUnit(this, unit, error); });
}

void Scanner::requestScan()
{
    std::optional<DeviceError> error;
    if (!m_sessionOpen)
        error = DeviceError(DeviceError::Code::noSession, "Keine offene Sitzung mit dem Scanner.");
    else if (m_scanId != 0)
        error = DeviceError(DeviceError::Code::busy, "Der Scanner scannt gerade.");
    else if (!m_selected)
        error = DeviceError(DeviceError::Code::notAvailable, "Keine Einheit des Scanners gewählt.");
    else if (m_transferMode != TransferMode::fileBased)
        error = DeviceError(DeviceError::Code::notAvailable, "Der Scanner liefert nur in Dateien.");
    else if (!formatForUti(m_documentUTI))
        error = DeviceError(DeviceError::Code::notAvailable,
                            "Das Dateiformat " + m_documentUTI + " wird nicht unterstützt.");
    else if (m_downloads.isEmpty() || !QFileInfo(m_downloads).isDir())
        error = DeviceError(DeviceError::Code::failed,
                            "Der Zielordner des Scans fehlt: " + m_downloads);
    // A refusal also arrives as didCompleteScan(), so a request during a scan brings a busy
    // completion while the running scan goes on.
    if (error) {
        later([this, error](ScannerDelegate *d) { d->didCompleteScan(this, error); });
        return;
    }
    // The state is complete before the hook, so a backing may deliver pages from inside
    // startScan(). Counting up first makes the first id 1 and leaves 0 to mean no scan.
    m_scanId = ++m_lastScanId;
    m_cancelled = false;
    m_fileCount = 0;
    startScan(m_scanId);
}

void Scanner::cancelScan()
{
    if (m_scanId == 0 || m_cancelled)
        return;
    m_cancelled = true;
    // Ids only grow, so one mark is enough: cancelling scan 3 silences queued file reports up to
    // 3, while those of scan 4 get through. The scan still counts as running until
    // scanCompleted().
    m_cancelledUpTo = m_scanId;
    stopScan(m_scanId);
}

bool Scanner::scanIsLive(quint64 scanId) const
{
    // The test for 0 matters because m_scanId is 0 as well when nothing runs.
    return scanId != 0 && scanId == m_scanId && !m_cancelled;
}

DeviceError Scanner::cancelledError()
{
    return DeviceError(DeviceError::Code::cancelled, "Der Scan wurde abgebrochen.");
}

void Scanner::scanCompleted(quint64 scanId, const std::optional<DeviceError> &error)
{
    if (scanId == 0 || scanId != m_scanId)
        return;
    // Read before the reset, since a cancelled scan ends with the cancelled error whatever the
    // backing reports, even success. With the id cleared, a second completion of the same scan is
    // ignored.
    const bool cancelled = m_cancelled;
    m_scanId = 0;
    m_cancelled = false;
    const auto result = cancelled ? std::optional<DeviceError>(cancelledError()) : error;
    later([this, result](ScannerDelegate *d) { d->didCompleteScan(this, result); });
}

void Scanner::deviceWasRemoved()
{
    if (m_scanId != 0) {
        const quint64 id = m_scanId;
        // With the flag still set, scanCompleted() would replace the unreachable error with a
        // cancellation. Files of a cancelled scan stay silent through m_cancelledUpTo.
        m_cancelled = false;
        scanCompleted(
            id, DeviceError(DeviceError::Code::failed, "Der Scanner ist nicht mehr erreichbar."));
    }
    if (m_sessionOpening)
        sessionOpened(
            DeviceError(DeviceError::Code::failed, "Der Scanner ist nicht mehr erreichbar."));
    // No didCloseSession() follows here; the delegate learns of the end through didRemoveDevice(),
    // queued after the scan and opening errors.
    if (m_sessionOpen) {
        m_sessionOpen = false;
        closeSession();
    }
    later([this](ScannerDelegate *d) { d->didRemoveDevice(this); });
}

QImage Scanner::converted(const QImage &image) const
{
    switch (m_selected ? m_selected->pixelDataType() : PixelDataType::rgb) {
    case PixelDataType::blackAndWhite:
        // Each pixel is decided by a brightness threshold; without the flag Qt would diffuse the
        // error into dot patterns.
        return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case PixelDataType::gray:
        return image.convertToFormat(QImage::Format_Grayscale8);
    case PixelDataType::rgb:
        break;
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

std::optional<DeviceError> Scanner::nextPath(quint64 scanId, QString &path)
{
    if (!scanIsLive(scanId))
        return cancelledError();
    const auto format = formatForUti(m_documentUTI);
    if (!QFileInfo(m_downloads).isDir())
        return DeviceError(DeviceError::Code::failed,
                           "Der Zielordner des Scans fehlt: " + m_downloads);
    // Existing files are skipped, not overwritten: if Scan-1.tif is there, the first page becomes
    // Scan-2.tif and the next tries Scan-3.tif.
    do {
        path = QDir(m_downloads)
                   .filePath(QString("%1-%2.%3")
                                 .arg(m_documentName)
                                 .arg(++m_fileCount)
                                 .arg(format->extension));
    } while (QFileInfo::exists(path));
    return std::nullopt;
}

void Scanner::finishWrite(quint64 scanId, const QString &path)
{
    later([this, scanId, path](ScannerDelegate *d) {
        // A file of a scan cancelled meanwhile is not reported.
        if (scanId > m_cancelledUpTo)
            d->didScanToUrl(this, path);
    });
}

std::optional<DeviceError> Scanner::writeDocument(quint64 scanId, const QImage &image)
{
    QString path;
    // For a scan no longer live, the cancelled error is turned into no error, so the backing sees
    // no write failure and no file is made.
    if (auto error = nextPath(scanId, path))
        return scanIsLive(scanId) ? error : std::nullopt;
    QImageWriter writer(path, formatForUti(m_documentUTI)->format);
    if (writer.format() == "tiff")
        writer.setCompression(1);
    if (!writer.write(converted(image)))
        return DeviceError(DeviceError::Code::failed,
                           "Die Scan-Datei kann nicht geschrieben werden: " + writer.errorString());
    finishWrite(scanId, path);
    return std::nullopt;
}

std::optional<DeviceError> Scanner::writeDocument(quint64 scanId, const QList<QImage> &pages)
{
    if (m_documentUTI != "public.tiff" || pages.size() == 1)
        return pages.isEmpty() ? std::nullopt : writeDocument(scanId, pages.first());
    QString path;
    // The whole stack takes one number of the file counter and leads to one didScanToUrl().
    if (auto error = nextPath(scanId, path))
        return scanIsLive(scanId) ? error : std::nullopt;
    QList<QImage> images;
    for (const QImage &p : pages)
        images.append(converted(p));
    if (!writeTiffPages(path, images))
        return DeviceError(DeviceError::Code::failed,
                           "Die Scan-Datei kann nicht geschrieben werden: " + path);
    finishWrite(scanId, path);
    return std::nullopt;
}

} // namespace imagecapture
