#pragma once

#include "platform/imagecapture/EsclCapabilities.h"
#include "platform/imagecapture/EsclClient.h"
#include "platform/imagecapture/Scanner.h"

#include <QPointer>
#include <QTimer>

namespace imagecapture {

// A driverless network or IPP-over-USB scanner spoken to over eSCL: the session reads its
// capabilities and keeps its status current, a scan is one scan job whose documents are
// fetched until the job has no more, then deleted.
class EsclScanner : public Scanner {
public:
    EsclScanner(const QString &name, const QString &uuid, TransportType transport, const QUrl &base,
                const EsclTiming &timing);
    ~EsclScanner() override;

    QUrl base() const { return m_client.base(); }

    // The ScanSettings document for one job.
    static QByteArray scanSettingsXml(const QString &inputSource, const QString &colorMode,
                                      int resolution, const QString &format, const QRect &region,
                                      std::optional<bool> duplex);

protected:
    void openSession() override;
    void closeSession() override;
    void startScan(quint64 scanId) override;
    void stopScan(quint64 scanId) override;

private:
    void readStatus();
    void fetchNext(quint64 scanId);
    void endJob(quint64 scanId, const std::optional<DeviceError> &error);
    void abortRequests();
    const EsclInputCaps *capsFor(bool feeder, bool duplex) const;
    static DeviceError httpError(int status, const QString &what);

    EsclClient m_client;
    std::optional<EsclCapabilities> m_caps;
    QTimer m_statusTimer;
    QPointer<QObject> m_statusRequest;
    QPointer<QObject> m_sessionRequest;
    QPointer<QObject> m_scanRequest;
    QUrl m_job;
    bool m_platenJob = false;
    bool m_deletingJob = false;
    int m_documents = 0;
};

} // namespace imagecapture
