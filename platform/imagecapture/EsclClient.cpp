/*
 * Sends requests to one scanner and reports each outcome once through its done callback. send puts
 * the request's data into a shared Call and creates a handle; attempt makes one HTTP try and, on a
 * 503, schedules itself again with the same Call. The handle owns the reply and is the context of
 * both the finished connection and the retry timer, so deleting it cancels whatever stage the
 * request is in.
 */
#include "platform/imagecapture/EsclClient.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

namespace imagecapture {

struct EsclClient::Call {
    QByteArray verb;
    QUrl url;
    QByteArray body;
    QString what;
    bool retryBusy = false;
    Done done;
    // The next pause, not the last one; it doubles after each retry is scheduled, up to
    // retryMaxMs.
    int pauseMs = 0;
    // Started once in send and not restarted by retries, so it measures the whole request against
    // busyLimitMs.
    QElapsedTimer since;
};

EsclClient::EsclClient(const QUrl &base, const EsclTiming &timing, QObject *parent)
    : QObject(parent), m_base(base), m_timing(timing)
{
    // Scanners sit on the local network or on this machine: never through a proxy.
    m_net.setProxy(QNetworkProxy::NoProxy);
}

QUrl EsclClient::url(const QString &path) const
{
    // Joined as text because resolving a relative path against a base without its final slash
    // would replace the last segment: /eSCL and ScannerStatus must give /eSCL/ScannerStatus.
    QString text = m_base.toString();
    if (!text.endsWith('/'))
        text += '/';
    return QUrl(text + path);
}

QObject *EsclClient::send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                          const QString &what, bool retryBusy, Done done)
{
    auto *handle = new QObject(this);
    auto call = std::make_shared<Call>();
    call->verb = verb;
    call->url = url;
    call->body = body;
    call->what = what;
    call->retryBusy = retryBusy;
    call->done = std::move(done);
    call->pauseMs = m_timing.retryFirstMs;
    call->since.start();
    attempt(handle, call);
    return handle;
}

void EsclClient::attempt(QObject *handle, const std::shared_ptr<Call> &call)
{
    QNetworkRequest request(call->url);
    request.setTransferTimeout(m_timing.requestTimeoutMs);
    if (!call->body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml");
    QNetworkReply *reply = m_net.sendCustomRequest(request, call->verb, call->body);
    reply->setParent(handle);
    connect(reply, &QNetworkReply::finished, handle, [this, handle, call, reply] {
        // The handle lives on through retries, so each finished reply is released here instead of
        // piling up below it.
        reply->deleteLater();
        Reply r;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Any HTTP answer counts as a reply, including 404 or 409. This is tested before
        // reply->error(), which Qt also sets for such codes; judging them is left to done.
        if (status.isValid()) {
            r.status = status.toInt();
            r.body = reply->readAll();
            const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
            if (location.isValid() && !location.isEmpty())
                r.location = call->url.resolved(location);
            if (r.status == 503 && call->retryBusy) {
                // The coming pause is counted in: with a limit of 10000 ms, 9000 ms elapsed and a
                // pause of 2000 ms, the request gives up now. The reply then carries both status
                // 503 and an error.
                if (call->since.elapsed() + call->pauseMs <= m_timing.busyLimitMs) {
                    QTimer::singleShot(call->pauseMs, handle,
                                       [this, handle, call] { attempt(handle, call); });
                    call->pauseMs = qMin(call->pauseMs * 2, m_timing.retryMaxMs);
                    return;
                }
                r.error = DeviceError(DeviceError::Code::busy,
                                      "Der Scanner ist zu lange beschäftigt (" + call->what + ").");
            }
        } else if (reply->error() == QNetworkReply::OperationCanceledError) {
            r.error =
                DeviceError(DeviceError::Code::timedOut,
                            "Der Scanner hat nicht rechtzeitig geantwortet (" + call->what + ").");
        } else {
            r.error = DeviceError(DeviceError::Code::failed, "Der Scanner ist nicht erreichbar (" +
                                                                 call->what +
                                                                 "): " + reply->errorString());
        }
        // Deferred, because this lambda is still running on the handle's connection; a caller's
        // pointer to the handle therefore stays set while done runs.
        handle->deleteLater();
        call->done(r);
    });
}

} // namespace imagecapture
