/*
 * Runs the scanner request form against a small local HTTP server. A test fills the fields,
 * presses the send button and looks at both ends: the request as the server received it and the
 * state in which the form is left. The server's answer is set beforehand, or held back with
 * silent() and released later, to see the form while a request is under way. Validation,
 * pre-filling from the selected device, the diagnostics text and the remembered address are
 * checked without sending. The model and defaults behind the form have to outlive it.
 */
#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "shell/ProminentButton.h"
#include "shell/ScannerRequestView.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTest>

using Server = LoopbackHttpServer;
using Connection = ScannerRequestView::Connection;
// Needed for the data tables below, which carry server answers, optional devices and connections
// as columns.
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)
Q_DECLARE_METATYPE(std::optional<ScannerDevice>)
Q_DECLARE_METATYPE(ScannerRequestView::Connection)

namespace {
// Expected for a status without a message of its own, such as 300, 404 and 500 in the answers
// table.
const QString refused =
    QStringLiteral("Der Server hat die Anfrage nicht angenommen. Schreib mir gern an ") +
    ScannerRequestView::supportAddress + ".";
// Expected when no usable answer arrives: a refused connection, a time-out or bytes that are not
// HTTP.
const QString noConnection = QStringLiteral("Keine Verbindung zu ") +
                             ScannerRequestView::serviceName + ". Schreib mir gern an " +
                             ScannerRequestView::supportAddress + ".";

// Takes vendor, model and type first, because the tests vary these, while ScannerDevice itself
// starts with backend and name. Four of the five are strings, so two swapped arguments would still
// compile.
ScannerDevice device(const QString &vendor, const QString &model, const QString &type,
                     ScannerBackendKind backend = ScannerBackendKind::sane,
                     const QString &name = "test:0")
{
    return ScannerDevice{backend, name, vendor, model, type};
}

// Only the base address varies between tests; the path of the request is added to it by the form.
ServiceConfiguration service(const QUrl &base)
{
    return ServiceConfiguration(TarnApp::leaf, "leaf", base);
}

// One form over a fixture model and a loopback feedback service.
struct Form {
    // Model and server stand before the view, so the view, which points to the model and defaults,
    // is destroyed first.
    ModelFixture fixture;
    Server server;
    std::unique_ptr<ScannerRequestView> view;

    // Without a base the form talks to its own server. With one, requests go to the given address
    // and the own server stays idle.
    explicit Form(QUrl base = {})
    {
        if (base.isEmpty())
            base = server.baseUrl();
        view = std::make_unique<ScannerRequestView>(&fixture.model(), &fixture.defaults(),
                                                    service(base));
        // Short, so that the row with a silent server ends quickly. whileSending and
        // closingWhileARequestRuns raise it to 20 seconds, so that a held request does not run out
        // under them.
        view->setTimeout(std::chrono::milliseconds(300));
    }
    template <typename T> T *find(const char *name) { return view->findChild<T *>(name); }
    QLineEdit *edit(const char *name) { return find<QLineEdit>(name); }
    ProminentButton *sendButton() { return find<ProminentButton>("send"); }
    void fill(const QString &maker, const QString &model, const QString &email)
    {
        edit("manufacturer")->setText(maker);
        edit("deviceModel")->setText(model);
        edit("email")->setText(email);
    }
    // isHidden() tells whether the widget itself has been hidden, so this works before the form is
    // shown. A hidden parent goes unnoticed.
    bool shown(const char *name) { return !find<QWidget>(name)->isHidden(); }
    // Presses "Senden" and waits until the request is over.
    bool sendAndWait()
    {
        // click() does nothing on a disabled button, and the wait then ends at once with true. The
        // result says that no request is running, not that one was sent or succeeded; tests look
        // at the server, isSent() or error() for that.
        sendButton()->click();
        return QTest::qWaitFor([this] { return !view->isSending(); }, 10000);
    }
};
} // namespace

class TestScannerRequest : public QObject {
    Q_OBJECT
private slots:
    void connectionValues()
    {
        QCOMPARE(ScannerRequestView::rawValue(Connection::usb), QString("USB"));
        QCOMPARE(ScannerRequestView::rawValue(Connection::network), QString("Netzwerk (WLAN/LAN)"));
        QCOMPARE(ScannerRequestView::rawValue(Connection::other), QString("Anderes / weiß nicht"));
        // Each value has to come back from its own text, which is also the text that is sent to
        // the service.
        for (Connection c : {Connection::usb, Connection::network, Connection::other})
            QCOMPARE(ScannerRequestView::connectionFromRaw(ScannerRequestView::rawValue(c)), c);
        // The match is exact: other case or a trailing blank gives no value.
        QCOMPARE(ScannerRequestView::connectionFromRaw("usb"), std::nullopt);
        QCOMPARE(ScannerRequestView::connectionFromRaw("USB "), std::nullopt);

        Form form;
        auto *picker = form.find<QComboBox>("connection");
        // Other tests select index 2 to get the last entry, so a new or moved entry changes what
        // they test.
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), QString("USB"));
        QCOMPARE(picker->itemText(1), QString("Netzwerk (WLAN/LAN)"));
        QCOMPARE(picker->itemText(2), QString("Anderes / weiß nicht"));
    }

    void emailValidity_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        // An address of n characters: a local part of a's and "@abc.de".
        const auto ofLength = [](int n) { return QString(n - 7, 'a') + "@abc.de"; };
        QTest::newRow("plain") << "a@b.de" << true;
        QTest::newRow("blanks and tabs around") << " \ta@b.de \t" << true;
        QTest::newRow("wide and no-break spaces around") << QString("\u00a0a@b.de\u2003") << true;
        QTest::newRow("umlauts") << "jörg@bäcker.de" << true;
        QTest::newRow("dot twice in the domain") << "a@b..de" << true;
        // 193 letters plus the 7 characters of @abc.de make 200, the longest address accepted.
        // Blanks and tabs at the ends go before counting; with them the text has 203 characters.
        QTest::newRow("200 after trimming") << "  " + ofLength(200) + "\t" << true;
        QTest::newRow("201") << ofLength(201) << false;
        QTest::newRow("201 with blanks around") << " " + ofLength(201) + " " << false;
        // The emoji takes two UTF-16 units, so QString::size() gives 201 here. The rule counts
        // characters, finds 200 and accepts the address.
        QTest::newRow("200 with a character of two code units") << "😀" + ofLength(199) << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
        // The domain needs a full stop with something on both sides: a@bde has none, a@bde. has
        // nothing after it and a@.de nothing before it. Two in a row pass, as a@b..de above shows.
        QTest::newRow("no full stop after the at sign") << "a@bde" << false;
        QTest::newRow("full stop only before the at sign") << "a.b@de" << false;
        QTest::newRow("full stop last") << "a@bde." << false;
        QTest::newRow("full stop first after the at sign") << "a@.de" << false;
        QTest::newRow("two at signs") << "a@b@c.de" << false;
        QTest::newRow("at signs side by side") << "a@@b.de" << false;
        QTest::newRow("nothing before the at sign") << "@b.de" << false;
        QTest::newRow("blank inside") << "a b@c.de" << false;
        QTest::newRow("no-break space inside") << QString("a\u00a0b@c.de") << false;
        // Trimming covers blanks, tabs and wider Unicode spaces but not line breaks, so the
        // newline stays part of the address and makes it invalid.
        QTest::newRow("line break at the end stays") << "a@b.de\n" << false;
    }
    void emailValidity()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(ScannerRequestView::isValidEmail(email), valid);
        // The same through the form: the button follows the test.
        Form form;
        // Maker and model are filled in, which leaves the address as the one thing that can
        // disable the button.
        form.fill("Brother", "ADS-1700W", email);
        QCOMPARE(form.view->isValid(), valid);
        QCOMPARE(form.sendButton()->isEnabled(), valid);
    }

    void sendRule_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "Brother"
                              << "ADS-1700W" << true;
        // Maker and model are trimmed before the test: text with blanks around it passes, while
        // blanks alone count as empty in the rows below.
        QTest::newRow("blanks around") << " Brother\t"
                                       << "\tADS " << true;
        QTest::newRow("no maker") << ""
                                  << "ADS-1700W" << false;
        QTest::newRow("maker of blanks") << " \t "
                                         << "ADS-1700W" << false;
        QTest::newRow("model of blanks") << "Brother"
                                         << "  " << false;
        QTest::newRow("no model") << "Brother"
                                  << "" << false;
    }
    void sendRule()
    {
        QFETCH(QString, maker);
        QFETCH(QString, model);
        QFETCH(bool, enabled);
        Form form;
        // The address is valid in each row, so the result depends on maker and model.
        form.fill(maker, model, "a@b.de");
        QCOMPARE(form.view->canSend(), enabled);
        QCOMPARE(form.sendButton()->isEnabled(), enabled);
        // Message and connection play no part.
        form.find<QPlainTextEdit>("message")->setPlainText("x");
        form.find<QComboBox>("connection")->setCurrentIndex(2);
        QCOMPARE(form.sendButton()->isEnabled(), enabled);
    }

    void emailIsRememberedAsTyped()
    {
        Form form;
        QVERIFY(form.edit("email")->text().isEmpty());
        form.edit("email")->setFocus();
        // Typed key by key. The defaults have to hold the text with its leading blank, although
        // the form ignores that blank when it tests the address and removes it on sending.
        QTest::keyClicks(form.edit("email"), " a@b.de");
        QCOMPARE(form.fixture.defaults().stringValue(ScannerRequestView::emailKey),
                 QString(" a@b.de"));
        // Destroyed before the new form is built, so the address can reach that one through the
        // defaults alone.
        form.view.reset();
        form.view = std::make_unique<ScannerRequestView>(
            &form.fixture.model(), &form.fixture.defaults(), service(form.server.baseUrl()));
        QCOMPARE(form.edit("email")->text(), QString(" a@b.de"));
        QVERIFY(form.edit("manufacturer")->text().isEmpty());
    }

    void prefill_data()
    {
        QTest::addColumn<std::optional<ScannerDevice>>("selected");
        QTest::addColumn<QString>("typedMaker");
        QTest::addColumn<QString>("typedModel");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("model");
        QTest::addColumn<Connection>("connection");
        const auto net = device("Brother", "ADS-1700W", "Netzwerk");
        QTest::newRow("no device") << std::optional<ScannerDevice>() << ""
                                   << ""
                                   << ""
                                   << "" << Connection::usb;
        QTest::newRow("network device") << std::optional(net) << ""
                                        << ""
                                        << "Brother"
                                        << "ADS-1700W" << Connection::network;
        // The device type is compared exactly with Netzwerk. Other case or other text gives USB,
        // which is also the choice of an untouched form.
        QTest::newRow("type in other case is USB")
            << std::optional(device("Brother", "ADS", "netzwerk")) << ""
            << ""
            << "Brother"
            << "ADS" << Connection::usb;
        QTest::newRow("other type is USB")
            << std::optional(device("Noname", "frontend-tester", "virtual device")) << ""
            << ""
            << "Noname"
            << "frontend-tester" << Connection::usb;
        // An empty vendor does not stop pre-filling. The maker stays empty, and the form cannot be
        // sent until the user types one.
        QTest::newRow("empty vendor taken as it is")
            << std::optional(device("", "ScanSnap", "Netzwerk")) << ""
            << ""
            << ""
            << "ScanSnap" << Connection::network;
        // Text in one of the two fields is enough to stop pre-filling altogether. The other field
        // and the connection stay as they were, so a typed maker is not mixed with the model of a
        // different device.
        QTest::newRow("maker typed: untouched") << std::optional(net) << "Epson"
                                                << ""
                                                << "Epson"
                                                << "" << Connection::usb;
        QTest::newRow("model typed: untouched") << std::optional(net) << ""
                                                << "DS-310"
                                                << ""
                                                << "DS-310" << Connection::usb;
        // Empty is taken literally here, unlike for the send button, which trims first: a single
        // blank already stops pre-filling.
        QTest::newRow("a blank counts as typed") << std::optional(net) << " "
                                                 << ""
                                                 << " "
                                                 << "" << Connection::usb;
    }
    void prefill()
    {
        QFETCH(std::optional<ScannerDevice>, selected);
        QFETCH(QString, typedMaker);
        QFETCH(QString, typedModel);
        QFETCH(QString, maker);
        QFETCH(QString, model);
        QFETCH(Connection, connection);
        Form form;
        form.fixture.model().setSelectedDevice(selected);
        // Set before show(), because pre-filling happens there and looks at what the fields hold
        // by then.
        form.edit("manufacturer")->setText(typedMaker);
        form.edit("deviceModel")->setText(typedModel);
        form.view->show(); // showing the form pre-fills
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        QCOMPARE(form.view->manufacturer(), maker);
        QCOMPARE(form.view->deviceModel(), model);
        QCOMPARE(form.view->connection(), connection);
        QCOMPARE(form.find<QComboBox>("connection")->currentText(),
                 ScannerRequestView::rawValue(connection));
    }

    // The message field grows with its text from three to six lines.
    void messageGrows()
    {
        Form form;
        form.view->show();
        auto *message = form.find<QPlainTextEdit>("message");
        // The empty field already has room for three lines, so the fourth line is the first that
        // makes it grow.
        const int three = message->height();
        const int sheet = form.view->height();
        message->setPlainText("eins\nzwei\ndrei\nvier");
        const int four = message->height();
        QVERIFY(four > three);
        // The sheet has to grow by the same amount as the field. It does so once its layout has
        // run, hence the wait.
        QTRY_COMPARE(form.view->height() - sheet, four - three);
        message->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9");
        const int most = message->height();
        // Nine lines are set, but the field stops at six. That is three line heights above the
        // start, and four - three is the height of one line.
        QCOMPARE(most - three, 3 * (four - three));
        message->setPlainText("");
        QCOMPARE(message->height(), three);
    }

    void diagnostics()
    {
        Form form;
        const QString first = "LeafTarn ?, " + QSysInfo::prettyProductName();
        QCOMPARE(form.view->diagnosticsText(), first + "\nKeine Geräte gefunden");

        form.fixture.model().setDevices({
            device("Noname", "frontend-tester", "virtual device"),
            device("BROTHER", "Brother ADS-1700W", "Netzwerk", ScannerBackendKind::imageCapture,
                   "uuid-1"),
            device("", "ScanSnap", "USB", ScannerBackendKind::sane, "fujitsu:1"),
        });
        // One line per device: backend, title, name in brackets, type. The vendor is left out
        // where the model already begins with it, whatever the case: BROTHER and Brother ADS-1700W
        // give Brother ADS-1700W. An empty vendor leaves no blank in front of ScanSnap.
        const QString expected = first + "\n" +
                                 "sane: Noname frontend-tester [test:0] virtual device\n"
                                 "imageCapture: Brother ADS-1700W [uuid-1] Netzwerk\n"
                                 "sane: ScanSnap [fujitsu:1] USB";
        QCOMPARE(form.view->diagnosticsText(), expected);
        // The preview follows the model and the switch at once.
        QCOMPARE(form.find<QLabel>("diagnostics")->text(), expected);
        QVERIFY(form.shown("diagnostics"));
        form.find<QCheckBox>("includeDiagnostics")->click();
        QVERIFY(!form.shown("diagnostics"));
        form.find<QCheckBox>("includeDiagnostics")->click();
        QVERIFY(form.shown("diagnostics"));
    }

    void diagnosticsPreviewKeepsToSixLines()
    {
        Form form;
        QList<ScannerDevice> many;
        for (int i = 0; i < 8; ++i)
            many << device("V", QString("M%1").arg(i), "USB", ScannerBackendKind::sane,
                           QString("n:%1").arg(i));
        form.fixture.model().setDevices(many);
        const QStringList shown = form.find<QLabel>("diagnostics")->text().split('\n');
        // Eight devices and the head line make nine lines. The preview is cut to six, the last
        // ending in an ellipsis, while diagnosticsText() keeps all nine.
        QCOMPARE(shown.size(), 6);
        QVERIFY(shown.last().endsWith("…"));
        QCOMPARE(form.view->diagnosticsText().split('\n').size(), 9);
    }

    void sendsTheNineMembers_data()
    {
        QTest::addColumn<bool>("withDiagnostics");
        QTest::newRow("with diagnostics") << true;
        QTest::newRow("without diagnostics") << false;
    }
    void sendsTheNineMembers()
    {
        QFETCH(bool, withDiagnostics);
        Form form;
        form.fixture.model().setDevices({device("Noname", "frontend-tester", "virtual device")});
        // Blanks and tabs around maker, model and address must be gone in the request. The message
        // below has blanks at its ends too, but has to arrive unchanged, line break included.
        form.fill(" Brother\t", "\tADS-1700W ", "\t a@b.de  ");
        form.find<QComboBox>("connection")->setCurrentIndex(2);
        form.find<QPlainTextEdit>("message")->setPlainText("  geht nicht\nseit gestern  ");
        if (!withDiagnostics)
            form.find<QCheckBox>("includeDiagnostics")->click();
        form.server.respondWith(Server::Response::http(200));
        QVERIFY(form.sendAndWait());

        QCOMPARE(form.server.requests().size(), 1);
        const auto request = form.server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/feedback"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QJsonParseError parseError;
        const QJsonObject body = QJsonDocument::fromJson(request.body, &parseError).object();
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        // With the switch off the member is still sent, holding an empty string, so the request
        // has the same nine members either way.
        const QString diagnostics = withDiagnostics
                                        ? "LeafTarn ?, " + QSysInfo::prettyProductName() +
                                              "\nsane: Noname frontend-tester [test:0] virtual "
                                              "device"
                                        : QString();
        const QJsonObject expected{
            {"app", "LEAF"},
            {"kind", "scanner"},
            {"email", "a@b.de"},
            {"manufacturer", "Brother"},
            {"model", "ADS-1700W"},
            {"connection", "Anderes / weiß nicht"},
            {"message", "  geht nicht\nseit gestern  "},
            {"diagnostics", diagnostics},
            {"appVersion", "?"},
        };
        // Compares whole objects, so an additional member fails as well as a missing one. The
        // order of members plays no part in a QJsonObject.
        QCOMPARE(body, expected);
        for (const QJsonValue &v : body)
            QVERIFY(v.isString());
        QVERIFY(!request.body.contains('\n') || request.body.contains("\\n"));
    }

    void addressBelowTheBase_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("path");
        // The path of the base is kept, and a slash is put in where it lacks one. Plain URL
        // resolution would drop dienste from a base without a closing slash and give
        // /api/feedback.
        QTest::newRow("base with slash") << "dienste/" << QByteArray("/dienste/api/feedback");
        QTest::newRow("base without slash") << "dienste" << QByteArray("/dienste/api/feedback");
        QTest::newRow("bare host") << "" << QByteArray("/api/feedback");
    }
    void addressBelowTheBase()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, path);
        // Stands outside the form, because its address is needed for the base before the form
        // exists. The requests are therefore counted here and not on form.server.
        Server server;
        Form form(QUrl(server.baseUrl().toString() + suffix));
        form.fill("Brother", "ADS", "a@b.de");
        QVERIFY(form.sendAndWait());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().path, path);
    }

    void answers_data()
    {
        QTest::addColumn<Server::Response>("response");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        // The range 200 to 299 counts as sent: 299 is its upper end and 300 the first status
        // refused.
        QTest::newRow("200") << Server::Response::http(200) << true << QString();
        QTest::newRow("201") << Server::Response::http(201) << true << QString();
        QTest::newRow("299") << Server::Response::http(299) << true << QString();
        QTest::newRow("300") << Server::Response::http(300) << false << refused;
        // 400 and 429 have messages that tell the user what to do, correct the entries or wait.
        // The other failing statuses in the table share the general text.
        QTest::newRow("400") << Server::Response::http(400) << false
                             << "Bitte prüf die E-Mail-Adresse und die Angaben zum Gerät.";
        QTest::newRow("404") << Server::Response::http(404) << false << refused;
        QTest::newRow("429") << Server::Response::http(429) << false
                             << "Zu viele Anfragen – bitte versuch es in ein paar Minuten noch "
                                "einmal.";
        QTest::newRow("500") << Server::Response::http(500) << false << refused;
        // Bytes that are not an HTTP answer are reported like a missing connection, and so is a
        // server that stays silent for longer than the form's 300 milliseconds.
        QTest::newRow("garbage") << Server::Response::raw("garbage\r\n\r\n") << false
                                 << noConnection;
        QTest::newRow("silent past the time-out")
            << Server::Response::silent() << false << noConnection;
    }
    void answers()
    {
        QFETCH(Server::Response, response);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        Form form;
        form.server.respondWith(response);
        form.fill("Brother ", "ADS-1700W", "a@b.de ");
        form.view->show();
        QVERIFY(form.sendAndWait());
        QCOMPARE(form.view->isSent(), sent);
        // An empty text in the table stands for no error at all and is turned into nullopt, so a
        // form holding an empty message would fail.
        QCOMPARE(form.view->error(), error.isEmpty() ? std::nullopt : std::optional(error));
        QVERIFY(!form.sendButton()->isBusy());
        QCOMPARE(form.shown("thankYou"), sent);
        QCOMPARE(form.shown("form"), !sent);
        if (sent) {
            QCOMPARE(form.find<QLabel>("thanks")->text(),
                     QString("Deine Anfrage zum Brother  ADS-1700W ist bei mir angekommen. Ich "
                             "antworte an a@b.de ."));
        } else {
            QCOMPARE(form.find<QLabel>("errorText")->text(), error);
            QVERIFY(form.shown("error"));
            // The fields stay as they were, ready for another try.
            QCOMPARE(form.view->manufacturer(), QString("Brother "));
            QVERIFY(form.sendButton()->isEnabled());
        }
    }

    void refusedConnection()
    {
        QUrl gone;
        {
            // The server lives just for this block. Destroying it frees the port, so the address
            // is well formed but nobody listens there.
            Server server;
            gone = server.baseUrl();
        }
        Form form(gone);
        form.fill("Brother", "ADS", "a@b.de");
        QVERIFY(form.sendAndWait());
        QCOMPARE(form.view->error(), noConnection);
        QVERIFY(!form.view->isSent());
    }

    void whileSending()
    {
        Form form;
        form.server.respondWith(Server::Response::silent());
        form.view->setTimeout(std::chrono::seconds(20));
        form.fill("Brother", "ADS", "a@b.de");
        form.view->show();
        form.server.respondWith(Server::Response::http(500));
        QVERIFY(form.sendAndWait());
        // The first request fails on purpose, so that there is a message for the next request to
        // clear.
        QVERIFY(form.view->error().has_value());

        // The next request drops the old message and shows its progress.
        form.server.respondWith(Server::Response::silent());
        form.sendButton()->click();
        QVERIFY(form.view->isSending());
        // The old message goes when the new request starts, not when its answer comes: the server
        // is still holding that answer.
        QCOMPARE(form.view->error(), std::nullopt);
        QVERIFY(!form.shown("error"));
        QVERIFY(form.sendButton()->isBusy());
        QVERIFY(!form.sendButton()->isEnabled());
        QVERIFY(form.find<QPushButton>("cancel")->isEnabled());
        QVERIFY(form.edit("manufacturer")->isEnabled());
        // Waits until the request has reached the server, so that a second one could only raise
        // the count checked below.
        QTRY_COMPARE(form.server.heldCount(), 1);
        // A second press (or Return) starts nothing while one is under way.
        form.view->send();
        QTest::keyClick(form.view.get(), Qt::Key_Return);
        QTest::qWait(50);
        // The failed request and the held one. A start by send() or Return would have made it
        // three.
        QCOMPARE(form.server.requests().size(), 2);

        // 204 brings no body. The status alone is enough for the form to count the request as
        // sent.
        form.server.answerHeld(Server::Response::http(204));
        QTRY_VERIFY(form.view->isSent());
        QVERIFY(!form.view->isSending());
    }

    // Closing the sheet does not stop the request; its outcome goes nowhere.
    void closingWhileARequestRuns_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and destroyed") << true;
    }
    void closingWhileARequestRuns()
    {
        QFETCH(bool, destroy);
        Form form;
        form.view->setTimeout(std::chrono::seconds(20));
        form.server.respondWith(Server::Response::silent());
        form.fill("Brother", "ADS", "a@b.de");
        form.view->show();
        form.sendButton()->click();
        // The request has to be with the server before the form closes, or the test would not
        // cover an answer that arrives afterwards.
        QTRY_COMPARE(form.server.heldCount(), 1);
        form.view->reject();
        QVERIFY(!form.view->isVisible());
        if (destroy)
            form.view.reset();
        // Answers after the form was closed or, in the second row, destroyed. Handling the answer
        // must then neither bring the form back nor touch the deleted object.
        form.server.answerHeld(Server::Response::http(200));
        QTRY_COMPARE(form.server.heldCount(), 0);
        // heldCount() drops on the server's side. The extra wait lets the answer reach the client
        // as well, so that a wrong reaction would happen inside the test.
        QTest::qWait(50);
        QCOMPARE(form.server.requests().size(), 1);
        if (!destroy)
            QVERIFY(!form.view->isVisible());
    }

    void keys()
    {
        Form form;
        form.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        // Return sends nothing while "Senden" is disabled.
        form.fill("Brother", "", "a@b.de");
        form.edit("manufacturer")->setFocus();
        QTest::keyClick(form.edit("manufacturer"), Qt::Key_Return);
        // There is no event to wait for when nothing should happen, so the event loop runs for a
        // moment before the server is checked.
        QTest::qWait(50);
        QVERIFY(form.server.requests().isEmpty());
        QVERIFY(form.view->isVisible());
        // With everything in place, Return in a field sends.
        form.edit("deviceModel")->setText("ADS");
        QTest::keyClick(form.edit("manufacturer"), Qt::Key_Return);
        // No answer was set in this test, so the server's initial one has to be a success for this
        // to pass.
        QTRY_VERIFY(form.view->isSent());
        QVERIFY(form.view->isVisible());
        // On the thank-you view Return closes.
        QTest::keyClick(form.view.get(), Qt::Key_Return);
        QTRY_VERIFY(!form.view->isVisible());
        // Return on the thank-you view has to end the dialog as accepted, not merely hide it.
        QCOMPARE(form.view->result(), int(QDialog::Accepted));

        // Uses a new form, because the first one has already been sent and closed.
        Form other;
        other.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(other.view.get()));
        QTest::keyClick(other.view.get(), Qt::Key_Escape);
        QVERIFY(!other.view->isVisible());
    }

    void screenshots()
    {
        Form form;
        form.fixture.model().setDevices({device("Noname", "frontend-tester", "virtual device"),
                                         device("Brother", "ADS-1700W", "Netzwerk",
                                                ScannerBackendKind::imageCapture, "uuid-1")});
        // The device's vendor, model and network type fill the form when it is shown. Together
        // with the address below they make it ready to send.
        form.fixture.model().setSelectedDevice(form.fixture.model().devices().at(1));
        form.edit("email")->setText("jana@example.org");
        form.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.view.get()));
        QCOMPARE(form.view->width(), 480);
        QVERIFY(saveScreenshot(form.view.get(), "scanner-request"));

        form.server.respondWith(Server::Response::silent());
        form.sendButton()->click();
        QTRY_COMPARE(form.server.heldCount(), 1);
        QTest::qWait(200); // let the indicator turn a little
        QVERIFY(saveScreenshot(form.view.get(), "scanner-request-sending"));
        // Ends the held request as a failure, which keeps the fields and lets the same form send
        // again for the next two pictures.
        form.server.answerHeld(Server::Response::http(503));
        QTRY_VERIFY(!form.view->isSending());

        form.server.respondWith(Server::Response::http(500));
        QVERIFY(form.sendAndWait());
        QVERIFY(saveScreenshot(form.view.get(), "scanner-request-error"));

        form.server.respondWith(Server::Response::http(200));
        QVERIFY(form.sendAndWait());
        // The thank-you view is much shorter than the form it replaces, and the window has to
        // shrink with it instead of keeping its old height.
        QVERIFY(form.view->height() < 300);
        QVERIFY(saveScreenshot(form.view.get(), "scanner-request-thanks"));
    }
};

QTEST_MAIN(TestScannerRequest)
#include "test_scanner_request.moc"
