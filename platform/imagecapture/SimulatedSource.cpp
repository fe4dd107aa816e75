/*
 * Keeps the simulated scanners in the device list inherited from DeviceSource. Adding, removing
 * and changing a scanner, and reading its spec, all run as a block on the service thread while the
 * caller waits. find does no switching of its own; the methods here call it from inside such
 * blocks.
 */
#include "platform/imagecapture/SimulatedSource.h"

#include "platform/imagecapture/ServiceThread.h"
#include "platform/imagecapture/SimulatedScanner.h"

namespace imagecapture {

SimulatedSource::SimulatedSource(const ServiceThread &thread) : m_thread(thread) {}

SimulatedSource::~SimulatedSource()
{
    forgetDevices();
}

void SimulatedSource::begin()
{
    // Queued, so enumerationDone runs on a later turn, after begin has returned.
    QMetaObject::invokeMethod(
        m_thread.context(), [this] { enumerationDone(); }, Qt::QueuedConnection);
}

std::shared_ptr<SimulatedScanner> SimulatedSource::find(const QString &uuid) const
{
    for (const auto &d : devices()) {
        if (d->uuidString() == uuid)
            return std::static_pointer_cast<SimulatedScanner>(d);
    }
    return nullptr;
}

QString SimulatedSource::addScanner(const SimulatedScannerSpec &spec)
{
    QString uuid;
    // The block writes to a local by reference, which relies on runSync returning only after it
    // has run.
    m_thread.runSync([&] {
        auto device = std::make_shared<SimulatedScanner>(spec);
        uuid = device->uuidString();
        addDevice(device);
    });
    return uuid;
}

void SimulatedSource::removeScanner(const QString &uuid)
{
    m_thread.runSync([&] {
        // An unknown UUID changes nothing.
        if (auto d = find(uuid))
            removeDevice(d);
    });
}

void SimulatedSource::setSheets(const QString &uuid, int sheets)
{
    m_thread.runSync([&] {
        if (auto d = find(uuid))
            d->setSheets(sheets);
    });
}

std::optional<SimulatedScannerSpec> SimulatedSource::spec(const QString &uuid) const
{
    std::optional<SimulatedScannerSpec> out;
    m_thread.runSync([&] {
        if (auto d = find(uuid))
            out = d->spec();
    });
    return out;
}

} // namespace imagecapture
