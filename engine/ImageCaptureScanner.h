#pragma once

#include "engine/ScannerDriver.h"
#include "platform/imagecapture/DeviceBrowserDelegate.h"
#include "platform/imagecapture/DeviceError.h"
#include "platform/imagecapture/ScannerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <functional>
#include <memory>

namespace imagecapture {
class DeviceBrowser;
class Scanner;
class Service;
} // namespace imagecapture

// The driver of the system scanner service (the image-capture layer: eSCL scanners on the
// network or over USB). Its operations run on the scanner queue and hop synchronously onto the
// layer's service thread for every touch of the layer's objects; they wait for the layer's
// answers, which arrive there, with time-outs. Pages come only after the whole scan.
class ImageCaptureScanner : public ScannerDriver,
                            private imagecapture::DeviceBrowserDelegate,
                            private imagecapture::ScannerDelegate {
public:
    struct Timeouts {
        int enumerationMs = 2000; // first device listing
        int sessionMs = 20000;    // opening a session, selecting a functional unit
        int cancelPollMs = 300;   // cancel checks while the device scans
        int afterCancelMs = 5000; // waiting for the device after a cancel
    };

    // A service of its own that finds eSCL scanners announced over DNS-SD.
    ImageCaptureScanner();
    explicit ImageCaptureScanner(std::shared_ptr<imagecapture::Service> service);
    ImageCaptureScanner(std::shared_ptr<imagecapture::Service> service, Timeouts timeouts);
    ~ImageCaptureScanner() override;

    // Device-browser changes: called after the browser has added or removed scanners, queued
    // onto the thread of context (the scan model passes itself); dropped once context is gone.
    void setOnDevicesChanged(QObject *context, std::function<void()> callback);

    ScannerBackendKind backend() const override { return ScannerBackendKind::imageCapture; }
    QList<ScannerDevice> listDevices() override;
    void open(const ScannerDevice &device) override;
    void close() override;
    ScannerCapabilities caps() override;
    std::optional<HardwareStatus> hardwareStatus() override;
    void scan(const ScanSettings &settings, const CancelQuery &isCancelled,
              const PageCallback &onPage) override;

    static ScannerDevice makeDevice(const imagecapture::Scanner &scanner);
    // Resolutions a device offers, as the driver lists them.
    static QList<int> filteredResolutions(const QList<int> &supported);

private:
    void hop(const std::function<void()> &fn) const;
    void startBrowser();
    QList<ScannerDevice> deviceList() const;
    std::shared_ptr<imagecapture::Scanner> findScanner(const QString &key) const;
    ScannerCapabilities readCapabilities(const std::shared_ptr<imagecapture::Scanner> &scanner);
    bool selectFunctionalUnit(unsigned type, const std::shared_ptr<imagecapture::Scanner> &scanner);
    void configureAndStart(const ScanSettings &settings, const QString &folder,
                           const std::shared_ptr<QSemaphore> &done);
    void deliverPages(const ScanSettings &settings, const QStringList &files,
                      const PageCallback &onPage) const;
    void devicesChanged();

    // Browser delegate.
    void didAddDevice(imagecapture::DeviceBrowser *browser,
                      const std::shared_ptr<imagecapture::Scanner> &device,
                      bool moreComing) override;
    void didRemoveDevice(imagecapture::DeviceBrowser *browser,
                         const std::shared_ptr<imagecapture::Scanner> &device,
                         bool moreGoing) override;
    void didEnumerateLocalDevices(imagecapture::DeviceBrowser *browser) override;
    // Scanner delegate.
    void didRemoveDevice(imagecapture::Scanner *scanner) override;
    void didOpenSession(imagecapture::Scanner *scanner,
                        const std::optional<imagecapture::DeviceError> &error) override;
    void didCloseSession(imagecapture::Scanner *scanner,
                         const std::optional<imagecapture::DeviceError> &error) override;
    void didSelectFunctionalUnit(imagecapture::Scanner *scanner,
                                 const std::shared_ptr<imagecapture::FunctionalUnit> &unit,
                                 const std::optional<imagecapture::DeviceError> &error) override;
    void didScanToUrl(imagecapture::Scanner *scanner, const QString &path) override;
    void didCompleteScan(imagecapture::Scanner *scanner,
                         const std::optional<imagecapture::DeviceError> &error) override;

    static void finishWait(const std::optional<imagecapture::DeviceError> &error,
                           std::optional<imagecapture::DeviceError> &errorField,
                           std::shared_ptr<QSemaphore> &semaphoreField);

    const std::shared_ptr<imagecapture::Service> m_service;
    const Timeouts m_timeouts;

    // Service thread only.
    QPointer<QObject> m_changedContext;
    std::function<void()> m_onDevicesChanged;
    std::unique_ptr<imagecapture::DeviceBrowser> m_browser;
    QList<std::shared_ptr<imagecapture::Scanner>> m_scanners;
    QSemaphore m_enumerated{0};
    bool m_didEnumerate = false;
    std::shared_ptr<imagecapture::Scanner> m_device;
    std::shared_ptr<QSemaphore> m_sessionOpened;
    std::optional<imagecapture::DeviceError> m_sessionError;
    std::shared_ptr<QSemaphore> m_unitSelected;
    std::shared_ptr<QSemaphore> m_scanDone;
    std::optional<imagecapture::DeviceError> m_scanError;
    QStringList m_scannedFiles;

    // Scanner queue only.
    ScannerCapabilities m_caps;
};
