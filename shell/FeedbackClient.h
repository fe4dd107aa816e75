#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Posts one JSON object to the maker's feedback service and reports how it went. Only https
// is used, except plain http to a loopback address; certificate errors are never ignored.
// The client lives until its answer is in, also when the one who started it is gone.
class FeedbackClient : public QObject {
    Q_OBJECT
public:
    // The HTTP status of the answer; none when no HTTP answer came (no connection, refused,
    // time-out, something else than HTTP, or an address that may not be used).
    using Done = std::function<void(std::optional<int> status)>;

    static constexpr std::chrono::milliseconds defaultTimeout{20000};

    // Whether the address may carry a request: https, or http to 127.0.0.0/8 or ::1.
    static bool allowedAddress(const QUrl &url);

    // Sends body to url. done runs once on the calling thread, and only while context lives.
    static void post(const QUrl &url, const QJsonObject &body, QObject *context, Done done,
                     std::chrono::milliseconds timeout = defaultTimeout);

private:
    FeedbackClient(QObject *context, Done done);
    void start(const QUrl &url, const QJsonObject &body, std::chrono::milliseconds timeout);
    void finish(QNetworkReply *reply);
    void report(std::optional<int> status);

    QNetworkAccessManager *m_manager;
    QPointer<QObject> m_context;
    Done m_done;
};
