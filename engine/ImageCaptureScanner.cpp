/*
 * Turns the layer's asynchronous requests into calls that block until an answer or a time-out. The
 * waits for session, unit and scan share one pattern: a hop to the service thread stores a fresh
 * semaphore in a member and sends the request, and a delegate callback on that thread releases it.
 * open takes a device the browser has reported, opens its session and reads its capabilities. scan
 * needs that device; it selects the unit, lets the layer write files into a temporary folder and
 * decodes them for onPage after completion.
 */
#include "engine/ImageCaptureScanner.h"

#include "engine/PageImaging.h"
#include "engine/ScannerError.h"
#include "platform/imagecapture/DeviceBrowser.h"
#include "platform/imagecapture/DocumentFeeder.h"
#include "platform/imagecapture/Scanner.h"
#include "platform/imagecapture/Service.h"

#include <QDir>
#include <QImageReader>
#include <QMetaObject>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace imagecapture;

namespace {

// The identity of a scanner: its UUID, or its name when it has none. makeDevice fills
// ScannerDevice::name by the same preference, which is what lets findScanner find the device
// again.
QString keyOf(const Scanner &scanner)
{
    return scanner.uuidString().isEmpty() ? scanner.name() : scanner.uuidString();
}

// Removes the scan's temporary folder however the scan ends.
class TempFolder {
public:
    explicit TempFolder(QString path) : m_path(std::move(path)) {}
    ~TempFolder() { QDir(m_path).removeRecursively(); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Brings a page into the one format of its mode and returns it unchanged if it already has it.
// Line art is cut at a threshold, so no dither pattern appears in grey areas; colour leaves the
// switch for the RGB888 conversion at the end.
QImage compact(const QImage &image, ScanSettings::Mode mode)
{
    switch (mode) {
    case ScanSettings::Mode::gray:
        return image.format() == QImage::Format_Grayscale8
                   ? image
                   : image.convertToFormat(QImage::Format_Grayscale8);
    case ScanSettings::Mode::lineart:
        return image.format() == QImage::Format_Mono
                   ? image
                   : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case ScanSettings::Mode::color:
        break;
    }
    return image.format() == QImage::Format_RGB888 ? image
                                                   : image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

ImageCaptureScanner::ImageCaptureScanner() : ImageCaptureScanner(std::make_shared<Service>()) {}

ImageCaptureScanner::ImageCaptureScanner(std::shared_ptr<Service> service)
    : ImageCaptureScanner(std::move(service), Timeouts{})
{
}

ImageCaptureScanner::ImageCaptureScanner(std::shared_ptr<Service> service, Timeouts timeouts)
    : m_service(std::move(service)), m_timeouts(timeouts)
{
}

ImageCaptureScanner::~ImageCaptureScanner()
{
    // The delegates are cleared before the objects are released, so that the layer cannot call
    // back into a destroyed driver.
    hop([this] {
        if (m_browser) {
            m_browser->setDelegate(nullptr);
            m_browser->stop();
            m_browser.reset();
        }
        if (m_device) {
            if (m_device->hasOpenSession())
                m_device->requestCloseSession();
            m_device.reset();
        }
        for (const auto &s : m_scanners) {
            // A scanner that has since been given another delegate keeps it.
            if (s->delegate() == this)
                s->setDelegate(nullptr);
        }
        m_scanners.clear();
        m_onDevicesChanged = nullptr;
    });
}

// The functions passed here capture locals of the caller by reference, which works only because
// runSync returns after fn has run.
void ImageCaptureScanner::hop(const std::function<void()> &fn) const
{
    m_service->thread().runSync(fn);
}

void ImageCaptureScanner::setOnDevicesChanged(QObject *context, std::function<void()> callback)
{
    hop([&] {
        m_changedContext = context;
        m_onDevicesChanged = std::move(callback);
    });
}

void ImageCaptureScanner::devicesChanged()
{
    if (!m_onDevicesChanged)
        return;
    if (!m_changedContext) {
        m_onDevicesChanged();
        return;
    }
    // Queued, so the service thread does not wait for the receiver to handle the change.
    QMetaObject::invokeMethod(m_changedContext, m_onDevicesChanged, Qt::QueuedConnection);
}

// ---- listing

void ImageCaptureScanner::startBrowser()
{
    // One browser serves the whole life of the driver; later listings reuse it and the scanners it
    // has collected.
    if (m_browser)
        return;
    m_browser = std::make_unique<DeviceBrowser>(*m_service);
    // Set before start, so that no early report of a device is missed.
    m_browser->setDelegate(this);
    m_browser->setBrowsedDeviceTypeMask(0xFF02);
    m_browser->start();
}

QList<ScannerDevice> ImageCaptureScanner::listDevices()
{
    bool enumerated = false;
    hop([&] {
        startBrowser();
        enumerated = m_didEnumerate;
    });
    // Waits only while the first enumeration is outstanding. On a time-out the list holds the
    // scanners reported so far, and a later call waits again if the enumeration is still not
    // finished.
    if (!enumerated)
        m_enumerated.tryAcquire(1, m_timeouts.enumerationMs);
    QList<ScannerDevice> devices;
    hop([&] { devices = deviceList(); });
    return devices;
}

QList<ScannerDevice> ImageCaptureScanner::deviceList() const
{
    QList<ScannerDevice> out;
    for (const auto &s : m_scanners)
        out.append(makeDevice(*s));
    return out;
}

// name carries the key that open looks up, while model carries the readable name. A scanner with
// neither UUID nor name is listed as "?" with the model "Scanner".
ScannerDevice ImageCaptureScanner::makeDevice(const Scanner &scanner)
{
    ScannerDevice d;
    d.backend = ScannerBackendKind::imageCapture;
    d.name = !scanner.uuidString().isEmpty() ? scanner.uuidString()
             : !scanner.name().isEmpty()     ? scanner.name()
                                             : QString("?");
    d.vendor = QString();
    d.model = scanner.name().isEmpty() ? QString("Scanner") : scanner.name();
    switch (scanner.transportType()) {
    case TransportType::tcpip:
        d.type = "Netzwerk";
        break;
    case TransportType::usb:
        d.type = "USB";
        break;
    case TransportType::unknown:
        break;
    }
    return d;
}

std::shared_ptr<Scanner> ImageCaptureScanner::findScanner(const QString &key) const
{
    for (const auto &s : m_scanners) {
        // An empty key never matches, so a scanner without UUID and name cannot be picked by an
        // empty device name.
        if (!keyOf(*s).isEmpty() && keyOf(*s) == key)
            return s;
    }
    return nullptr;
}

// ---- session

void ImageCaptureScanner::open(const ScannerDevice &device)
{
    std::shared_ptr<Scanner> scanner;
    bool alreadyOpen = false;
    hop([&] {
        scanner = findScanner(device.name);
        // Opening the device that is already open keeps its session and the capabilities read
        // earlier.
        alreadyOpen = scanner && scanner == m_device && scanner->hasOpenSession();
    });
    if (!scanner)
        throw ScannerError::noDevice();
    if (alreadyOpen)
        return;
    // Has to come before m_device is replaced, because close acts on whatever device is stored
    // there.
    close();

    // Shared with m_sessionOpened, so an answer that arrives after the time-out still finds a live
    // semaphore.
    auto opened = std::make_shared<QSemaphore>(0);
    hop([&] {
        m_device = scanner;
        m_sessionOpened = opened;
        // Cleared before the request, or the error of an earlier attempt would be taken for the
        // result of this one.
        m_sessionError.reset();
        scanner->setDelegate(this);
        scanner->requestOpenSession();
    });
    if (!opened->tryAcquire(1, m_timeouts.sessionMs)) {
        close();
        throw ScannerError::timeout("Sitzung öffnen");
    }
    std::optional<DeviceError> error;
    hop([&] { error = m_sessionError; });
    if (error) {
        close();
        throw ScannerError::failed(error->localizedDescription());
    }
    // Comes last because reading the capabilities selects functional units, for which the session
    // has to be open.
    m_caps = readCapabilities(scanner);
}

// Sends the close request without waiting for its answer. Without a device it only resets the
// capabilities, so it may be called at any time, as open does.
void ImageCaptureScanner::close()
{
    hop([&] {
        if (m_device && m_device->hasOpenSession())
            m_device->requestCloseSession();
        m_device.reset();
    });
    m_caps = ScannerCapabilities{};
}

ScannerCapabilities ImageCaptureScanner::caps()
{
    return m_caps;
}

// Keeps the usual steps the device supports, in ascending order: 1200, 50 and 300 become 300 and
// 1200. If none is usual, the device's own values are sorted and freed of duplicates, so 90, 50
// and 90 become 50 and 90. An empty list gives 300, so the result is never empty.
QList<int> ImageCaptureScanner::filteredResolutions(const QList<int> &supported)
{
    static const QList<int> usual{75, 100, 150, 200, 240, 300, 400, 600, 1200};
    QList<int> out;
    for (int r : usual) {
        if (supported.contains(r))
            out.append(r);
    }
    if (out.isEmpty()) {
        out = supported;
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    if (out.isEmpty())
        out = {300};
    return out;
}

// Finds out what the device offers by selecting each unit in turn, since sources and resolutions
// are read from the selected unit. The resolutions of feeder and flatbed are merged into one list;
// filteredResolutions removes the duplicates.
ScannerCapabilities ImageCaptureScanner::readCapabilities(const std::shared_ptr<Scanner> &scanner)
{
    QList<unsigned> types;
    hop([&] { types = scanner->availableFunctionalUnitTypes(); });
    QList<ScanSettings::Source> sources;
    QList<int> resolutions;
    bool hasFeeder = false;

    if (types.contains(unit::documentFeeder) &&
        selectFunctionalUnit(unit::documentFeeder, scanner)) {
        hop([&] {
            auto *feeder = dynamic_cast<DocumentFeeder *>(scanner->selectedFunctionalUnit().get());
            if (!feeder)
                return;
            if (feeder->supportsDuplexScanning())
                sources << ScanSettings::Source::duplex << ScanSettings::Source::front;
            else
                sources << ScanSettings::Source::front;
            resolutions += feeder->supportedResolutions();
        });
        hasFeeder = true;
    }
    if (types.contains(unit::flatbed) && selectFunctionalUnit(unit::flatbed, scanner)) {
        sources << ScanSettings::Source::flatbed;
        hop([&] {
            if (const auto u = scanner->selectedFunctionalUnit())
                resolutions += u->supportedResolutions();
        });
    }
    // The flatbed may be selected now. Going back to the feeder lets hardwareStatus read the paper
    // sensor, which it looks for on the selected unit.
    if (hasFeeder)
        selectFunctionalUnit(unit::documentFeeder, scanner);

    ScannerCapabilities caps;
    // Falls back to the flatbed when no unit could be selected, so that the list of sources is
    // never empty.
    caps.sources =
        sources.isEmpty() ? QList<ScanSettings::Source>{ScanSettings::Source::flatbed} : sources;
    caps.modes = {ScanSettings::Mode::color, ScanSettings::Mode::gray, ScanSettings::Mode::lineart};
    caps.resolutions = filteredResolutions(resolutions);
    caps.hasScanButton = false;
    caps.hasPaperSensor = hasFeeder;
    return caps;
}

// Success is judged by the unit that is selected afterwards, not by the answer, so an error or a
// time-out gives false unless the change has taken place. It must not run on the service thread:
// the wait would block the thread that delivers the answer.
bool ImageCaptureScanner::selectFunctionalUnit(unsigned type,
                                               const std::shared_ptr<Scanner> &scanner)
{
    bool selected = false;
    hop([&] {
        const auto u = scanner->selectedFunctionalUnit();
        selected = u && u->type() == type;
    });
    if (selected)
        return true;
    auto done = std::make_shared<QSemaphore>(0);
    hop([&] {
        m_unitSelected = done;
        scanner->requestSelectFunctionalUnit(type);
    });
    done->tryAcquire(1, m_timeouts.sessionMs);
    hop([&] {
        const auto u = scanner->selectedFunctionalUnit();
        selected = u && u->type() == type;
    });
    return selected;
}

// Empty without a feeder, without a device, or while a unit other than the feeder is selected. The
// button is reported as not pressed in every status.
std::optional<HardwareStatus> ImageCaptureScanner::hardwareStatus()
{
    if (!m_caps.hasPaperSensor)
        return std::nullopt;
    std::optional<HardwareStatus> status;
    hop([&] {
        if (!m_device)
            return;
        auto *feeder = dynamic_cast<DocumentFeeder *>(m_device->selectedFunctionalUnit().get());
        if (!feeder)
            return;
        status = HardwareStatus{false, feeder->documentLoaded()};
    });
    return status;
}

// ---- scanning

void ImageCaptureScanner::scan(const ScanSettings &settings, const CancelQuery &isCancelled,
                               const PageCallback &onPage)
{
    // The local share keeps the scanner alive for the whole scan, even if didRemoveDevice resets
    // m_device meanwhile.
    std::shared_ptr<Scanner> device;
    hop([&] { device = m_device; });
    if (!device)
        throw ScannerError::noDevice();

    // front and duplex both use the feeder; configureAndStart tells them apart.
    const unsigned unitType =
        settings.source == ScanSettings::Source::flatbed ? unit::flatbed : unit::documentFeeder;
    if (!selectFunctionalUnit(unitType, device))
        throw ScannerError::failed("Der Scanner kann diese Quelle nicht wählen.");

    // A folder for this user alone, in the temporary directory.
    const QString path =
        QDir(QDir::tempPath())
            .filePath("LeafTarn-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // The mode is set on creation, and mkdir fails if the path already exists, so a folder made by
    // someone else is never adopted.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw ScannerError::failed(QString("Der Ordner %1 kann nicht angelegt werden: %2")
                                       .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Created only after mkdir has succeeded, so a failure removes nothing. It lives until the
    // function ends, because deliverPages still reads the files.
    const TempFolder folder(path);

    auto done = std::make_shared<QSemaphore>(0);
    hop([&] { configureAndStart(settings, folder.path(), done); });

    // Wakes every cancelPollMs, 300 ms by default, to ask for a cancel. After one, the device gets
    // up to afterCancelMs to finish before the folder goes; the scan then returns without pages
    // and without an exception.
    while (!done->tryAcquire(1, m_timeouts.cancelPollMs)) {
        if (isCancelled()) {
            hop([&] { device->cancelScan(); });
            done->tryAcquire(1, m_timeouts.afterCancelMs);
            return;
        }
    }

    std::optional<DeviceError> error;
    QStringList files;
    hop([&] {
        error = m_scanError;
        files = m_scannedFiles;
    });
    // An error is thrown only if no file arrived. If, say, three files came before it, those three
    // are still delivered.
    if (error && files.isEmpty())
        throw ScannerError::failed(error->localizedDescription());
    deliverPages(settings, files, onPage);
}

void ImageCaptureScanner::configureAndStart(const ScanSettings &settings, const QString &folder,
                                            const std::shared_ptr<QSemaphore> &done)
{
    const auto unit = m_device->selectedFunctionalUnit();
    unit->setResolution(settings.resolution);
    switch (settings.mode) {
    case ScanSettings::Mode::color:
        unit->setPixelDataType(PixelDataType::rgb);
        unit->setBitDepth(8);
        break;
    case ScanSettings::Mode::gray:
        unit->setPixelDataType(PixelDataType::gray);
        unit->setBitDepth(8);
        break;
    case ScanSettings::Mode::lineart:
        unit->setPixelDataType(PixelDataType::blackAndWhite);
        unit->setBitDepth(1);
        break;
    }
    // Both sides are scanned only if asked for and supported. A unit that is not a feeder scans
    // its full physical size.
    if (auto *feeder = dynamic_cast<DocumentFeeder *>(unit.get())) {
        feeder->setDuplexScanningEnabled(settings.source == ScanSettings::Source::duplex &&
                                         feeder->supportsDuplexScanning());
    } else {
        unit->setMeasurementUnit(MeasurementUnit::inches);
        unit->setScanArea(QRectF(QPointF(0, 0), unit->physicalSize()));
    }
    m_device->setTransferMode(TransferMode::fileBased);
    m_device->setDownloadsDirectory(folder);
    m_device->setDocumentName("Seite");
    m_device->setDocumentUTI("public.tiff");
    // The results of the previous scan are cleared and the semaphore is stored before the request,
    // so the callbacks find everything ready.
    m_scannedFiles.clear();
    m_scanError.reset();
    m_scanDone = done;
    m_device->requestScan();
}

// Runs on the thread that called scan, so decoding and onPage do not hold up the service thread.
// Files and images that cannot be read are skipped without an error.
void ImageCaptureScanner::deliverPages(const ScanSettings &settings, const QStringList &files,
                                       const PageCallback &onPage) const
{
    for (const QString &file : files) {
        QImageReader reader(file);
        if (!reader.canRead())
            continue;
        // One file may hold several pages. imageCount can be 0 when the format does not tell, so
        // at least one read is tried.
        const int count = qMax(1, reader.imageCount());
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !reader.jumpToImage(i))
                continue;
            QImage image = reader.read();
            if (image.isNull())
                continue;
            // The order matters: crop and blank test work on the format of the mode, and the blank
            // test sees the cropped page. If autoCrop finds nothing, the whole image is kept.
            image = compact(image, settings.mode);
            if (settings.autoCrop) {
                if (auto cropped = autoCrop(image))
                    image = *cropped;
            }
            if (settings.skipBlank && isBlankPage(image))
                continue;
            onPage(ScannedPage(image, settings.resolution));
        }
    }
}

// ---- delegate callbacks, on the service thread

void ImageCaptureScanner::finishWait(const std::optional<DeviceError> &error,
                                     std::optional<DeviceError> &errorField,
                                     std::shared_ptr<QSemaphore> &semaphoreField)
{
    // The error is stored before the release, so it is in place when the waiting thread wakes.
    // Resetting the field keeps a repeated answer from releasing the semaphore twice.
    errorField = error;
    if (semaphoreField)
        semaphoreField->release();
    semaphoreField.reset();
}

void ImageCaptureScanner::didAddDevice(DeviceBrowser *, const std::shared_ptr<Scanner> &device,
                                       bool moreComing)
{
    if (!device || m_scanners.contains(device))
        return;
    m_scanners.append(device);
    // While more devices are announced the signal is held back, so a batch causes one
    // notification, not one per scanner.
    if (!moreComing)
        devicesChanged();
}

void ImageCaptureScanner::didRemoveDevice(DeviceBrowser *, const std::shared_ptr<Scanner> &device,
                                          bool moreGoing)
{
    m_scanners.removeAll(device);
    if (!moreGoing)
        devicesChanged();
}

void ImageCaptureScanner::didEnumerateLocalDevices(DeviceBrowser *)
{
    // Releases a single permit, on the first report only; afterwards listDevices sees
    // m_didEnumerate and does not wait.
    if (m_didEnumerate)
        return;
    m_didEnumerate = true;
    m_enumerated.release();
}

void ImageCaptureScanner::didRemoveDevice(Scanner *scanner)
{
    // From here on scan throws noDevice and hardwareStatus is empty, until open is called again.
    if (m_device.get() == scanner)
        m_device.reset();
}

void ImageCaptureScanner::didOpenSession(Scanner *, const std::optional<DeviceError> &error)
{
    finishWait(error, m_sessionError, m_sessionOpened);
}

// Nothing waits for the end of a session, so there is nothing to release.
void ImageCaptureScanner::didCloseSession(Scanner *, const std::optional<DeviceError> &) {}

void ImageCaptureScanner::didSelectFunctionalUnit(Scanner *,
                                                  const std::shared_ptr<FunctionalUnit> &,
                                                  const std::optional<DeviceError> &)
{
    // The error is left aside, because selectFunctionalUnit checks the selected unit itself.
    if (m_unitSelected)
        m_unitSelected->release();
    m_unitSelected.reset();
}

void ImageCaptureScanner::didScanToUrl(Scanner *, const QString &path)
{
    // The order of arrival is the order in which deliverPages hands out the pages.
    m_scannedFiles.append(path);
}

void ImageCaptureScanner::didCompleteScan(Scanner *, const std::optional<DeviceError> &error)
{
    finishWait(error, m_scanError, m_scanDone);
}
