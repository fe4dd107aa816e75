#pragma once

#include "platform/imagecapture/EsclTiming.h"
#include "platform/imagecapture/ServiceThread.h"

#include <QList>
#include <QMutex>
#include <QUrl>
#include <memory>

namespace imagecapture {

class DeviceSource;
class SimulatedSource;

// The image-capture service: its thread and the sources of devices it browses. By default it
// finds eSCL scanners announced over DNS-SD; fixed eSCL addresses and the simulated devices
// are enabled by their callers (tools and tests). Configure it before the first browser
// starts; the setters may be called from any thread.
class Service {
public:
    Service();
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    const ServiceThread &thread() const { return *m_thread; }

    void setDnsSdEnabled(bool on);
    void addEsclEndpoint(const QUrl &baseUrl);
    void setEsclTiming(const EsclTiming &timing);
    EsclTiming esclTiming() const;
    // Enables the simulated devices and answers their source.
    SimulatedSource &simulated();

    // Service thread: the enabled sources, made on first use.
    QList<DeviceSource *> sources();

private:
    std::unique_ptr<ServiceThread> m_thread;
    mutable QMutex m_lock;
    bool m_dnsSd = true;
    QList<QUrl> m_endpoints;
    EsclTiming m_timing;
    bool m_sourcesMade = false;
    std::unique_ptr<SimulatedSource> m_simulated;
    std::vector<std::unique_ptr<DeviceSource>> m_sources;
};

} // namespace imagecapture
