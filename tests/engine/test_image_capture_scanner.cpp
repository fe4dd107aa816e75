/*
 * Exercises the ImageCapture scanner driver against simulated scanners, covering listing, opening,
 * scanning, cancelling and failing. A Rig ties one imagecapture::Service to one driver; a test
 * describes a scanner in a SimulatedScannerSpec, opens the ScannerDevice the driver lists for it,
 * and mostly scans through runScan, which collects the pages handed to the callback. countBars
 * tells the delivered pages apart, and tempScanFolders shows whether a scan has left its folder
 * behind. A device has to be listed before it can be opened, and opened before it can be scanned.
 * The last test puts the driver beside a fake SANE driver under a ScannerHub.
 */
#include "engine/ImageCaptureScanner.h"
#include "engine/ScannerError.h"
#include "engine/ScannerHub.h"
#include "platform/imagecapture/Service.h"
#include "platform/imagecapture/SimulatedSource.h"
#include "tests/support/FakeScannerDriver.h"
#include "tests/support/ScanChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <sys/stat.h>

using imagecapture::SimulatedScannerSpec;
using imagecapture::TransportType;

namespace {

// Limits short enough that a missing answer ends a test within seconds. sessionFailures lowers
// sessionMs further, because one of its rows waits for that limit to run out.
ImageCaptureScanner::Timeouts quick()
{
    ImageCaptureScanner::Timeouts t;
    t.enumerationMs = 2000;
    t.sessionMs = 2000;
    t.cancelPollMs = 20;
    t.afterCancelMs = 2000;
    return t;
}

// Holds one service and the driver working on it. The driver is declared last and so destroyed
// first, while the rig still holds the service.
struct Rig {
    std::shared_ptr<imagecapture::Service> service = std::make_shared<imagecapture::Service>();
    std::unique_ptr<ImageCaptureScanner> driver;

    explicit Rig(ImageCaptureScanner::Timeouts t = quick())
    {
        // Both calls come before the driver is built, so it starts on a service that already has
        // DNS-SD off and its simulated source requested. The returned reference is not needed
        // here; sim() asks for it again.
        service->setDnsSdEnabled(false);
        service->simulated();
        driver = std::make_unique<ImageCaptureScanner>(service, t);
    }
    imagecapture::SimulatedSource &sim() { return service->simulated(); }
    // Adds a scanner and returns it the way the driver lists it. The driver uses the scanner's
    // uuid as the device name, so the lookup compares the two, and tests can pass device.name back
    // to setSheets and removeScanner. A scanner the driver does not list yields a default
    // ScannerDevice.
    ScannerDevice add(const SimulatedScannerSpec &spec)
    {
        const QString uuid = sim().addScanner(spec);
        for (const auto &d : driver->listDevices()) {
            if (d.name == uuid)
                return d;
        }
        return {};
    }
};

// Runs one scan to its end and returns the pages in the order the callback received them. A
// ScannerError passes through to the caller, and pages collected until then are lost with the
// local list.
QList<ScannedPage> runScan(
    ImageCaptureScanner &driver, const ScanSettings &settings,
    const ScannerDriver::CancelQuery &cancel = [] { return false; })
{
    QList<ScannedPage> pages;
    driver.scan(settings, cancel, [&](const ScannedPage &p) { pages.append(p); });
    return pages;
}

// Fixes the resolution at 150 dpi, which the width check in scans() relies on.
ScanSettings plain(ScanSettings::Source source, ScanSettings::Mode mode = ScanSettings::Mode::color)
{
    return rawScanSettings(source, mode, 150);
}

} // namespace

// Every test slot builds a Rig of its own, so no scanner or session carries over. Temporary scan
// folders are the exception: one left behind by a test would still be seen by tempScanFolders in
// the next.
class TestImageCaptureScanner : public QObject {
    Q_OBJECT
private slots:
    void listsDevicesAndFollowsChanges()
    {
        Rig rig;
        SimulatedScannerSpec usb;
        usb.name = "Büroscanner";
        usb.uuid = "AAAA-1";
        rig.sim().addScanner(usb);
        SimulatedScannerSpec net;
        // With an empty name the driver falls back to "Scanner", as expected below. The transport
        // shows up as the last field, "USB" or "Netzwerk".
        net.name = "";
        net.uuid = "BBBB-2";
        net.transport = TransportType::tcpip;
        rig.sim().addScanner(net);

        int changes = 0;
        // The callback has to run on this object's thread. The object is declared after the rig,
        // so it is gone before the driver is destroyed.
        QObject context;
        rig.driver->setOnDevicesChanged(&context, [&] {
            // A failing QCOMPARE returns from the lambda only, so a call on the wrong thread is
            // not counted either.
            QCOMPARE(QThread::currentThread(), context.thread());
            ++changes;
        });
        const auto devices = rig.driver->listDevices();
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0], (ScannerDevice{ScannerBackendKind::imageCapture, "AAAA-1", "",
                                            "Büroscanner", "USB"}));
        QCOMPARE(devices[1], (ScannerDevice{ScannerBackendKind::imageCapture, "BBBB-2", "",
                                            "Scanner", "Netzwerk"}));
        QCOMPARE(devices[0].displayName(), QString("Büroscanner"));

        // Both scanners were added before the callback was set, and a notification still arrives.
        // How many come is left open, so the later steps are measured against the count reached
        // here.
        QTRY_VERIFY(changes >= 1);
        const int before = changes;
        SimulatedScannerSpec late;
        late.uuid = "CCCC-3";
        rig.sim().addScanner(late);
        // One scanner more or less means one more notification. QTRY_COMPARE runs the event loop
        // while it waits.
        QTRY_COMPARE(changes, before + 1);
        QCOMPARE(rig.driver->listDevices().size(), 3);
        rig.sim().removeScanner("AAAA-1");
        QTRY_COMPARE(changes, before + 2);
        QCOMPARE(rig.driver->listDevices().size(), 2);
        QCOMPARE(rig.driver->listDevices().first().name, QString("BBBB-2"));
    }

    void capabilities_data()
    {
        QTest::addColumn<bool>("flatbed");
        QTest::addColumn<bool>("feeder");
        QTest::addColumn<bool>("duplex");
        // Given to the flatbed and the feeder alike, so the expected resolutions do not depend on
        // which unit is asked.
        QTest::addColumn<QList<int>>("supported");
        QTest::addColumn<QList<ScanSettings::Source>>("sources");
        QTest::addColumn<QList<int>>("resolutions");
        using S = ScanSettings::Source;
        // 2400 dpi is left out when 100, 300 and 1200 are offered beside it, while the next row
        // keeps both 50 and 2400.
        QTest::newRow("duplex feeder and flatbed")
            << true << true << true << QList<int>{100, 300, 1200, 2400}
            << QList<S>{S::duplex, S::front, S::flatbed} << QList<int>{100, 300, 1200};
        QTest::newRow("simplex feeder") << false << true << false << QList<int>{50, 2400}
                                        << QList<S>{S::front} << QList<int>{50, 2400};
        // With no resolutions reported, 300 dpi is the fallback.
        QTest::newRow("flatbed only")
            << true << false << false << QList<int>{} << QList<S>{S::flatbed} << QList<int>{300};
        // Without any unit the driver still names the flatbed and 300 dpi and ignores the 75 from
        // the spec. Opening succeeds; it is the scan that fails.
        QTest::newRow("no unit") << false << false << false << QList<int>{75}
                                 << QList<S>{S::flatbed} << QList<int>{300};
    }
    void capabilities()
    {
        QFETCH(bool, flatbed);
        QFETCH(bool, feeder);
        QFETCH(bool, duplex);
        QFETCH(QList<int>, supported);
        Rig rig;
        SimulatedScannerSpec spec;
        spec.flatbed = flatbed;
        spec.feeder = feeder;
        spec.duplex = duplex;
        spec.flatbedResolutions = supported;
        spec.feederResolutions = supported;
        const ScannerDevice device = rig.add(spec);

        // Capabilities belong to the open device: before open() and after close() they equal a
        // default-constructed set.
        QCOMPARE(rig.driver->caps(), ScannerCapabilities{});
        rig.driver->open(device);
        const ScannerCapabilities caps = rig.driver->caps();
        QTEST(caps.sources, "sources");
        QTEST(caps.resolutions, "resolutions");
        QCOMPARE(caps.modes,
                 (QList<ScanSettings::Mode>{ScanSettings::Mode::color, ScanSettings::Mode::gray,
                                            ScanSettings::Mode::lineart}));
        QVERIFY(!caps.hasScanButton);
        QCOMPARE(caps.hasPaperSensor, feeder);
        // Left with the feeder selected: its paper sensor answers at once.
        const auto status = rig.driver->hardwareStatus();
        QCOMPARE(status.has_value(), feeder);
        // The second value says that paper is loaded. It is true here because the default spec has
        // sheets in its feeder.
        if (feeder)
            QCOMPARE(*status, (HardwareStatus{false, true}));

        if (!flatbed && !feeder) {
            try {
                // The error has to come from scan(), since open() has already succeeded. QFAIL
                // ends the test if the scan returns normally.
                runScan(*rig.driver, plain(ScanSettings::Source::flatbed));
                QFAIL("scan without a unit");
            } catch (const ScannerError &e) {
                QCOMPARE(e.description(), QString("Der Scanner kann diese Quelle nicht wählen."));
            }
        }
        rig.driver->close();
        QCOMPARE(rig.driver->caps(), ScannerCapabilities{});
        QVERIFY(!rig.driver->hardwareStatus());
    }

    void paperSensorFollowsFeeder()
    {
        Rig rig;
        SimulatedScannerSpec spec;
        spec.sheets = 0;
        const ScannerDevice device = rig.add(spec);
        rig.driver->open(device);
        QCOMPARE(*rig.driver->hardwareStatus(), (HardwareStatus{false, false}));
        // The feeder is filled while the device stays open, and the very next status call has to
        // see it, with no reopening in between.
        rig.sim().setSheets(device.name, 2);
        QCOMPARE(*rig.driver->hardwareStatus(), (HardwareStatus{false, true}));
        // Opening the open device again keeps the session.
        rig.driver->open(device);
        QCOMPARE(*rig.driver->hardwareStatus(), (HardwareStatus{false, true}));
    }

    void scans_data()
    {
        QTest::addColumn<bool>("duplexFeeder");
        QTest::addColumn<ScanSettings::Source>("source");
        QTest::addColumn<ScanSettings::Mode>("mode");
        QTest::addColumn<QList<int>>("pageBars");
        QTest::addColumn<QImage::Format>("format");
        using S = ScanSettings::Source;
        using M = ScanSettings::Mode;
        // scans() loads three sheets for every row, so duplex gives six pages and a one-sided
        // feeder scan three.
        QTest::newRow("duplex") << true << S::duplex << M::color << QList<int>{1, 2, 3, 4, 5, 6}
                                << QImage::Format_RGB888;
        QTest::newRow("front") << true << S::front << M::gray << QList<int>{1, 2, 3}
                               << QImage::Format_Grayscale8;
        // A back scan is expected to give the same pages as a front scan, 1, 2, 3, and not the
        // even numbers a duplex scan gives the backs.
        QTest::newRow("back scans one side")
            << true << S::back << M::lineart << QList<int>{1, 2, 3} << QImage::Format_Mono;
        // Asking a one-sided feeder for duplex is no error; it gives one page per sheet.
        QTest::newRow("duplex without duplex support")
            << false << S::duplex << M::color << QList<int>{1, 2, 3} << QImage::Format_RGB888;
        // The flatbed gives one page, although three sheets lie in the feeder.
        QTest::newRow("flatbed") << true << S::flatbed << M::color << QList<int>{1}
                                 << QImage::Format_RGB888;
    }
    void scans()
    {
        QFETCH(bool, duplexFeeder);
        QFETCH(ScanSettings::Source, source);
        QFETCH(ScanSettings::Mode, mode);
        QFETCH(QImage::Format, format);
        Rig rig;
        SimulatedScannerSpec spec;
        spec.duplex = duplexFeeder;
        spec.sheets = 3;
        const ScannerDevice device = rig.add(spec);
        rig.driver->open(device);

        QString folderMode;
        QList<ScannedPage> pages;
        // Called directly instead of through runScan, because the temporary folder can only be
        // examined from the callback, while the scan is still running.
        rig.driver->scan(
            plain(source, mode), [] { return false; },
            [&](const ScannedPage &p) {
                pages.append(p);
                const QStringList folders = tempScanFolders();
                struct stat st {};
                // Only the permission bits are kept, written in octal, so a folder open to its
                // owner alone reads 700. If there is not exactly one folder, or stat fails, the
                // text stays as it was, and an empty text fails the comparison below.
                if (folders.size() == 1 &&
                    ::stat(QFile::encodeName(QDir::temp().filePath(folders[0])), &st) == 0)
                    folderMode = QString::number(st.st_mode & 0777, 8);
            });
        QTEST(countBars(pages), "pageBars");
        for (const auto &p : pages) {
            QCOMPARE(p.dpi, 150);
            QCOMPARE(p.image.format(), format);
            QCOMPARE(p.image.width(), 300); // 2 inches at 150 dpi
        }
        QCOMPARE(folderMode, QString("700"));
        QVERIFY(tempScanFolders().isEmpty());
        if (source != ScanSettings::Source::flatbed) {
            // The feeder is empty now.
            QVERIFY(runScan(*rig.driver, plain(source, mode)).isEmpty());
        }
    }

    void skipsBlankPagesInSoftware()
    {
        Rig rig;
        SimulatedScannerSpec spec;
        // Three sheets in duplex make six images whose even ones are blank. Skipping those leaves
        // 1, 3, 5, so a blank side still takes up a number.
        spec.blankBacks = true;
        const ScannerDevice device = rig.add(spec);
        rig.driver->open(device);
        ScanSettings s = plain(ScanSettings::Source::duplex);
        s.skipBlank = true;
        QCOMPARE(countBars(runScan(*rig.driver, s)), (QList<int>{1, 3, 5}));
        // The first scan has emptied the feeder. With skipBlank off, the two blank backs come
        // through with 0 bars, and the numbering starts again at 1.
        rig.sim().setSheets(device.name, 2);
        s.skipBlank = false;
        QCOMPARE(countBars(runScan(*rig.driver, s)), (QList<int>{1, 0, 3, 0}));
    }

    void multiPageFile()
    {
        Rig rig;
        SimulatedScannerSpec spec;
        // The device puts its pages into one file here; the driver still has to deliver a
        // ScannedPage for each of the three sheets.
        spec.oneFile = true;
        const ScannerDevice device = rig.add(spec);
        rig.driver->open(device);
        QCOMPARE(countBars(runScan(*rig.driver, plain(ScanSettings::Source::front))),
                 (QList<int>{1, 2, 3}));
    }

    void deviceErrors_data()
    {
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<QList<int>>("pageBars");
        QTest::addColumn<QString>("error");
        // Pages that arrived before the failure are delivered and the error is dropped. Only when
        // there is no page at all is the device's text thrown.
        QTest::newRow("error after two files keeps them") << 2 << QList<int>{1, 2} << QString();
        QTest::newRow("error before any file")
            << 0 << QList<int>{} << QString("Papierstau im Einzug.");
    }
    void deviceErrors()
    {
        QFETCH(int, failAfter);
        QFETCH(QString, error);
        Rig rig;
        SimulatedScannerSpec spec;
        spec.failAfterFiles = failAfter;
        const ScannerDevice device = rig.add(spec);
        rig.driver->open(device);
        QList<ScannedPage> pages;
        QString thrown;
        try {
            // If runScan throws, the assignment never happens and pages stays empty, as the second
            // row expects.
            pages = runScan(*rig.driver, plain(ScanSettings::Source::front));
        } catch (const ScannerError &e) {
            thrown = e.description();
        }
        QCOMPARE(thrown, error);
        QTEST(countBars(pages), "pageBars");
        QVERIFY(tempScanFolders().isEmpty());
    }

    void cancelDeliversNothing()
    {
        Rig rig;
        SimulatedScannerSpec spec;
        // Twenty sheets at intervals of 30 ms make the scan long enough to be still running at the
        // fourth cancel query.
        spec.sheets = 20;
        spec.pageIntervalMs = 30;
        const ScannerDevice device = rig.add(spec);
        rig.driver->open(device);
        int asked = 0;
        bool sawFolder = false;
        const auto pages = runScan(*rig.driver, plain(ScanSettings::Source::duplex), [&] {
            sawFolder = sawFolder || !tempScanFolders().isEmpty();
            // True exactly once, on the fourth query. The driver has to act on that single answer,
            // since any further query would get false again.
            return ++asked == 4;
        });
        QVERIFY(pages.isEmpty());
        // Proves that the scan had begun and made its folder, so the empty list is not that of a
        // scan that never started.
        QVERIFY(sawFolder);
        QVERIFY(tempScanFolders().isEmpty());
        // Nothing of the cancelled scan turns up later.
        QTest::qWait(150);
        // The wait of 150 ms covers five page intervals, enough for a late page to show itself.
        QVERIFY(tempScanFolders().isEmpty());
        // The device is usable again.
        rig.sim().setSheets(device.name, 1);
        QCOMPARE(countBars(runScan(*rig.driver, plain(ScanSettings::Source::front))),
                 QList<int>{1});
    }

    void sessionFailures_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("sessionError");
        QTest::addColumn<QString>("message");
        // Silence ends in a timeout whose text names the step, while an answer with an error
        // passes on the device's own text.
        QTest::newRow("never answered")
            << false << QString() << QString("Der Scanner antwortet nicht (Sitzung öffnen).");
        QTest::newRow("answered with an error")
            << true << QString("Gerät belegt") << QString("Gerät belegt");
    }
    void sessionFailures()
    {
        QFETCH(bool, answers);
        QFETCH(QString, sessionError);
        auto t = quick();
        t.sessionMs = 200;
        Rig rig(t);
        SimulatedScannerSpec good;
        // The working scanner gets its own uuid because the second one keeps the default, and
        // Rig::add tells devices apart by uuid.
        good.uuid = "GOOD";
        const ScannerDevice goodDevice = rig.add(good);
        // Opened first so that the failing open() has an earlier device to drop. Afterwards the
        // driver must not fall back to this one.
        rig.driver->open(goodDevice);
        SimulatedScannerSpec spec;
        spec.answersSessions = answers;
        spec.sessionError = sessionError;
        const ScannerDevice device = rig.add(spec);
        try {
            rig.driver->open(device);
            QFAIL("open succeeded");
        } catch (const ScannerError &e) {
            QTEST(e.description(), "message");
            QCOMPARE(e.kind(), answers ? ScannerError::Kind::failed : ScannerError::Kind::timeout);
        }
        // The driver holds no device afterwards.
        QCOMPARE(rig.driver->caps(), ScannerCapabilities{});
        QVERIFY(!rig.driver->hardwareStatus());
        try {
            runScan(*rig.driver, plain(ScanSettings::Source::front));
            QFAIL("scan without device");
        } catch (const ScannerError &e) {
            QCOMPARE(e.kind(), ScannerError::Kind::noDevice);
        }
    }

    void unknownAndRemovedDevices()
    {
        Rig rig;
        const ScannerDevice device = rig.add(SimulatedScannerSpec{});
        ScannerDevice unknown = device;
        // Everything but the name is that of a listed device, so the name alone has to make open()
        // refuse it.
        unknown.name = "NOPE";
        try {
            rig.driver->open(unknown);
            QFAIL("opened an unknown device");
        } catch (const ScannerError &e) {
            QCOMPARE(e.description(), QString("Kein Scanner gefunden."));
        }
        rig.driver->open(device);
        rig.sim().removeScanner(device.name);
        // The test waits here until the removal has reached the driver's list, and only then
        // checks what became of the open device.
        QTRY_VERIFY(rig.driver->listDevices().isEmpty());
        QVERIFY(!rig.driver->hardwareStatus());
        try {
            runScan(*rig.driver, plain(ScanSettings::Source::front));
            QFAIL("scanned a removed device");
        } catch (const ScannerError &e) {
            QCOMPARE(e.kind(), ScannerError::Kind::noDevice);
        }
        try {
            rig.driver->open(device);
            QFAIL("opened a removed device");
        } catch (const ScannerError &e) {
            QCOMPARE(e.kind(), ScannerError::Kind::noDevice);
        }
    }

    void hubListsAScannerBothSeeOnce()
    {
        const QString dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/LeafTarn";
        QVERIFY(QDir().mkpath(dir));
        QFile f(dir + "/ScannerProfiles.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The profile names the prefix of one SANE device, "withmodel", together with its model
        // SX-500. Nothing in it matches the TX-9.
        f.write(R"({"profiles":[{"id":"m","match":{"backend":"withmodel","model":"SX-500"}}]})");
        // Closing flushes QFile's buffer, so the whole profile is on disk before the hub is built.
        f.close();

        Rig rig;
        SimulatedScannerSpec a;
        a.uuid = "SYS-A";
        a.name = "Acme SX-500";
        rig.sim().addScanner(a);
        SimulatedScannerSpec b;
        b.uuid = "SYS-B";
        b.name = "Office TX-9";
        rig.sim().addScanner(b);
        auto sane = std::make_shared<FakeScannerDriver>(ScannerBackendKind::sane);
        // The same two scanners as above, seen through SANE: the system's "Acme SX-500" is split
        // here into vendor and model.
        sane->setDevices({{ScannerBackendKind::sane, "withmodel:1", "Acme", "SX-500", "flatbed"},
                          {ScannerBackendKind::sane, "plain:2", "Office", "TX-9", "flatbed"}});
        // Ownership moves to a shared pointer the hub can hold, which leaves rig.driver empty.
        // Rig::add must not be called after this, though rig.sim() still works. Since system is
        // declared after the rig, the driver is still released before the service.
        std::shared_ptr<ImageCaptureScanner> system(std::move(rig.driver));
        ScannerHub hub({sane, system});
        QStringList ids;
        for (const auto &d : hub.listDevices())
            ids << d.id();
        // A profile naming the model shows the pair through SANE, else through the system.
        QCOMPARE(ids, (QStringList{"sane|withmodel:1", "imageCapture|SYS-B"}));

        // This device value is built by hand, not taken from the list. Its backend kind has to
        // lead the hub to the system driver.
        hub.open({ScannerBackendKind::imageCapture, "SYS-B", "", "Office TX-9", "USB"});
        QCOMPARE(hub.current(), system.get());
        QVERIFY(hub.current()->caps().hasPaperSensor);
    }
};

QTEST_MAIN(TestImageCaptureScanner)
#include "test_image_capture_scanner.moc"
