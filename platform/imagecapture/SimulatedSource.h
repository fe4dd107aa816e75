#pragma once

#include "platform/imagecapture/DeviceSource.h"
#include "platform/imagecapture/SimulatedScannerSpec.h"

#include <QString>

namespace imagecapture {

class ServiceThread;
class SimulatedScanner;

// The simulated devices. Its public calls may come from any thread; they run on the service
// thread and are seen by every browser at once.
class SimulatedSource : public DeviceSource {
public:
    explicit SimulatedSource(const ServiceThread &thread);
    ~SimulatedSource() override;

    // Answers the new device's UUID string.
    QString addScanner(const SimulatedScannerSpec &spec);
    void removeScanner(const QString &uuid);
    void setSheets(const QString &uuid, int sheets);
    // The device's behaviour as it stands now (sheets left in the feeder).
    std::optional<SimulatedScannerSpec> spec(const QString &uuid) const;

protected:
    void begin() override;

private:
    std::shared_ptr<SimulatedScanner> find(const QString &uuid) const;

    const ServiceThread &m_thread;
};

} // namespace imagecapture
