#pragma once

#include "platform/imagecapture/DeviceSource.h"
#include "platform/imagecapture/ImageCaptureTypes.h"

#include <QList>
#include <QObject>
#include <memory>

namespace imagecapture {

class DeviceBrowserDelegate;
class Scanner;
class Service;

// Finds scanners through every source the service has enabled and tells its delegate, on the
// service thread, of each one added or removed. Make, use and destroy it on the service thread.
class DeviceBrowser : private DeviceSource::Listener {
public:
    explicit DeviceBrowser(Service &service);
    ~DeviceBrowser() override;

    DeviceBrowserDelegate *delegate() const { return m_delegate; }
    void setDelegate(DeviceBrowserDelegate *delegate) { m_delegate = delegate; }
    unsigned browsedDeviceTypeMask() const { return m_mask; }
    void setBrowsedDeviceTypeMask(unsigned mask) { m_mask = mask; }

    void start();
    void stop();
    bool isBrowsing() const { return m_browsing; }
    // The devices reported so far, in order of arrival.
    QList<std::shared_ptr<Scanner>> devices() const { return m_devices; }

private:
    void sourceAdded(DeviceSource *source, const std::shared_ptr<Scanner> &device) override;
    void sourceRemoved(DeviceSource *source, const std::shared_ptr<Scanner> &device) override;
    void sourceEnumerated(DeviceSource *source) override;
    bool wanted(const Scanner &device) const;
    void checkEnumerated();

    Service &m_service;
    DeviceBrowserDelegate *m_delegate = nullptr;
    unsigned m_mask = mask::scanner | mask::local | mask::remote;
    bool m_browsing = false;
    bool m_enumerationReported = false;
    bool m_startPending = false;
    std::unique_ptr<QObject> m_context; // queued work dies with the browser
    QList<DeviceSource *> m_sources;
    QList<std::shared_ptr<Scanner>> m_devices;
};

} // namespace imagecapture
