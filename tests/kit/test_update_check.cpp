/*
 * Checks the part of the updater that asks the service for a newer release, up to the point where
 * one is found, refused or reported as a failure. A test sets the answer of the fixture's server,
 * runs a check on the fixture's manager and then looks at state, offered release, last check time
 * and signals. Automatic checks get their own tests with very short delays, because they notify
 * and fail differently from checks the user starts. Settings are stored outside the fixture and
 * outlive it, so they are cleared before each test. Version comparison and message texts are
 * tested without a server.
 */
#include "kit/UpdateError.h"
#include "kit/UpdateManager.h"
#include "kit/UpdateText.h"
#include "tests/support/TestKeys.h"
#include "tests/support/UpdateFixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace UpdatePackages;
using State = UpdateManager::State;

namespace {

// One text covers several causes: a foreign signature, a missing field, and a validly signed
// manifest whose product, platform, file name or package address is not accepted. A different
// bundle id has its own text.
const QString invalidText =
    "Prüfen nicht möglich: Die Update-Information ist nicht von LeafTarn Update signiert.";

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row. Without it, the switch that
    // loopSleepsWhileSwitchedOff leaves off would still be off in later tests.
    void init() { UpdateFixture::forgetStoredKeys(); }

    void startsFromTheBundle()
    {
        UpdateFixture f;
        UpdateManager &m = f.manager();
        QCOMPARE(m.state(), State::idle());
        QCOMPARE(m.currentVersion(), QString("1.4"));
        QCOMPARE(m.currentBuild(), QString("212"));
        QCOMPARE(m.currentLabel(), QString("1.4 (212)"));
        QVERIFY(!m.available() && !m.lastCheck());
        QVERIFY(m.automaticChecks());

        // A manager built on an empty bundle falls back to version 0, and its label leaves out the
        // build instead of showing empty brackets.
        const UpdateManager bare(f.configuration(), AppBundle(), f.environment());
        QCOMPARE(bare.currentVersion(), QString("0"));
        QCOMPARE(bare.currentLabel(), QString("0"));
    }

    void asksTheServiceForThisRelease()
    {
        UpdateFixture f;
        // 404 is the service's way of saying that nothing is on offer, so the check still counts
        // as successful.
        f.answer(404, {});
        QVERIFY(f.checkNow());
        QCOMPARE(f.server.requests().size(), 1);
        const QUrl request = f.server.requests().first();
        QCOMPARE(request.path(), QString("/api/update/LEAF"));
        // The items are compared as a list, so their order in the query is fixed too.
        QCOMPARE(QUrlQuery(request).queryItems(),
                 (QList<QPair<QString, QString>>{
                     {"platform", "linux"}, {"version", "1.4"}, {"build", "212"}}));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("found");

        // Used only to make manifests; the rows keep finished bytes, and outcomes() serves them
        // from a fixture of its own.
        UpdateFixture f;
        // Signs the manifest as it is at the time of the call. Edits made to m beforehand are
        // therefore covered by a valid signature, and such a row is decided by the manifest's
        // content alone.
        const auto offered = [&f](const UpdateManifest &m) {
            return QJsonDocument(QJsonObject{{"available", true},
                                             {"manifest", testSigner().envelope(
                                                              QJsonDocument(m.toJson()).toJson())}})
                .toJson();
        };
        const UpdateManifest newer = f.manifestFor("pkg");
        // The rows edit this copy one after another, so a change carries over to the following
        // rows until m is set back to newer.
        UpdateManifest m = newer;

        QTest::newRow("available") << 200 << offered(newer) << State::available() << true;
        // The installed release is 1.4 (212); equal version and build are not an update.
        m.version = "1.4", m.build = "212";
        QTest::newRow("same release") << 200 << offered(m) << State::upToDate() << false;
        m.build = "213";
        QTest::newRow("newer build") << 200 << offered(m) << State::available() << true;
        // The version is compared before the build: 1.3.9 is below 1.4, so build 999 does not
        // help.
        m.version = "1.3.9", m.build = "999";
        QTest::newRow("older version") << 200 << offered(m) << State::upToDate() << false;
        m.version = "1.4.0.1", m.build = "1";
        QTest::newRow("longer version") << 200 << offered(m) << State::available() << true;
        // Equal versions leave the decision to the build, and 0 is below 212.
        m.version = "1.4", m.build = "";
        QTest::newRow("empty build counts 0") << 200 << offered(m) << State::upToDate() << false;
        m = newer;
        // The product is matched without regard to case, unlike the platform further down.
        m.product = "leaf";
        QTest::newRow("product in lower case") << 200 << offered(m) << State::available() << true;
        m = newer;
        // A release this system cannot run is treated as no update, not as an error.
        m.minimumSystem = "99";
        QTest::newRow("system too old") << 200 << offered(m) << State::upToDate() << false;
        m.minimumSystem = "12.0";
        QTest::newRow("system new enough") << 200 << offered(m) << State::available() << true;
        m = newer;
        // The bundle id is optional and is compared only when the manifest has one.
        m.bundleId.reset();
        QTest::newRow("no bundle id") << 200 << offered(m) << State::available() << true;

        QTest::newRow("404") << 404 << QByteArray() << State::upToDate() << false;
        QTest::newRow("nothing offered")
            << 200 << QByteArray(R"({"available": false})") << State::upToDate() << false;
        // A null manifest and an absent one both mean that nothing is offered, even though
        // available is true.
        QTest::newRow("offered without manifest")
            << 200 << QByteArray(R"({"available": true, "manifest": null})") << State::upToDate()
            << false;
        QTest::newRow("offered, manifest absent")
            << 200 << QByteArray(R"({"available": true})") << State::upToDate() << false;

        QTest::newRow("503") << 503 << QByteArray("busy")
                             << State::failed("Prüfen nicht möglich: LeafTarn Update antwortet "
                                              "nicht wie erwartet (HTTP 503).")
                             << false;
        // The wrong type is a failure; reading it as false would tell the user that the app is up
        // to date.
        QTest::newRow("not an answer")
            << 200 << QByteArray(R"({"available": "yes"})")
            << State::failed(
                   "Prüfen nicht möglich: Der Wert von „available“ ist kein Wahrheitswert.")
            << false;
        // The same manifest is accepted in the first row, so only the signing key can make this
        // one fail.
        QTest::newRow("signed by another key")
            << 200
            << QJsonDocument(QJsonObject{{"available", true},
                                         {"manifest",
                                          EnvelopeSigner::fromPem(
                                              TestKeys::bytes("test-p256-other-private.pem"))
                                              ->envelope(QJsonDocument(newer.toJson()).toJson())}})
                   .toJson()
            << State::failed(invalidText) << false;
        // The signature is valid here, but a manifest lacking a required field is refused as a
        // whole.
        QJsonObject incomplete = newer.toJson();
        incomplete.remove("notes");
        QTest::newRow("manifest without notes")
            << 200
            << QJsonDocument(QJsonObject{{"available", true},
                                         {"manifest", testSigner().envelope(
                                                          QJsonDocument(incomplete).toJson())}})
                   .toJson()
            << State::failed(invalidText) << false;
        m = newer;
        m.product = "OTHER";
        QTest::newRow("other product") << 200 << offered(m) << State::failed(invalidText) << false;
        m = newer;
        m.platform = "Linux";
        QTest::newRow("platform in capitals")
            << 200 << offered(m) << State::failed(invalidText) << false;
        m = newer;
        // The package is saved in the work folder under this name, so a name with a path in it
        // could lead out of that folder.
        m.fileName = "../LeafTarn-1.5.zip";
        QTest::newRow("file name with a folder")
            << 200 << offered(m) << State::failed(invalidText) << false;
        m = newer;
        m.url = QUrl("http://example.org/LeafTarn-1.5.zip");
        QTest::newRow("package over plain http")
            << 200 << offered(m) << State::failed(invalidText) << false;
        m = newer;
        m.bundleId = "de.example.Other";
        QTest::newRow("other bundle")
            << 200 << offered(m)
            << State::failed("Prüfen nicht möglich: Das Paket gehört zu einer anderen App.")
            << false;
    }

    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(State, state);
        QFETCH(bool, found);
        UpdateFixture f;
        f.answer(status, body);
        QSignalSpy window(&f.manager(), &UpdateManager::windowRequested);
        QVERIFY(f.checkNow());
        QCOMPARE(f.manager().state(), state);
        QCOMPARE(f.manager().available().has_value(), found);
        // Only a check that got a usable answer sets the time, whether or not it found something.
        QCOMPARE(f.manager().lastCheck().has_value(), state.kind != State::Kind::failed);
        // Even a found release opens no window and stores no notified label here, since that
        // belongs to automatic checks.
        QCOMPARE(window.count(), 0);
        QVERIFY(!UserDefaults().contains(UpdateManager::notifiedKey));
    }

    void failureKeepsWhatWasFound()
    {
        UpdateFixture f;
        f.offer(f.manifestFor("pkg"));
        QVERIFY(f.checkNow());
        // auto makes copies, so the comparisons after the failed check are with the earlier
        // values, not with the manager's current ones.
        const auto found = f.manager().available();
        const auto checked = f.manager().lastCheck();
        QVERIFY(found);

        f.answer(500, "down");
        QVERIFY(f.checkNow());
        QCOMPARE(f.manager().state().kind, State::Kind::failed);
        QCOMPARE(f.manager().available(), found);
        QCOMPARE(f.manager().lastCheck(), checked);

        // No service at all: the platform's reason, in German.
        ServiceConfiguration gone = f.configuration();
        // Nothing is expected to listen on port 1 of this machine, so the connection is refused at
        // once and no network is needed.
        gone.server = QUrl("http://127.0.0.1:1/");
        UpdateManager offline(gone, AppBundle(f.installedBundle()), f.environment());
        QSignalSpy finished(&offline, &UpdateManager::checkFinished);
        offline.check(true);
        QVERIFY(finished.wait(20000));
        QCOMPARE(offline.state(),
                 State::failed("Prüfen nicht möglich: Es konnte keine Verbindung zum Server "
                               "hergestellt werden."));
    }

    void oneCheckAtATime()
    {
        UpdateFixture f;
        f.answer(404, {});
        QSignalSpy finished(&f.manager(), &UpdateManager::checkFinished);
        f.manager().check(true);
        // The state changes within the call itself, before any answer, which is what lets the next
        // two calls be turned away.
        QCOMPARE(f.manager().state(), State::checking());
        f.manager().check(true);
        f.manager().check(false);
        QVERIFY(finished.wait(20000));
        // Leaves time for a second check to show itself, in case the calls had been queued instead
        // of dropped.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(f.server.requestCount(UpdateFixture::checkPath), 1);
    }

    // Lets the loop run by itself and shows that a release opens the window once, however often it
    // is found again. The stored label of the last notified release is what tells a known release
    // from a new one.
    void automaticChecksNotifyOncePerRelease()
    {
        UpdateFixture f;
        UpdateEnvironment env = f.environment();
        env.automaticLoop = true;
        env.firstCheckDelay = std::chrono::milliseconds(10);
        env.checkInterval = std::chrono::milliseconds(30);
        UpdateManifest m = f.manifestFor("pkg");
        f.offer(m);
        UpdateManager &manager = f.makeManager(env);
        QSignalSpy window(&manager, &UpdateManager::windowRequested);
        QSignalSpy finished(&manager, &UpdateManager::checkFinished);
        // Checks come every 30 ms, so the count may pass 3 between two looks.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 3, 20000);
        // Three or more checks found 1.5 (3), but only the first of them had no matching stored
        // label.
        QCOMPARE(window.count(), 1);
        QCOMPARE(UserDefaults().stringValue(UpdateManager::notifiedKey), QString("1.5 (3)"));
        QCOMPARE(manager.available()->label(), QString("1.5 (3)"));

        // The same version with another build has another label, 1.5 (4), and so counts as a new
        // release.
        m.build = "4";
        f.offer(m);
        QTRY_COMPARE_WITH_TIMEOUT(window.count(), 2, 20000);
        QCOMPARE(UserDefaults().stringValue(UpdateManager::notifiedKey), QString("1.5 (4)"));

        // A user-initiated check neither reads nor writes the key.
        manager.setAutomaticChecks(false);
        // Switching off may leave a check in flight. It has to end first: it could otherwise find
        // build 5 itself and open a third window, or make the manual check below be dropped.
        QTRY_VERIFY_WITH_TIMEOUT(manager.state() != State::checking(), 20000);
        m.build = "5";
        f.offer(m);
        QVERIFY(f.checkNow());
        QCOMPARE(window.count(), 2);
        QCOMPARE(UserDefaults().stringValue(UpdateManager::notifiedKey), QString("1.5 (4)"));
    }

    void automaticFailureIsSilent()
    {
        UpdateFixture f;
        UpdateEnvironment env = f.environment();
        env.automaticLoop = true;
        env.firstCheckDelay = std::chrono::milliseconds(10);
        f.answer(503, "busy");
        UpdateManager &manager = f.makeManager(env);
        QSignalSpy finished(&manager, &UpdateManager::checkFinished);
        QVERIFY(finished.wait(20000));
        // Had the user started this check, the state would be failed with a message. An automatic
        // one goes back to idle and leaves no check time.
        QCOMPARE(manager.state(), State::idle());
        QVERIFY(!manager.lastCheck());
    }

    void loopSleepsWhileSwitchedOff()
    {
        // Has to be stored before the fixture exists, so that the manager finds the switch off
        // when it starts.
        UserDefaults().setBool(UpdateManager::automaticKey, false);
        UpdateFixture f;
        UpdateEnvironment env = f.environment();
        env.automaticLoop = true;
        env.firstCheckDelay = std::chrono::milliseconds(1);
        env.checkInterval = std::chrono::milliseconds(5);
        f.answer(404, {});
        UpdateManager &manager = f.makeManager(env);
        QVERIFY(!manager.automaticChecks());
        // Many times the 1 ms delay plus the 5 ms interval, so a loop that ignored the switch
        // would have sent requests by now.
        QTest::qWait(100);
        QCOMPARE(f.server.requests().size(), 0);
    }

    void automaticSwitchIsStored()
    {
        {
            UpdateFixture f;
            QSignalSpy changed(&f.manager(), &UpdateManager::automaticChecksChanged);
            f.manager().setAutomaticChecks(false);
            f.manager().setAutomaticChecks(false);
            // The signal comes with each call, even when the value stays the same.
            QCOMPARE(changed.count(), 2);
        }
        UserDefaults defaults;
        QCOMPARE(defaults.stringValue(UpdateManager::automaticKey), QString("false"));
        {
            // The first fixture is gone by now, so the value can only come from the stored
            // settings.
            UpdateFixture f;
            QVERIFY(!f.manager().automaticChecks());
        }
        // A stored text that is no truth value counts as not set, and the default is on.
        defaults.setString(UpdateManager::automaticKey, "vielleicht");
        {
            UpdateFixture f;
            QVERIFY(f.manager().automaticChecks());
        }
    }

    void showWindowOpensThenChecks()
    {
        UpdateFixture f;
        f.answer(404, {});
        QSignalSpy window(&f.manager(), &UpdateManager::windowRequested);
        QSignalSpy finished(&f.manager(), &UpdateManager::checkFinished);
        f.manager().showWindow();
        // The window is asked for within the call, while the check still runs.
        QCOMPARE(window.count(), 1);
        QVERIFY(finished.wait(20000));
        QCOMPARE(f.manager().state(), State::upToDate());
    }

    void comparesVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("1.0 = 1") << "1.0"
                                 << "1" << 0;
        QTest::newRow("1 = 1.0.0") << "1"
                                   << "1.0.0" << 0;
        QTest::newRow("1.10 > 1.9") << "1.10"
                                    << "1.9" << 1;
        // The letter only separates numbers: 2.0b1 becomes 2, 0, 1 and is above 2.0, so a beta
        // ranks higher than its final release.
        QTest::newRow("2.0b1 > 2.0") << "2.0b1"
                                     << "2.0" << 1;
        QTest::newRow("1.3.9 < 1.4") << "1.3.9"
                                     << "1.4" << -1;
        QTest::newRow("empty = 0") << ""
                                   << "0" << 0;
        QTest::newRow("beta 7 > 6") << "beta 7"
                                    << "6" << 1;
    }

    void comparesVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(UpdateManager::compareVersions(a, b), order);
        // Swapping the arguments has to flip the sign exactly, which also limits the results to
        // -1, 0 and 1.
        QCOMPARE(UpdateManager::compareVersions(b, a), -order);
    }

    void splitsVersionComponents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("components");
        QTest::newRow("dotted") << "1.10.2" << QList<qint64>{1, 10, 2};
        QTest::newRow("letters") << "2.0b3" << QList<qint64>{2, 0, 3};
        QTest::newRow("words") << "beta 7" << QList<qint64>{7};
        QTest::newRow("none") << "beta" << QList<qint64>{};
        // The number does not fit into 64 bits. It becomes 0 and keeps its place, so later
        // components would not move up.
        QTest::newRow("too large") << "1.99999999999999999999" << QList<qint64>{1, 0};
        // Characters that Unicode counts as digits but that are not 0 to 9 still form a component,
        // with the value 0. The Arabic three in the next row likewise gives 0, not 3.
        QTest::newRow("superscript") << QString::fromUtf8("1.²") << QList<qint64>{1, 0};
        QTest::newRow("other digits") << QString::fromUtf8("٣.4") << QList<qint64>{0, 4};
    }

    void splitsVersionComponents()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, components);
        QCOMPARE(UpdateManager::versionComponents(text), components);
    }

    void texts()
    {
        QCOMPARE(UpdateText::isAvailable("LeafTarn", "1.5 (3)"),
                 QString("LeafTarn 1.5 (3) ist da"));
        QCOMPARE(UpdateText::isUpToDate("LeafTarn"), QString("LeafTarn ist aktuell"));
        QCOMPARE(UpdateText::installed("1.4 (212)"), QString("Installiert: 1.4 (212)"));
        // Only the prefix and the year are fixed; the rest of the date format is left open.
        QVERIFY(UpdateText::lastChecked(QDateTime(QDate(2026, 12, 19), QTime(14, 30)))
                    .startsWith("Zuletzt geprüft: "));
        QVERIFY(UpdateText::lastChecked(QDateTime(QDate(2026, 12, 19), QTime(14, 30)))
                    .contains("2026"));
        // White space around a tool's output is cut off, so the line break does not reach the
        // message.
        QCOMPARE(UpdateError::tool("libarchive", "  kaputt\n").description(),
                 QString("libarchive: kaputt"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
