/*
 * Sends one request per object, which owns itself and has no parent. post creates it, start sends
 * or rejects, finish reads the status, and report calls back and schedules the deletion. Both
 * outcomes must end in report, or the object would stay alive.
 */
#include "shell/FeedbackClient.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool FeedbackClient::allowedAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

void FeedbackClient::post(const QUrl &url, const QJsonObject &body, QObject *context, Done done,
                          std::chrono::milliseconds timeout)
{
    auto *client = new FeedbackClient(context, std::move(done));
    client->start(url, body, timeout);
}

FeedbackClient::FeedbackClient(QObject *context, Done done)
    : m_manager(new QNetworkAccessManager(this)), m_context(context), m_done(std::move(done))
{
}

void FeedbackClient::start(const QUrl &url, const QJsonObject &body,
                           std::chrono::milliseconds timeout)
{
    if (!allowedAddress(url)) {
        // Reported on the next turn, as a network failure would be.
        QTimer::singleShot(0, this, [this] { report(std::nullopt); });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Counts time without any transfer, not the total duration.
    request.setTransferTimeout(int(timeout.count()));
    // Never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply =
        m_manager->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // finished is emitted after errors too, so this one connection covers failures.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void FeedbackClient::finish(QNetworkReply *reply)
{
    // Deferred, because the reply is still emitting its signal.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error status such as 404 is reported as that number, not as none.
    report(status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt);
}

void FeedbackClient::report(std::optional<int> status)
{
    // m_context turns null when the context is destroyed; the callback is then skipped, but the
    // client still goes away.
    if (m_context && m_done)
        m_done(status);
    deleteLater();
}
