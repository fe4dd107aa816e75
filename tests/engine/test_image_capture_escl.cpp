/*
 * Drives ImageCaptureScanner against an eSCL scanner simulated by a loopback server, from listing
 * the device to fetching pages and cleaning up. Rig connects server, service and driver and picks
 * the device; a test then opens it, may inject a fault into the server and scans. Results are
 * judged from both ends: the pages the driver delivers, and the requests and open jobs the server
 * recorded. Faults meant for one stage are injected after the earlier stages have run, so that
 * these are not disturbed.
 */
#include "engine/ImageCaptureScanner.h"
#include "engine/ScannerError.h"
#include "platform/imagecapture/Service.h"
#include "tests/support/ScanChecks.h"
#include "tools/escl-server/EsclLoopbackServer.h"

#include <QDir>
#include <QTest>

using Fault = EsclLoopbackServer::Fault;

namespace {

ScanSettings plain(ScanSettings::Source source, ScanSettings::Mode mode = ScanSettings::Mode::color)
{
    return rawScanSettings(source, mode, 100);
}

// A driver whose service knows only the loopback scanner.
struct Rig {
    // Declared first and so destroyed last: the server outlives the driver and the service that
    // talk to it.
    EsclLoopbackServer server;
    std::shared_ptr<imagecapture::Service> service = std::make_shared<imagecapture::Service>();
    std::unique_ptr<ImageCaptureScanner> driver;
    // Stays default-constructed if the listing finds nothing.
    ScannerDevice device;

    // Of the two limits, the one that runs out first decides which error a stalled device gives.
    // The timeout tests swap their sizes for that reason.
    explicit Rig(int requestTimeoutMs = 3000, int sessionMs = 5000)
    {
        server.start();
        server.setSheets(3);
        // Without discovery, real scanners on the network cannot turn up, so the first device
        // listed is the loopback one.
        service->setDnsSdEnabled(false);
        service->addEsclEndpoint(server.baseUrl());
        imagecapture::EsclTiming timing;
        timing.requestTimeoutMs = requestTimeoutMs;
        // Short waits keep the tests with busy answers quick. The busy limit of 2000 ms leaves
        // ample room for a few retries of at most 40 ms each.
        timing.retryFirstMs = 10;
        timing.retryMaxMs = 40;
        timing.busyLimitMs = 2000;
        timing.statusPollMs = 50;
        service->setEsclTiming(timing);
        ImageCaptureScanner::Timeouts t;
        t.sessionMs = sessionMs;
        t.cancelPollMs = 20;
        t.afterCancelMs = 3000;
        driver = std::make_unique<ImageCaptureScanner>(service, t);
        // Listing already talks to the server, which is why server and timing are set up before
        // and why faults injected after construction do not affect it.
        const auto devices = driver->listDevices();
        if (!devices.isEmpty())
            device = devices.first();
    }
    // The default query never cancels. A ScannerError from the driver passes through to the test,
    // and pages collected up to then are lost with the local list.
    QList<ScannedPage> scan(
        const ScanSettings &s, const ScannerDriver::CancelQuery &cancel = [] { return false; })
    {
        QList<ScannedPage> pages;
        driver->scan(s, cancel, [&](const ScannedPage &p) { pages.append(p); });
        return pages;
    }
    QStringList jobRequests() const
    {
        QStringList out;
        // Keeps just the requests on scan jobs, so that status polls and capability requests
        // cannot upset comparisons of the exact sequence.
        for (const QString &r : server.requests()) {
            if (r.contains("ScanJobs"))
                out << r;
        }
        return out;
    }
};

} // namespace

class TestImageCaptureEscl : public QObject {
    Q_OBJECT
private slots:
    void listsAndDescribesTheScanner()
    {
        Rig rig;
        // The inner parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(rig.device, (ScannerDevice{ScannerBackendKind::imageCapture,
                                            "4509a320-00a0-008f-00b6-002507510eca", "",
                                            "LeafTarn Testscanner S1", "Netzwerk"}));
        rig.driver->open(rig.device);
        const auto caps = rig.driver->caps();
        // Compares lists, so the order of the sources counts too.
        QCOMPARE(caps.sources, (QList<ScanSettings::Source>{ScanSettings::Source::duplex,
                                                            ScanSettings::Source::front,
                                                            ScanSettings::Source::flatbed}));
        QCOMPARE(caps.resolutions, (QList<int>{100, 200, 300, 600}));
        QVERIFY(caps.hasPaperSensor);
        QCOMPARE(*rig.driver->hardwareStatus(), (HardwareStatus{false, true}));
        // The feeder state follows the device's status.
        rig.server.setSheets(0);
        // The driver sees the empty feeder at its next status poll, set to 50 ms here, so the
        // comparison is repeated until it holds or times out.
        QTRY_COMPARE(*rig.driver->hardwareStatus(), (HardwareStatus{false, false}));
    }

    void feederJobOfThreePages()
    {
        Rig rig;
        rig.driver->open(rig.device);
        const auto pages = rig.scan(plain(ScanSettings::Source::front));
        // The simulated pages differ in their number of bars, so the counts show which pages
        // arrived and in what order.
        QCOMPARE(countBars(pages), (QList<int>{1, 2, 3}));
        QCOMPARE(pages.first().dpi, 100);
        QCOMPARE(pages.first().image.format(), QImage::Format_RGB888);
        QCOMPARE(pages.first().image.width(), 200); // 2 inches at 100 dpi
        // Documents until 404, then the job is deleted.
        QCOMPARE(
            rig.jobRequests(),
            (QStringList{"POST /eSCL/ScanJobs", "GET /eSCL/ScanJobs/1/NextDocument",
                         "GET /eSCL/ScanJobs/1/NextDocument", "GET /eSCL/ScanJobs/1/NextDocument",
                         "GET /eSCL/ScanJobs/1/NextDocument", "DELETE /eSCL/ScanJobs/1"}));
        QCOMPARE(rig.server.openJobs(), 0);
        const QByteArray settings = rig.server.lastScanSettings();
        QVERIFY(settings.contains("<pwg:InputSource>Feeder</pwg:InputSource>"));
        QVERIFY(settings.contains("<scan:Duplex>false</scan:Duplex>"));
        QVERIFY(settings.contains("<scan:XResolution>100</scan:XResolution>"));
        // No temporary scan folder may be left once the pages are delivered.
        QVERIFY(tempScanFolders().isEmpty());
    }

    void modesAndSources_data()
    {
        QTest::addColumn<ScanSettings::Source>("source");
        QTest::addColumn<ScanSettings::Mode>("mode");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QList<int>>("pageBars");
        QTest::addColumn<QImage::Format>("format");
        using S = ScanSettings::Source;
        using M = ScanSettings::Mode;
        // Three sheets with two sides each give six pages.
        QTest::newRow("duplex gray")
            << S::duplex << M::gray << QByteArray("<scan:Duplex>true</scan:Duplex>")
            << QList<int>{1, 2, 3, 4, 5, 6} << QImage::Format_Grayscale8;
        // The device has no 1-bit mode: gray is asked for and made 1-bit.
        QTest::newRow("lineart") << S::front << M::lineart
                                 << QByteArray("<scan:ColorMode>Grayscale8</scan:ColorMode>")
                                 << QList<int>{1, 2, 3} << QImage::Format_Mono;
        // The platen gives one page, although three sheets lie in the feeder.
        QTest::newRow("flatbed") << S::flatbed << M::color
                                 << QByteArray("<pwg:InputSource>Platen</pwg:InputSource>")
                                 << QList<int>{1} << QImage::Format_RGB888;
    }
    void modesAndSources()
    {
        QFETCH(ScanSettings::Source, source);
        QFETCH(ScanSettings::Mode, mode);
        QFETCH(QByteArray, sent);
        QFETCH(QImage::Format, format);
        Rig rig;
        rig.driver->open(rig.device);
        const auto pages = rig.scan(plain(source, mode));
        // QTEST compares with the pageBars column directly, which is why that column is not
        // fetched above.
        QTEST(countBars(pages), "pageBars");
        for (const auto &p : pages)
            QCOMPARE(p.image.format(), format);
        // Prints the settings the server received if the expected element is missing.
        QVERIFY2(rig.server.lastScanSettings().contains(sent), rig.server.lastScanSettings());
        QCOMPARE(rig.server.openJobs(), 0);
    }

    void busyAnswersAreRetried()
    {
        Rig rig;
        rig.driver->open(rig.device);
        rig.server.injectFault("POST", "/ScanJobs", Fault::busy, 2);
        rig.server.injectFault("GET", "/NextDocument", Fault::busy, 3);
        QCOMPARE(countBars(rig.scan(plain(ScanSettings::Source::front))), (QList<int>{1, 2, 3}));
        // Two busy answers and the accepted request make three POSTs.
        QCOMPARE(rig.jobRequests().count("POST /eSCL/ScanJobs"), 3);
        // Three pages and the closing 404 take four requests, and each of the three busy answers
        // adds one.
        QCOMPARE(rig.jobRequests().count("GET /eSCL/ScanJobs/1/NextDocument"), 4 + 3);
        QCOMPARE(rig.server.openJobs(), 0);
    }

    void emptyFeederIsNoFailure()
    {
        Rig rig;
        rig.server.setSheets(0);
        rig.driver->open(rig.device);
        // A feeder without paper gives an empty list and no exception, even though a job was asked
        // for.
        QVERIFY(rig.scan(plain(ScanSettings::Source::duplex)).isEmpty());
        QVERIFY(tempScanFolders().isEmpty());
    }

    void refusedJobFails()
    {
        Rig rig;
        rig.driver->open(rig.device);
        rig.server.injectFault("POST", "/ScanJobs", Fault::fail, 1, 500);
        try {
            rig.scan(plain(ScanSettings::Source::front));
            // QFAIL does not throw a ScannerError, so the handler below cannot swallow this
            // failure.
            QFAIL("a refused job gave no error");
        } catch (const ScannerError &e) {
            // The message carries the HTTP status and the step that failed, here creating the job.
            QCOMPARE(e.description(),
                     QString("Der Scanner meldet den Fehler 500 (Scanauftrag anlegen)."));
        }
        QVERIFY(tempScanFolders().isEmpty());
    }

    void failureAfterAPageKeepsIt()
    {
        Rig rig;
        rig.driver->open(rig.device);
        // The last argument lets one document through, so the 500 meets the request for the second
        // page. With a page in hand the scan ends without an exception and keeps it, while the
        // refused job above, with no page, throws.
        rig.server.injectFault("GET", "/NextDocument", Fault::fail, 1, 500, 1);
        QCOMPARE(countBars(rig.scan(plain(ScanSettings::Source::front))), QList<int>{1});
        QVERIFY(rig.jobRequests().contains("DELETE /eSCL/ScanJobs/1"));
        QCOMPARE(rig.server.openJobs(), 0);
    }

    void cancelDeletesTheJob()
    {
        Rig rig;
        rig.driver->open(rig.device);
        // The device takes its time with the first document.
        rig.server.injectFault("GET", "/NextDocument", Fault::stall, 1);
        int asked = 0;
        const auto pages =
            rig.scan(plain(ScanSettings::Source::duplex), [&] { return ++asked == 5; });
        QVERIFY(pages.isEmpty());
        QVERIFY(rig.jobRequests().contains("DELETE /eSCL/ScanJobs/1"));
        QCOMPARE(rig.server.openJobs(), 0);
        QVERIFY(tempScanFolders().isEmpty());
    }

    void stalledScanEndsInTheTimeOut()
    {
        // Request limit 300 ms, session limit 5000 ms, so it is the single page request that gives
        // up.
        Rig rig(300);
        rig.driver->open(rig.device);
        rig.server.injectFault("GET", "/NextDocument", Fault::stall, 1);
        try {
            rig.scan(plain(ScanSettings::Source::front));
            QFAIL("a stalled device gave no error");
        } catch (const ScannerError &e) {
            QCOMPARE(e.description(),
                     QString("Der Scanner hat nicht rechtzeitig geantwortet (Seite holen)."));
        }
        // The job is deleted on the device even though the scan ended in an error.
        QVERIFY(rig.jobRequests().contains("DELETE /eSCL/ScanJobs/1"));
        QVERIFY(tempScanFolders().isEmpty());
    }

    void stalledSessionEndsInTheTimeOut()
    {
        // Here the session limit of 300 ms runs out long before the request limit of 5000 ms.
        Rig rig(5000, 300);
        // Makes sure the listing in the constructor succeeded under the short session limit, so
        // the failure below belongs to open().
        QVERIFY(!rig.device.name.isEmpty());
        rig.server.injectFault("GET", "/ScannerCapabilities", Fault::stall, 1);
        try {
            rig.driver->open(rig.device);
            QFAIL("a stalled session opened");
        } catch (const ScannerError &e) {
            QCOMPARE(e.kind(), ScannerError::Kind::timeout);
            QCOMPARE(e.description(), QString("Der Scanner antwortet nicht (Sitzung öffnen)."));
        }
        // After a failed open the driver reports default capabilities and nothing half read.
        QCOMPARE(rig.driver->caps(), ScannerCapabilities{});
    }

    void unreachableScannerFailsTheSession()
    {
        // The same stall with the limits the other way round: the request gives up after 300 ms,
        // well within the session limit. The error is then of kind failed and names the reading of
        // the capabilities, not the opening of the session.
        Rig rig(300, 5000);
        rig.server.injectFault("GET", "/ScannerCapabilities", Fault::stall, 1);
        try {
            rig.driver->open(rig.device);
            QFAIL("a stalled session opened");
        } catch (const ScannerError &e) {
            QCOMPARE(e.kind(), ScannerError::Kind::failed);
            QCOMPARE(e.description(),
                     QString("Der Scanner hat nicht rechtzeitig geantwortet (Fähigkeiten lesen)."));
        }
    }
};

QTEST_MAIN(TestImageCaptureEscl)
#include "test_image_capture_escl.moc"
