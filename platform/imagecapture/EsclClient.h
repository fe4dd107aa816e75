#pragma once

#include "platform/imagecapture/DeviceError.h"
#include "platform/imagecapture/EsclTiming.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace imagecapture {

// HTTP requests to one eSCL scanner, each with a time-out; "503 busy" answers are retried
// with a growing pause. Lives on the service thread.
class EsclClient : public QObject {
public:
    struct Reply {
        int status = 0; // HTTP status; 0 when the request got no answer
        QByteArray body;
        QUrl location;
        std::optional<DeviceError> error; // no answer, time-out, or busy for too long
    };
    using Done = std::function<void(const Reply &)>;

    // base: the eSCL root, ending in "/", e.g. http://127.0.0.1:8080/eSCL/
    EsclClient(const QUrl &base, const EsclTiming &timing, QObject *parent = nullptr);

    QUrl base() const { return m_base; }
    QUrl url(const QString &path) const;
    const EsclTiming &timing() const { return m_timing; }

    // what names the request in error texts. Deleting the returned handle aborts the request
    // and its retries; done is not called then. The handle dies by itself after done.
    QObject *send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                  const QString &what, bool retryBusy, Done done);

private:
    struct Call;
    void attempt(QObject *handle, const std::shared_ptr<Call> &call);

    QNetworkAccessManager m_net;
    const QUrl m_base;
    const EsclTiming m_timing;
};

} // namespace imagecapture
