/*
 * Replays a scripted scanner and logs how it was used. Setters, getters and driver calls share one
 * mutex, so a test may script and inspect it while another thread drives it; getters hand out
 * copies. Each logged call is recorded before its scripted error is thrown, so failed calls show
 * up too.
 */
#include "tests/support/FakeScannerDriver.h"

#include "engine/ScannerError.h"

#include <QMutexLocker>
#include <QPainter>

FakeScannerDriver::FakeScannerDriver(ScannerBackendKind kind) : m_kind(kind) {}

void FakeScannerDriver::setDevices(const QList<ScannerDevice> &devices)
{
    QMutexLocker l(&m_lock);
    m_devices = devices;
}

void FakeScannerDriver::setListError(const QString &message)
{
    QMutexLocker l(&m_lock);
    m_listError = message;
}

void FakeScannerDriver::setOpenError(const QString &message)
{
    QMutexLocker l(&m_lock);
    m_openError = message;
}

// afterPages is the number of pages delivered before the error; 0 fails before the first one.
void FakeScannerDriver::setScanError(const QString &message, int afterPages)
{
    QMutexLocker l(&m_lock);
    m_scanError = message;
    m_scanErrorAfter = afterPages;
}

void FakeScannerDriver::setCapabilities(const ScannerCapabilities &caps)
{
    QMutexLocker l(&m_lock);
    m_caps = caps;
}

void FakeScannerDriver::setHardwareStatus(std::optional<HardwareStatus> status)
{
    QMutexLocker l(&m_lock);
    m_status = status;
}

void FakeScannerDriver::setPages(const QList<QImage> &images)
{
    QMutexLocker l(&m_lock);
    m_pages = images;
}

void FakeScannerDriver::setPageDelayMs(int ms)
{
    QMutexLocker l(&m_lock);
    m_pageDelayMs = ms;
}

QStringList FakeScannerDriver::calls() const
{
    QMutexLocker l(&m_lock);
    return m_calls;
}

std::optional<ScannerDevice> FakeScannerDriver::openDevice() const
{
    QMutexLocker l(&m_lock);
    return m_open;
}

QList<ScanSettings> FakeScannerDriver::scannedWith() const
{
    QMutexLocker l(&m_lock);
    return m_scannedWith;
}

QList<QThread *> FakeScannerDriver::callThreads() const
{
    QMutexLocker l(&m_lock);
    return m_threads;
}

// Must be called with m_lock held, and does not lock itself because QMutex is not recursive by
// default. Both lists grow together, so entry i of one belongs to entry i of the other.
void FakeScannerDriver::record(const QString &call)
{
    m_calls.append(call);
    m_threads.append(QThread::currentThread());
}

QList<ScannerDevice> FakeScannerDriver::listDevices()
{
    QMutexLocker l(&m_lock);
    record("listDevices");
    if (!m_listError.isEmpty())
        throw ScannerError::failed(m_listError);
    return m_devices;
}

void FakeScannerDriver::open(const ScannerDevice &device)
{
    QMutexLocker l(&m_lock);
    record("open " + device.name);
    // A scripted failure leaves m_open as it was before the call.
    if (!m_openError.isEmpty())
        throw ScannerError::failed(m_openError);
    m_open = device;
}

void FakeScannerDriver::close()
{
    QMutexLocker l(&m_lock);
    record("close");
    m_open.reset();
}

ScannerCapabilities FakeScannerDriver::caps()
{
    QMutexLocker l(&m_lock);
    record("caps");
    return m_open ? m_caps : ScannerCapabilities{};
}

std::optional<HardwareStatus> FakeScannerDriver::hardwareStatus()
{
    QMutexLocker l(&m_lock);
    record("hardwareStatus");
    return m_open ? m_status : std::nullopt;
}

void FakeScannerDriver::scan(const ScanSettings &settings, const CancelQuery &isCancelled,
                             const PageCallback &onPage)
{
    QList<QImage> pages;
    QString error;
    int errorAfter = 0;
    int delay = 0;
    {
        // Copies the script and drops the lock before any page is delivered, so callbacks can use
        // the getters and setters without deadlock. Changes made during a scan take effect from
        // the next one.
        QMutexLocker l(&m_lock);
        record("scan");
        m_scannedWith.append(settings);
        pages = m_pages;
        error = m_scanError;
        errorAfter = m_scanErrorAfter;
        delay = m_pageDelayMs;
    }
    for (int i = 0; i < pages.size(); ++i) {
        // With three pages and errorAfter 1, page 0 is delivered and the error comes in place of
        // page 1.
        if (!error.isEmpty() && i == errorAfter)
            throw ScannerError::failed(error);
        // Sleep in small steps so that cancelling is seen quickly.
        for (int waited = 0; waited < delay; waited += 5) {
            if (isCancelled())
                return;
            QThread::msleep(5);
        }
        // Needed even without a delay, when the loop above does not run.
        if (isCancelled())
            return;
        onPage(ScannedPage(pages.at(i), settings.resolution));
    }
    // Covers an error due after the last page, and an empty page list. A cancelled scan has
    // already returned and does not throw.
    if (!error.isEmpty() && errorAfter >= pages.size())
        throw ScannerError::failed(error);
}

QImage FakeScannerDriver::samplePage(int width, int height, QImage::Format format)
{
    // Drawn in RGB32 and converted last, since QPainter cannot paint on every format, such as
    // indexed ones.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(width / 5, height / 6, width / 2, height / 3, Qt::black);
    p.end();
    return image.convertToFormat(format);
}
