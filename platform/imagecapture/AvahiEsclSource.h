#pragma once

#include "platform/imagecapture/DeviceSource.h"
#include "platform/imagecapture/EsclTiming.h"
#include "platform/imagecapture/ImageCaptureTypes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>

struct AvahiThreadedPoll;
struct AvahiClient;
struct AvahiServiceBrowser;

namespace imagecapture {

// eSCL scanners announced over DNS-SD as _uscan._tcp, found through the Avahi daemon. The
// daemon's answers arrive on Avahi's own thread and are handed to the service thread. Without
// a daemon the source finds nothing and reports its enumeration at once.
class AvahiEsclSource : public DeviceSource {
public:
    // One resolved announcement of a scanner.
    struct Announcement {
        QString key; // interface, protocol and service name: what a removal names
        QString name;
        QString uuid;
        QUrl base;
        TransportType transport = TransportType::tcpip;
    };

    AvahiEsclSource(QObject *serviceContext, const EsclTiming &timing);
    ~AvahiEsclSource() override;

    // Whether a daemon answered; false before begin().
    bool daemonReachable() const { return m_client != nullptr; }

    // Service thread; public for the daemon callbacks.
    void announced(const Announcement &a);
    void withdrawn(const QString &key);
    void allForNow();

    // Avahi thread bookkeeping.
    int pendingResolves = 0;
    bool browsedAll = false;
    QObject *context() const { return m_context.get(); }

protected:
    void begin() override;

private:
    const EsclTiming m_timing;
    std::unique_ptr<QObject> m_context; // queued answers die with the source
    AvahiThreadedPoll *m_poll = nullptr;
    bool m_pollRunning = false;
    AvahiClient *m_client = nullptr;
    AvahiServiceBrowser *m_browser = nullptr;
    QHash<QString, QString> m_uuidOfKey;
    QHash<QString, QSet<QString>> m_keysOfUuid;
};

} // namespace imagecapture
