/*
 * Checks how ScannerHub merges the device lists of its drivers, removes a scanner that shows up
 * through both backends, and routes open calls to the driver in charge. Fake drivers supply
 * devices or errors and record the calls made to them, so order and omissions can be verified.
 * Which entry of a pair survives depends on the scanner profiles, which initTestCase writes to
 * disk before the first test.
 */
#include "engine/ScannerError.h"
#include "engine/ScannerHub.h"
#include "tests/support/FakeScannerDriver.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

// The part of name before the colon selects the profile rule, as in withmodel:1. The vendor is
// fixed here, while system devices carry it, if at all, inside the model.
ScannerDevice saneDevice(const QString &name, const QString &model)
{
    return {ScannerBackendKind::sane, name, "Acme", model, "sheetfed scanner"};
}
ScannerDevice systemDevice(const QString &name, const QString &model)
{
    return {ScannerBackendKind::imageCapture, name, "", model, "scanner"};
}
QStringList ids(const QList<ScannerDevice> &devices)
{
    QStringList out;
    for (const auto &d : devices)
        out << d.id();
    return out;
}

} // namespace

class TestScannerHub : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // "withmodel" has a model rule, "backendonly" only a backend rule.
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + "/LeafTarn";
        QVERIFY(QDir().mkpath(dir));
        // The file is flushed and closed when f goes out of scope, so the rules are on disk before
        // a test looks them up. An existing file is overwritten.
        QFile f(dir + "/ScannerProfiles.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"profiles":[
            {"id":"m","match":{"backend":"withmodel","model":"SX-500"}},
            {"id":"e","match":{"backend":"emptymodel","model":""}},
            {"id":"b","match":{"backend":"backendonly"}}]})");
    }

    void listingErrors()
    {
        auto sane = std::make_shared<FakeScannerDriver>(ScannerBackendKind::sane);
        auto system = std::make_shared<FakeScannerDriver>(ScannerBackendKind::imageCapture);
        ScannerHub hub({sane, system});

        sane->setListError("sane_get_devices: Error during device I/O");
        system->setDevices({systemDevice("U1", "Office 100")});
        // One failing driver does not spoil the listing; its error is dropped as long as the other
        // driver answers, even with an empty list as in the next step.
        QCOMPARE(ids(hub.listDevices()), QStringList{"imageCapture|U1"});

        system->setDevices({});
        QVERIFY(hub.listDevices().isEmpty());

        system->setListError("Dienst fehlt");
        try {
            hub.listDevices();
            QFAIL("no error thrown");
        } catch (const EngineError &e) {
            // With no driver answering, the error of the first one is thrown, not the last.
            QCOMPARE(e.description(), QString("sane_get_devices: Error during device I/O"));
        }
        QCOMPARE(sane->calls(), (QStringList{"listDevices", "listDevices", "listDevices"}));
        QCOMPARE(system->calls().size(), 3);
    }

    void removesDuplicates_data()
    {
        QTest::addColumn<QList<ScannerDevice>>("devices");
        QTest::addColumn<QStringList>("expected");
        // Devices of different backends pair when one model name contains the other: "Acme SX-500"
        // contains "SX-500". A profile with a model rule lets the SANE entry win, so U1 goes and
        // the order of the rest is unchanged.
        QTest::newRow("model rule: SANE wins, keeps its place")
            << QList<ScannerDevice>{systemDevice("U0", "Other 1"),
                                    saneDevice("withmodel:1", "SX-500"),
                                    systemDevice("U1", "Acme SX-500")}
            << QStringList{"imageCapture|U0", "sane|withmodel:1"};
        // Here the SANE name is the longer one and the case differs. The profile's SX-500 also has
        // to match within "Acme SX-500 II".
        QTest::newRow("reverse containment pairs too")
            << QList<ScannerDevice>{saneDevice("withmodel:1", "Acme SX-500 II"),
                                    systemDevice("U1", "sx-500")}
            << QStringList{"sane|withmodel:1"};
        QTest::newRow("no profile: system service wins")
            << QList<ScannerDevice>{saneDevice("plain:1", "SX-500"),
                                    systemDevice("U1", "Acme SX-500")}
            << QStringList{"imageCapture|U1"};
        // A rule that names only the backend does not favour SANE; a model key has to be present.
        QTest::newRow("backend-only profile: system service wins")
            << QList<ScannerDevice>{saneDevice("backendonly:1", "SX-500"),
                                    systemDevice("U1", "SX-500")}
            << QStringList{"imageCapture|U1"};
        QTest::newRow("empty model rule counts as a model rule")
            << QList<ScannerDevice>{saneDevice("emptymodel:1", "SX-500"),
                                    systemDevice("U1", "SX-500")}
            << QStringList{"sane|emptymodel:1"};
        QTest::newRow("same backend never pairs")
            << QList<ScannerDevice>{saneDevice("plain:1", "SX-500"),
                                    saneDevice("plain:2", "SX-500")}
            << QStringList{"sane|plain:1", "sane|plain:2"};
        // An empty string is contained in any other, so without this exception a device with no
        // model would pair with every device of the other backend.
        QTest::newRow("empty model never pairs")
            << QList<ScannerDevice>{saneDevice("plain:1", ""), systemDevice("U1", "")}
            << QStringList{"sane|plain:1", "imageCapture|U1"};
        // U1 pairs with both SANE entries; it is removed and both of them stay.
        QTest::newRow("two SANE devices against one system device")
            << QList<ScannerDevice>{saneDevice("withmodel:a", "SX-500"),
                                    saneDevice("withmodel:b", "SX-500"),
                                    systemDevice("U1", "SX-500")}
            << QStringList{"sane|withmodel:a", "sane|withmodel:b"};
    }
    void removesDuplicates()
    {
        QFETCH(QList<ScannerDevice>, devices);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(ScannerHub::removeDuplicates(devices)), expected);
    }

    void listingMergesInDriverOrder()
    {
        auto sane = std::make_shared<FakeScannerDriver>(ScannerBackendKind::sane);
        auto system = std::make_shared<FakeScannerDriver>(ScannerBackendKind::imageCapture);
        sane->setDevices({saneDevice("plain:1", "Alpha"), saneDevice("withmodel:1", "SX-500")});
        system->setDevices({systemDevice("U1", "SX-500"), systemDevice("U2", "Beta")});
        ScannerHub hub({sane, system});
        // The lists are joined in constructor order as plain:1, withmodel:1, U1, U2; then U1 gives
        // way to withmodel:1.
        QCOMPARE(ids(hub.listDevices()),
                 (QStringList{"sane|plain:1", "sane|withmodel:1", "imageCapture|U2"}));
    }

    void opensWithTheBackendsDriver()
    {
        auto sane = std::make_shared<FakeScannerDriver>(ScannerBackendKind::sane);
        auto system = std::make_shared<FakeScannerDriver>(ScannerBackendKind::imageCapture);
        ScannerHub hub({sane, system});
        QVERIFY(hub.current() == nullptr);

        hub.open(saneDevice("plain:1", "A"));
        QVERIFY(hub.current() == sane.get());
        hub.open(systemDevice("U1", "B"));
        QVERIFY(hub.current() == system.get());
        // Opening again on the same driver sends no close in between; only a change of driver
        // closes the old one, as the two call lists show.
        hub.open(systemDevice("U1", "B"));
        QCOMPARE(sane->calls(), (QStringList{"open plain:1", "close"}));
        QCOMPARE(system->calls(), (QStringList{"open U1", "open U1"}));

        // A failed open leaves current as it was, the other driver already closed.
        sane->setOpenError("Device busy");
        QVERIFY_THROWS_EXCEPTION(EngineError, hub.open(saneDevice("plain:1", "A")));
        QVERIFY(hub.current() == system.get());
        QCOMPARE(system->calls().last(), QString("close"));
    }

    void openWithoutDriverThrowsNoDevice()
    {
        auto sane = std::make_shared<FakeScannerDriver>(ScannerBackendKind::sane);
        ScannerHub hub({sane});
        try {
            hub.open(systemDevice("U1", "B"));
            QFAIL("no error thrown");
        } catch (const ScannerError &e) {
            QCOMPARE(e.kind(), ScannerError::Kind::noDevice);
            QCOMPARE(e.description(), QString("Kein Scanner gefunden."));
        }
        // A driver of another backend is not tried instead.
        QVERIFY(sane->calls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScannerHub)
#include "test_scanner_hub.moc"
