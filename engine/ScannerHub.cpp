/*
 * Joins several drivers into one listing and sends an open call to the driver of the device's
 * backend. A failing driver does not spoil the listing while another one succeeds, and a scanner
 * reported by two backends is reduced to one entry by its profile. current is null until a first
 * open has succeeded.
 */
#include "engine/ScannerHub.h"

#include "engine/ScannerError.h"
#include "engine/ScannerProfiles.h"

#include <exception>

ScannerHub::ScannerHub(std::vector<std::shared_ptr<ScannerDriver>> drivers)
    : m_drivers(std::move(drivers))
{
}

QList<ScannerDevice> ScannerHub::listDevices()
{
    QList<ScannerDevice> result;
    std::vector<std::exception_ptr> errors;
    for (const auto &driver : m_drivers) {
        try {
            result += driver->listDevices();
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    // A driver that succeeds without finding a device makes the counts differ, so the result is
    // then an empty list and not an error.
    if (result.isEmpty() && !errors.empty() && errors.size() == m_drivers.size())
        std::rethrow_exception(errors.front());
    return removeDuplicates(result);
}

namespace {

bool modelsMatch(const QString &a, const QString &b)
{
    // Every string contains the empty one, so a device without a model name would match all
    // others.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return b.contains(a, Qt::CaseInsensitive) || a.contains(b, Qt::CaseInsensitive);
}

} // namespace

QList<ScannerDevice> ScannerHub::removeDuplicates(const QList<ScannerDevice> &devices)
{
    QList<ScannerDevice> kept;
    for (const ScannerDevice &a : devices) {
        const ScannerDevice *partner = nullptr;
        for (const ScannerDevice &b : devices) {
            if (b.backend != a.backend && modelsMatch(a.model, b.model)) {
                partner = &b;
                break;
            }
        }
        if (!partner) {
            kept.append(a);
            continue;
        }
        const ScannerDevice &saneDevice = a.backend == ScannerBackendKind::sane ? a : *partner;
        const auto profile = ScannerProfiles::profile(saneDevice);
        // The SANE entry wins only if its profile names a model. Both devices of a pair get here
        // in their own turn and look at the same SANE device, so one is kept and the other
        // dropped.
        const bool viaSane = profile && profile->match.model.has_value();
        if (viaSane == (a.backend == ScannerBackendKind::sane))
            kept.append(a);
    }
    return kept;
}

void ScannerHub::open(const ScannerDevice &device)
{
    ScannerDriver *found = nullptr;
    for (const auto &driver : m_drivers) {
        if (driver->backend() == device.backend) {
            found = driver.get();
            break;
        }
    }
    if (!found)
        throw ScannerError::noDevice();
    // Switching backends closes the old driver before the new one opens its device.
    if (m_current && m_current != found)
        m_current->close();
    found->open(device);
    m_current = found;
}
