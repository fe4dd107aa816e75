/*
 * Sends feedback to a local HTTP or HTTPS server and checks which addresses are contacted, what is
 * sent and what the caller is told. postAndWait() turns the client's callback into a result the
 * tests can compare: a status when an HTTP answer came, an empty one for a refused address, a
 * failed connection or a time-out. The server's list of requests shows separately whether anything
 * was sent at all.
 */
#include "shell/FeedbackClient.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using Server = LoopbackHttpServer;
// Lets a Response travel in a QVariant, which the column in noHttpAnswer_data() and QFETCH rely
// on.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {
// The two fields tell two cases apart: called with an empty status means the client reported no
// answer, while called still false means the callback never ran.
struct Wait {
    bool called = false;
    std::optional<int> status;
};

// Posts and waits for the answer; the wait is bounded so that a lost answer fails the test.
Wait postAndWait(const QUrl &url, const QJsonObject &body,
                 std::chrono::milliseconds timeout = FeedbackClient::defaultTimeout)
{
    Wait w;
    // Declared after w and therefore destroyed before it. If the wait runs out, a late answer
    // finds its context gone and cannot write into w.
    QObject context;
    FeedbackClient::post(
        url, body, &context,
        [&](std::optional<int> status) {
            w.called = true;
            w.status = status;
        },
        timeout);
    if (!QTest::qWaitFor([&] { return w.called; }, 15000))
        qWarning("no answer in time");
    return w;
}
} // namespace

class TestFeedbackClient : public QObject {
    Q_OBJECT
private slots:
    void allowedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://dienste.example/api/feedback" << true;
        QTest::newRow("HTTPS upper case") << "HTTPS://dienste.example/" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:4711/api/feedback" << true;
        // The whole 127.x.x.x range counts as loopback, not just 127.0.0.1.
        QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3/" << true;
        QTest::newRow("http to ::1") << "http://[::1]:80/" << true;
        QTest::newRow("http by host name") << "http://dienste.example/" << false;
        // Over plain http only a literal loopback address passes. A name is refused even when it
        // leads to this machine, as refusesPlainHttpByName() checks against a running server.
        QTest::newRow("http to localhost by name") << "http://localhost/" << false;
        QTest::newRow("http to a LAN address") << "http://192.168.1.2/" << false;
        QTest::newRow("ftp to loopback") << "ftp://127.0.0.1/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // Three slashes leave the host empty, so https alone is not enough.
        QTest::newRow("no host") << "https:///api/feedback" << false;
        QTest::newRow("empty") << "" << false;
    }
    void allowedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(FeedbackClient::allowedAddress(QUrl(url)), allowed);
    }

    void postsCompactJson()
    {
        Server server;
        server.respondWith(Server::Response::http(201, "ignored"));
        // The blanks at both ends and the line break must arrive unchanged; the client may not
        // trim or reflow the message.
        const QJsonObject body{{"app", "LEAF"}, {"message", "  zwei\nZeilen  "}};
        const Wait w = postAndWait(QUrl(server.baseUrl().toString() + "api/feedback"), body);
        QVERIFY(w.called);
        QCOMPARE(w.status, 201);
        QCOMPARE(server.requests().size(), 1);
        const auto request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/feedback"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.body, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // A plain-http address that is not a loopback address is never contacted, even when the
    // name leads to a listening server.
    void refusesPlainHttpByName()
    {
        Server server;
        const Wait w = postAndWait(
            QUrl(QString("http://localhost:%1/api/feedback").arg(server.port())), {{"a", "b"}});
        QVERIFY(w.called);
        QCOMPARE(w.status, std::nullopt);
        // The callback may come before a stray connection would reach the server, so the server
        // gets a moment before its list is checked.
        QTest::qWait(50);
        QVERIFY(server.requests().isEmpty());
    }

    // A certificate the system does not trust ends the request before anything is sent.
    void untrustedCertificate()
    {
        const QSslConfiguration tls = Server::selfSignedTls();
        QVERIFY(!tls.isNull() && !tls.localCertificate().isNull());
        Server server(tls);
        QCOMPARE(server.baseUrl().scheme(), QString("https"));
        {
            // Control: a client that trusts this certificate gets through.
            QNetworkAccessManager manager;
            QNetworkRequest request(server.baseUrl());
            QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
            trusting.addCaCertificate(tls.localCertificate());
            request.setSslConfiguration(trusting);
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray("{}")));
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QCOMPARE(server.requests().size(), 1);
        }
        const Wait w = postAndWait(server.baseUrl(), {{"a", "b"}});
        QVERIFY(w.called);
        QCOMPARE(w.status, std::nullopt);
        // The one request is still the control's, so the refused client has sent nothing that the
        // server could read.
        QCOMPARE(server.requests().size(), 1);
    }

    // Whatever arrives that is not an HTTP answer counts as no answer.
    void noHttpAnswer_data()
    {
        QTest::addColumn<Server::Response>("response");
        QTest::newRow("garbage") << Server::Response::raw("garbage\r\n\r\n");
        // The status is not a number, so there is no code to report, although the rest has the
        // form of an HTTP answer.
        QTest::newRow("broken status line")
            << Server::Response::raw("HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n");
        QTest::newRow("closed at once") << Server::Response::close();
        // The server keeps the connection open without answering, so only the client's own
        // time-out of 200 ms ends this row.
        QTest::newRow("silent past the time-out") << Server::Response::silent();
    }
    void noHttpAnswer()
    {
        QFETCH(Server::Response, response);
        Server server;
        server.respondWith(response);
        const Wait w = postAndWait(server.baseUrl(), {{"a", "b"}}, std::chrono::milliseconds(200));
        QVERIFY(w.called);
        QCOMPARE(w.status, std::nullopt);
        // The network layer itself sends again when a connection closes without an answer.
        QVERIFY(!server.requests().isEmpty());
    }

    void refusedConnection()
    {
        QUrl url;
        {
            // Leaving the scope destroys the server. The address stays valid, but its port is no
            // longer being listened on, so the connection is refused.
            Server gone;
            url = gone.baseUrl();
        }
        const Wait w = postAndWait(url, {{"a", "b"}});
        QVERIFY(w.called);
        QCOMPARE(w.status, std::nullopt);
    }

    // When the one who asked is gone, the request still completes and nothing is called.
    void contextGoneBeforeTheAnswer()
    {
        Server server;
        server.respondWith(Server::Response::silent());
        bool called = false;
        // Created on the heap so that it can be deleted while the request is still under way.
        auto *context = new QObject;
        FeedbackClient::post(server.baseUrl(), {{"a", "b"}}, context,
                             [&](std::optional<int>) { called = true; });
        // Deleting the context before the server holds the request would test a request that might
        // not have been sent yet.
        QTRY_COMPARE(server.heldCount(), 1);
        delete context;
        server.answerHeld(Server::Response::http(200));
        QTRY_COMPARE(server.heldCount(), 0);
        // Gives a wrong callback time to arrive before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestFeedbackClient)
#include "test_feedback_client.moc"
