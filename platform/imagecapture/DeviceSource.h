#pragma once

#include <QList>
#include <memory>

namespace imagecapture {

class Scanner;

// One way of finding scanners (a network discovery, fixed addresses, simulated devices).
// Lives on the service thread.
class DeviceSource {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void sourceAdded(DeviceSource *source, const std::shared_ptr<Scanner> &device) = 0;
        virtual void sourceRemoved(DeviceSource *source,
                                   const std::shared_ptr<Scanner> &device) = 0;
        virtual void sourceEnumerated(DeviceSource *source) = 0;
    };

    virtual ~DeviceSource();

    // Starts finding devices; later calls do nothing.
    void start();
    // True once the devices present at start have been reported.
    bool hasEnumerated() const { return m_enumerated; }
    QList<std::shared_ptr<Scanner>> devices() const { return m_devices; }

    void addListener(Listener *listener);
    void removeListener(Listener *listener);

protected:
    virtual void begin() = 0;
    void addDevice(const std::shared_ptr<Scanner> &device);
    void removeDevice(const std::shared_ptr<Scanner> &device);
    void enumerationDone();
    // Drops every device without telling anyone, for the end of the source.
    void forgetDevices() { m_devices.clear(); }

private:
    bool m_started = false;
    bool m_enumerated = false;
    QList<std::shared_ptr<Scanner>> m_devices;
    QList<Listener *> m_listeners;
};

} // namespace imagecapture
