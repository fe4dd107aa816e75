#pragma once

#include <memory>

namespace imagecapture {

class DeviceBrowser;
class Scanner;

// What a device browser tells its delegate; every call comes on the service thread.
class DeviceBrowserDelegate {
public:
    virtual ~DeviceBrowserDelegate() = default;

    virtual void didAddDevice(DeviceBrowser *browser, const std::shared_ptr<Scanner> &device,
                              bool moreComing) = 0;
    virtual void didRemoveDevice(DeviceBrowser *browser, const std::shared_ptr<Scanner> &device,
                                 bool moreGoing) = 0;
    // Once, when every enabled source has reported what it found at start.
    virtual void didEnumerateLocalDevices(DeviceBrowser *browser) = 0;
};

} // namespace imagecapture
