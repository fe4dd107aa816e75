/*
 * Merges the devices of all the service's sources into one filtered list and passes changes on to
 * a delegate. start() attaches to the sources and queues a delivery of what they already know,
 * while later arrivals come straight through the listener methods. m_devices records what was
 * reported, which prevents duplicates and unmatched removals.
 */
#include "platform/imagecapture/DeviceBrowser.h"

#include "platform/imagecapture/DeviceBrowserDelegate.h"
#include "platform/imagecapture/Scanner.h"
#include "platform/imagecapture/Service.h"

#include <QMetaObject>

namespace imagecapture {

DeviceBrowser::DeviceBrowser(Service &service)
    : m_service(service), m_context(std::make_unique<QObject>())
{
}

DeviceBrowser::~DeviceBrowser()
{
    // Detaches from the sources, which would otherwise keep a pointer to a destroyed listener.
    stop();
}

// Any transport other than tcpip counts as local. With scanner and remote set, a network scanner
// passes and a USB one does not. The mask is read at each check, so changing it leaves devices
// already reported in place.
bool DeviceBrowser::wanted(const Scanner &device) const
{
    if (!(m_mask & mask::scanner))
        return false;
    const bool remote = device.transportType() == TransportType::tcpip;
    return (m_mask & (remote ? mask::remote : mask::local)) != 0;
}

void DeviceBrowser::start()
{
    if (m_browsing)
        return;
    m_browsing = true;
    m_enumerationReported = false;
    m_sources = m_service.sources();
    for (DeviceSource *s : m_sources) {
        // Listening comes before starting, because a source may report from within its start().
        s->addListener(this);
        s->start();
    }
    // Devices a source already knows arrive one after the other, after this call.
    m_startPending = true;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            m_startPending = false;
            // stop() may have been called while this was queued.
            if (!m_browsing)
                return;
            QList<std::shared_ptr<Scanner>> known;
            for (DeviceSource *s : m_sources)
                for (const auto &d : s->devices())
                    if (wanted(*d) && !m_devices.contains(d))
                        known.append(d);
            for (int i = 0; i < known.size(); ++i) {
                m_devices.append(known[i]);
                if (m_delegate)
                    m_delegate->didAddDevice(this, known[i], i + 1 < known.size());
            }
            checkEnumerated();
        },
        Qt::QueuedConnection);
}

void DeviceBrowser::stop()
{
    if (!m_browsing)
        return;
    m_browsing = false;
    for (DeviceSource *s : m_sources)
        s->removeListener(this);
    m_sources.clear();
}

void DeviceBrowser::sourceAdded(DeviceSource *, const std::shared_ptr<Scanner> &device)
{
    if (!wanted(*device) || m_devices.contains(device))
        return;
    m_devices.append(device);
    if (m_delegate)
        m_delegate->didAddDevice(this, device, false);
}

void DeviceBrowser::sourceRemoved(DeviceSource *, const std::shared_ptr<Scanner> &device)
{
    // A device the mask kept out was never in the list, so its removal is not reported either.
    if (!m_devices.removeOne(device))
        return;
    if (m_delegate)
        m_delegate->didRemoveDevice(this, device, false);
}

void DeviceBrowser::sourceEnumerated(DeviceSource *)
{
    checkEnumerated();
}

void DeviceBrowser::checkEnumerated()
{
    // While the first delivery is queued the report is held back, so the delegate hears of known
    // devices first; the queued function checks again when it is done.
    if (m_enumerationReported || !m_browsing || m_startPending)
        return;
    for (DeviceSource *s : m_sources)
        if (!s->hasEnumerated())
            return;
    m_enumerationReported = true;
    if (m_delegate)
        m_delegate->didEnumerateLocalDevices(this);
}

} // namespace imagecapture
