/*
 * Owns the service thread and builds the device sources from the callers' settings. m_lock guards
 * the settings, which may come from other threads, while the sources are made and destroyed on the
 * service thread. The DNS-SD and endpoint sources are decided once, on the first sources() call.
 */
#include "platform/imagecapture/Service.h"

#include "platform/imagecapture/AvahiEsclSource.h"
#include "platform/imagecapture/EsclEndpointSource.h"
#include "platform/imagecapture/SimulatedSource.h"

#include <QMutexLocker>

namespace imagecapture {

Service::Service() : m_thread(std::make_unique<ServiceThread>()) {}

Service::~Service()
{
    // The sources and their devices live on the service thread and die there.
    m_thread->runSync([this] {
        m_sources.clear();
        m_simulated.reset();
    });
    // The thread goes last, because the clearing above needs its running event loop.
    m_thread.reset();
}

void Service::setDnsSdEnabled(bool on)
{
    QMutexLocker l(&m_lock);
    m_dnsSd = on;
}

void Service::addEsclEndpoint(const QUrl &baseUrl)
{
    QMutexLocker l(&m_lock);
    m_endpoints.append(baseUrl);
}

void Service::setEsclTiming(const EsclTiming &timing)
{
    QMutexLocker l(&m_lock);
    m_timing = timing;
}

EsclTiming Service::esclTiming() const
{
    QMutexLocker l(&m_lock);
    return m_timing;
}

SimulatedSource &Service::simulated()
{
    // Testing and creating on the one service thread keeps two simultaneous callers from making
    // two sources.
    m_thread->runSync([this] {
        if (!m_simulated)
            m_simulated = std::make_unique<SimulatedSource>(*m_thread);
    });
    return *m_simulated;
}

QList<DeviceSource *> Service::sources()
{
    if (!m_sourcesMade) {
        m_sourcesMade = true;
        QMutexLocker l(&m_lock);
        if (m_dnsSd)
            m_sources.push_back(std::make_unique<AvahiEsclSource>(m_thread->context(), m_timing));
        if (!m_endpoints.isEmpty())
            m_sources.push_back(std::make_unique<EsclEndpointSource>(m_endpoints, m_timing));
    }
    QList<DeviceSource *> out;
    for (const auto &s : m_sources)
        out.append(s.get());
    // Tested on each call, so simulated devices enabled after the other sources were made still
    // appear.
    if (m_simulated)
        out.append(m_simulated.get());
    return out;
}

} // namespace imagecapture
