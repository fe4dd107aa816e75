#pragma once

#include "platform/imagecapture/DeviceSource.h"
#include "platform/imagecapture/EsclTiming.h"

#include <QList>
#include <QUrl>

namespace imagecapture {

class EsclClient;

// eSCL scanners at fixed addresses: each is asked for its capabilities once, and listed
// under the name and UUID it gives there.
class EsclEndpointSource : public DeviceSource {
public:
    EsclEndpointSource(const QList<QUrl> &bases, const EsclTiming &timing);
    ~EsclEndpointSource() override;

protected:
    void begin() override;

private:
    const QList<QUrl> m_bases;
    const EsclTiming m_timing;
    int m_pending = 0;
    std::vector<std::unique_ptr<EsclClient>> m_clients;
};

} // namespace imagecapture
