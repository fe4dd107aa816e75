/*
 * Keeps the devices of one source and tells its listeners of changes. A subclass does its search
 * in begin() and reports through addDevice(), removeDevice() and enumerationDone(). Notifications
 * loop over a copy of the listener list, so a listener may add or remove listeners from its
 * callback.
 */
#include "platform/imagecapture/DeviceSource.h"

#include "platform/imagecapture/Scanner.h"

namespace imagecapture {

DeviceSource::~DeviceSource() = default;

void DeviceSource::start()
{
    if (m_started)
        return;
    // Set before begin(), which may report at once; a second browser's start() then does not
    // search again.
    m_started = true;
    begin();
}

void DeviceSource::addListener(Listener *listener)
{
    if (!m_listeners.contains(listener))
        m_listeners.append(listener);
}

void DeviceSource::removeListener(Listener *listener)
{
    m_listeners.removeAll(listener);
}

void DeviceSource::addDevice(const std::shared_ptr<Scanner> &device)
{
    if (!device || m_devices.contains(device))
        return;
    m_devices.append(device);
    for (Listener *l : QList<Listener *>(m_listeners))
        l->sourceAdded(this, device);
}

void DeviceSource::removeDevice(const std::shared_ptr<Scanner> &device)
{
    if (!m_devices.removeOne(device))
        return;
    // The device learns of its removal before the listeners do, so they see it already marked as
    // gone.
    device->deviceWasRemoved();
    for (Listener *l : QList<Listener *>(m_listeners))
        l->sourceRemoved(this, device);
}

void DeviceSource::enumerationDone()
{
    if (m_enumerated)
        return;
    m_enumerated = true;
    for (Listener *l : QList<Listener *>(m_listeners))
        l->sourceEnumerated(this);
}

} // namespace imagecapture
