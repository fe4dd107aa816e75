#pragma once

#include "engine/ScannerDriver.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <optional>

// A scriptable driver for tests. Set its fields from the test thread before the driver is
// used; it records every call (with the thread it came on) so tests can check the order.
class FakeScannerDriver : public ScannerDriver {
public:
    explicit FakeScannerDriver(ScannerBackendKind kind = ScannerBackendKind::sane);

    // Script, read under the lock on every call.
    void setDevices(const QList<ScannerDevice> &devices);
    void setListError(const QString &message); // empty: listing succeeds
    void setOpenError(const QString &message);
    void setScanError(const QString &message, int afterPages = 0);
    void setCapabilities(const ScannerCapabilities &caps);
    void setHardwareStatus(std::optional<HardwareStatus> status);
    void setPages(const QList<QImage> &images);
    void setPageDelayMs(int ms);

    // What happened.
    QStringList calls() const;
    std::optional<ScannerDevice> openDevice() const;
    QList<ScanSettings> scannedWith() const;
    QList<QThread *> callThreads() const;

    ScannerBackendKind backend() const override { return m_kind; }
    QList<ScannerDevice> listDevices() override;
    void open(const ScannerDevice &device) override;
    void close() override;
    ScannerCapabilities caps() override;
    std::optional<HardwareStatus> hardwareStatus() override;
    void scan(const ScanSettings &settings, const CancelQuery &isCancelled,
              const PageCallback &onPage) override;

    // A page-sized test image: white with a dark block, so it is not blank.
    static QImage samplePage(int width = 200, int height = 280,
                             QImage::Format format = QImage::Format_RGB888);

private:
    void record(const QString &call);

    const ScannerBackendKind m_kind;
    mutable QMutex m_lock;
    QList<ScannerDevice> m_devices;
    QString m_listError, m_openError, m_scanError;
    int m_scanErrorAfter = 0;
    ScannerCapabilities m_caps;
    std::optional<HardwareStatus> m_status;
    QList<QImage> m_pages;
    int m_pageDelayMs = 0;
    QStringList m_calls;
    QList<QThread *> m_threads;
    std::optional<ScannerDevice> m_open;
    QList<ScanSettings> m_scannedWith;
};
