/*
 * Asks each configured address for its capabilities and adds a scanner for those that answer with
 * a readable document. The requests run side by side, and enumeration ends when the last one has
 * finished, whether it succeeded or not. Addresses that fail are left out silently and not asked
 * again. The clients stay in m_clients because their requests depend on them.
 */
#include "platform/imagecapture/EsclEndpointSource.h"

#include "platform/imagecapture/EsclCapabilities.h"
#include "platform/imagecapture/EsclClient.h"
#include "platform/imagecapture/EsclScanner.h"

namespace imagecapture {

EsclEndpointSource::EsclEndpointSource(const QList<QUrl> &bases, const EsclTiming &timing)
    : m_bases(bases), m_timing(timing)
{
}

EsclEndpointSource::~EsclEndpointSource()
{
    forgetDevices();
}

void EsclEndpointSource::begin()
{
    // Set to the full number before the first request, so that the count reaches 0 only after the
    // last answer.
    m_pending = int(m_bases.size());
    if (m_pending == 0) {
        enumerationDone();
        return;
    }
    for (const QUrl &base : m_bases) {
        m_clients.push_back(std::make_unique<EsclClient>(base, m_timing));
        EsclClient *client = m_clients.back().get();
        client->send(
            "GET", client->url("ScannerCapabilities"), {}, "Fähigkeiten lesen", true,
            [this, base](const EsclClient::Reply &r) {
                const auto caps = r.status == 200 ? EsclCapabilities::parse(r.body) : std::nullopt;
                if (caps) {
                    const QString name =
                        caps->makeAndModel.isEmpty() ? base.host() : caps->makeAndModel;
                    // Without a UUID the base address serves as the identifier.
                    const QString uuid = caps->uuid.isEmpty() ? base.toString() : caps->uuid;
                    addDevice(std::make_shared<EsclScanner>(name, uuid, TransportType::tcpip, base,
                                                            m_timing));
                }
                if (--m_pending == 0)
                    enumerationDone();
            });
    }
}

} // namespace imagecapture
