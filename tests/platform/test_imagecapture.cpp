/*
 * Exercises scanning from the parsing of eSCL documents and the writing of TIFF pages up to whole
 * scans with simulated devices, a loopback eSCL server and scanners announced over DNS-SD.
 * Browsers and scanners belong to the thread of the Service, so the tests call them inside runSync
 * and wait for the outcome on the semaphores of a Recorder. They must also be released on that
 * thread, while the Recorder and the Service still exist.
 */
#include "platform/imagecapture/DeviceBrowser.h"
#include "platform/imagecapture/DeviceBrowserDelegate.h"
#include "platform/imagecapture/EsclCapabilities.h"
#include "platform/imagecapture/EsclStatus.h"
#include "platform/imagecapture/Scanner.h"
#include "platform/imagecapture/ScannerDelegate.h"
#include "platform/imagecapture/Service.h"
#include "platform/imagecapture/SimulatedScanner.h"
#include "platform/imagecapture/SimulatedSource.h"
#include "platform/imagecapture/TiffPages.h"
#include "tools/escl-server/EsclLoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

using namespace imagecapture;

namespace {

// Records what a browser and a scanner report, on the service thread.
struct Recorder : DeviceBrowserDelegate, ScannerDelegate {
    // Filled on the service thread, so a test copies it inside runSync instead of reading it
    // directly.
    QStringList events;
    // A callback releases its semaphore last, and the test acquires it with a time limit. A report
    // that never comes thus fails the test instead of hanging it.
    QSemaphore enumerated, opened, completed;
    // Shared by opening and completing, so it holds the result of whichever came last. No value
    // means success.
    std::optional<DeviceError> lastError;
    QStringList files;

    void didAddDevice(DeviceBrowser *, const std::shared_ptr<Scanner> &d, bool) override
    {
        events << "add " + d->name();
    }
    void didRemoveDevice(DeviceBrowser *, const std::shared_ptr<Scanner> &d, bool) override
    {
        events << "remove " + d->name();
    }
    void didEnumerateLocalDevices(DeviceBrowser *) override
    {
        events << "enumerated";
        enumerated.release();
    }
    void didRemoveDevice(Scanner *) override { events << "device removed"; }
    void didOpenSession(Scanner *, const std::optional<DeviceError> &e) override
    {
        // Stored before the release, so that the woken test thread reads this result and not an
        // older one.
        lastError = e;
        opened.release();
    }
    void didCloseSession(Scanner *, const std::optional<DeviceError> &) override {}
    void didSelectFunctionalUnit(Scanner *, const std::shared_ptr<FunctionalUnit> &,
                                 const std::optional<DeviceError> &) override
    {
    }
    void didScanToUrl(Scanner *, const QString &path) override { files << path; }
    void didCompleteScan(Scanner *, const std::optional<DeviceError> &e) override
    {
        lastError = e;
        completed.release();
    }
};

// Without the flag AVAHI_CLIENT_NO_FAIL, avahi_client_new returns null when no daemon answers,
// which makes creating a client a cheap test for the daemon.
bool avahiDaemonRuns()
{
    AvahiSimplePoll *poll = avahi_simple_poll_new();
    int error = 0;
    AvahiClient *client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0),
                                           nullptr, nullptr, &error);
    const bool runs = client != nullptr;
    // The client hangs on the poll object, so it is freed first.
    if (client)
        avahi_client_free(client);
    avahi_simple_poll_free(poll);
    return runs;
}

// A browser reporting to rec, made and started on the service thread, where it must also end.
std::unique_ptr<DeviceBrowser> startBrowser(Service &service, Recorder &rec,
                                            std::optional<unsigned> deviceTypes = std::nullopt)
{
    std::unique_ptr<DeviceBrowser> browser;
    // runSync returns after the lambda has run, so the references to locals of this function stay
    // valid.
    service.thread().runSync([&] {
        browser = std::make_unique<DeviceBrowser>(service);
        // Set before start(), so that the first reports already reach the recorder.
        browser->setDelegate(&rec);
        // Without a given mask the browser keeps its default one.
        if (deviceTypes)
            browser->setBrowsedDeviceTypeMask(*deviceTypes);
        browser->start();
    });
    return browser;
}

} // namespace

class TestImageCapture : public QObject {
    Q_OBJECT
private slots:
    void parsesCapabilities()
    {
        QFile file(LEAFTARN_SOURCE_DIR "/tests/platform/fixtures/escl-capabilities.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        const auto caps = EsclCapabilities::parse(xml);
        QVERIFY(caps);
        QCOMPARE(caps->makeAndModel, QString("Acme SX-500"));
        QCOMPARE(caps->uuid, QString("u-1"));
        QVERIFY(caps->platen);
        QCOMPARE(caps->platen->maxWidth, 2550);
        QCOMPARE(caps->platen->resolutions, (QList<int>{75, 150, 300, 600}));
        QCOMPARE(caps->platen->documentFormats, (QStringList{"image/jpeg", "application/pdf"}));
        // A feeder described only by its duplex caps scans single-sided too.
        QVERIFY(caps->adfDuplex && caps->adfSimplex);
        QCOMPARE(caps->adfSimplex->resolutions, QList<int>{300});

        // Markup with a foreign root and markup that breaks off both give no result, rather than
        // empty capabilities.
        QVERIFY(!EsclCapabilities::parse("<html><body>nope</body></html>"));
        QVERIFY(!EsclCapabilities::parse("<scan:ScannerCapabilities><broken"));
    }

    void parsesStatus()
    {
        // The prefixes are bound to the short URIs "p" and "s", so the parser must accept elements
        // without their usual namespace URIs.
        const auto status = EsclStatus::parse(
            R"xml(<scan:ScannerStatus xmlns:pwg="p" xmlns:scan="s"><pwg:State>Idle</pwg:State>
               <scan:Jobs><scan:JobInfo><pwg:JobState>Completed</pwg:JobState></scan:JobInfo>
               </scan:Jobs><scan:AdfState>ScannerAdfLoaded</scan:AdfState></scan:ScannerStatus>)xml");
        QVERIFY(status);
        QCOMPARE(status->state, QString("Idle"));
        QVERIFY(status->adfLoaded());
        QVERIFY(!EsclStatus::parse("<other/>"));
    }

    void writesMultiPageTiff()
    {
        QTemporaryDir dir;
        // The sizes bring row padding into play: QImage aligns rows to 4 bytes, so 31 RGB pixels
        // take 93 bytes in a row of 96, and 13 mono pixels take 2 bytes in a row of 4. A writer
        // that passed the padding on as pixels would spoil the page.
        QImage color(31, 20, QImage::Format_RGB888);
        color.fill(QColor(200, 10, 30));
        QImage gray(16, 9, QImage::Format_Grayscale8);
        gray.fill(77);
        QImage mono(13, 7, QImage::Format_Mono);
        mono.fill(1);
        // One pixel differs from the rest, which gives the test two neighbours of different colour
        // to compare after reading back.
        mono.setPixel(3, 2, 0);
        const QString path = dir.filePath("pages.tif");
        QVERIFY(writeTiffPages(path, {color, gray, mono}));
        QImageReader reader(path);
        QCOMPARE(reader.imageCount(), 3);
        const QImage a = reader.read();
        QCOMPARE(a.size(), color.size());
        QCOMPARE(QColor(a.pixel(5, 5)), QColor(200, 10, 30));
        // The reader is moved on explicitly, so each read() below gets the next page.
        QVERIFY(reader.jumpToNextImage());
        const QImage b = reader.read();
        QCOMPARE(qGray(b.pixel(1, 1)), 77);
        QVERIFY(reader.jumpToNextImage());
        const QImage c = reader.read();
        QCOMPARE(c.size(), mono.size());
        // Comparing both pixels with the source catches a page with black and white swapped; the
        // last check makes sure that the two did not merge into one colour.
        QCOMPARE(c.pixel(3, 2) == mono.pixel(3, 2), true);
        QCOMPARE(c.pixel(4, 2) == mono.pixel(4, 2), true);
        QVERIFY(c.pixel(3, 2) != c.pixel(4, 2));
    }

    void browserReportsByMaskAndEnumerates()
    {
        Service service;
        // Keeps real scanners on the network out of the list, which would otherwise add events of
        // their own.
        service.setDnsSdEnabled(false);
        SimulatedScannerSpec usb;
        usb.name = "usb";
        service.simulated().addScanner(usb);
        SimulatedScannerSpec net;
        net.name = "net";
        // The transport is the one setting besides the name in which the two devices differ, so it
        // alone decides which of them passes the mask.
        net.transport = TransportType::tcpip;
        service.simulated().addScanner(net);

        Recorder rec;
        std::unique_ptr<DeviceBrowser> browser =
            startBrowser(service, rec, mask::scanner | mask::remote);
        QVERIFY(rec.enumerated.tryAcquire(1, 5000));
        QStringList events;
        // The copy is made on the service thread, so no callback can change the list meanwhile.
        service.thread().runSync([&] { events = rec.events; });
        QCOMPARE(events, (QStringList{"add net", "enumerated"}));
        service.thread().runSync([&] { browser.reset(); });
    }

    void cancelledScanLeavesNoLateFile()
    {
        Service service;
        service.setDnsSdEnabled(false);
        SimulatedScannerSpec spec;
        // Ten sheets at 20 ms each take about 200 ms, long enough for the cancel to arrive while
        // pages are still coming.
        spec.sheets = 10;
        spec.pageIntervalMs = 20;
        const QString uuid = service.simulated().addScanner(spec);
        QTemporaryDir dir;
        Recorder rec;
        std::shared_ptr<Scanner> scanner;
        service.thread().runSync([&] {
            // There is no browser in this test, so the device is looked up by its UUID directly in
            // the sources.
            for (DeviceSource *s : service.sources())
                for (const auto &d : s->devices())
                    if (d->uuidString() == uuid)
                        scanner = d;
            scanner->setDelegate(&rec);
            scanner->requestOpenSession();
        });
        QVERIFY(rec.opened.tryAcquire(1, 5000));
        service.thread().runSync([&] {
            // Unit, folder and document name are set before requestScan, in the same run on the
            // service thread.
            scanner->requestSelectFunctionalUnit(unit::documentFeeder);
            scanner->setDownloadsDirectory(dir.path());
            scanner->setDocumentName("Seite");
            scanner->requestScan();
        });
        // Waits for the first file, so that the cancel hits a scan that is really under way.
        QTRY_VERIFY(!QDir(dir.path()).isEmpty());
        service.thread().runSync([&] { scanner->cancelScan(); });
        QVERIFY(rec.completed.tryAcquire(1, 5000));
        QCOMPARE(rec.lastError->code(), DeviceError::Code::cancelled);
        const int written = int(QDir(dir.path()).entryList(QDir::Files).size());
        QVERIFY(written < 10);
        // 100 ms is five page intervals: a page still on its way after the cancel would turn up as
        // an extra file in this time.
        QTest::qWait(100);
        QCOMPARE(int(QDir(dir.path()).entryList(QDir::Files).size()), written);

        // A scan into a folder that is gone ends with an error.
        QVERIFY(dir.remove());
        // Uses the session and the feeder chosen above: cancelling ended the scan but not the
        // session.
        service.thread().runSync([&] { scanner->requestScan(); });
        QVERIFY(rec.completed.tryAcquire(1, 5000));
        QVERIFY(rec.lastError && rec.lastError->code() == DeviceError::Code::failed);
        // The recorder is destroyed before the service, so the scanner must stop reporting to it
        // first.
        service.thread().runSync([&] {
            scanner->setDelegate(nullptr);
            scanner.reset();
        });
    }

    void closingTheSessionEndsTheScanAndItsJob()
    {
        // Declared before the service and so destroyed after it, which keeps the server there for
        // as long as the service may talk to it.
        EsclLoopbackServer server;
        QVERIFY(server.start());
        server.setSheets(2);
        Service service;
        service.setDnsSdEnabled(false);
        service.addEsclEndpoint(server.baseUrl());
        QTemporaryDir dir;
        Recorder rec;
        std::unique_ptr<DeviceBrowser> browser = startBrowser(service, rec);
        QVERIFY(rec.enumerated.tryAcquire(1, 5000));
        std::shared_ptr<Scanner> scanner;
        service.thread().runSync([&] {
            scanner = browser->devices().value(0);
            scanner->setDelegate(&rec);
            scanner->requestOpenSession();
        });
        QVERIFY(scanner);
        QVERIFY(rec.opened.tryAcquire(1, 5000));
        // A stalled page request keeps the scan running and its job open until the session is
        // closed.
        server.injectFault("GET", "/NextDocument", EsclLoopbackServer::Fault::stall, 1);
        // Used for both scans; the unit is selected anew for each, as the second one runs in a new
        // session.
        auto startScan = [&] {
            service.thread().runSync([&] {
                scanner->requestSelectFunctionalUnit(unit::documentFeeder);
                scanner->setDownloadsDirectory(dir.path());
                scanner->requestScan();
            });
        };
        startScan();
        // Closing before the server has the job would leave nothing to clean up and prove nothing.
        QTRY_COMPARE(server.openJobs(), 1);
        // Closing the session must end the running scan as cancelled, and the job must disappear
        // from the server as well. The count is polled because the server may see the end of the
        // job later than the recorder.
        service.thread().runSync([&] { scanner->requestCloseSession(); });
        QVERIFY(rec.completed.tryAcquire(1, 5000));
        QCOMPARE(rec.lastError->code(), DeviceError::Code::cancelled);
        QTRY_COMPARE(server.openJobs(), 0);

        // A new session scans again.
        server.setSheets(1);
        service.thread().runSync([&] { scanner->requestOpenSession(); });
        QVERIFY(rec.opened.tryAcquire(1, 5000));
        startScan();
        QVERIFY(rec.completed.tryAcquire(1, 5000));
        QVERIFY(!rec.lastError);
        // With no document name set, the file is called "Scan" plus the page number. That it
        // stands alone also shows that the scan cut short left no file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Scan-1.tif"});
        service.thread().runSync([&] {
            scanner->setDelegate(nullptr);
            scanner.reset();
            browser.reset();
        });
    }

    void findsScannersAnnouncedOverDnsSd()
    {
        if (!avahiDaemonRuns())
            QSKIP("no Avahi daemon on this machine: DNS-SD discovery cannot be tried");
        // Announce a scanner of our own and wait for the browser to find it.
        AvahiSimplePoll *poll = avahi_simple_poll_new();
        int error = 0;
        AvahiClient *client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0),
                                               nullptr, nullptr, &error);
        QVERIFY(client);
        AvahiEntryGroup *group = avahi_entry_group_new(client, nullptr, nullptr);
        QVERIFY(group);
        // A fresh UUID for each run keeps announcements of other runs or devices from being taken
        // for this one.
        const QByteArray uuid = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        const QByteArray txtUuid = "UUID=" + uuid;
        // The null pointers for domain and host leave both to the daemon. The strings after the
        // port are TXT records, and the final nullptr ends their list.
        QCOMPARE(avahi_entry_group_add_service(
                     group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                     "LeafTarn Test " + uuid.left(8), "_uscan._tcp", nullptr, nullptr, 9, "rs=eSCL",
                     "ty=LeafTarn DNS-SD Test", txtUuid.constData(), nullptr),
                 0);
        // Nothing is announced until the group is committed.
        QCOMPARE(avahi_entry_group_commit(group), 0);

        Service service;
        Recorder rec;
        std::unique_ptr<DeviceBrowser> browser = startBrowser(service, rec);
        bool found = false;
        // At most 100 rounds of up to 50 ms, so about five seconds of waiting. Iterating also
        // serves the Avahi client of this test, which no other loop drives.
        for (int i = 0; i < 100 && !found; ++i) {
            avahi_simple_poll_iterate(poll, 50);
            service.thread().runSync([&] {
                // The name expected is the one from the "ty" record, not the service name, which
                // starts with "LeafTarn Test".
                for (const auto &d : browser->devices())
                    found = found || (d->uuidString() == QString::fromLatin1(uuid) &&
                                      d->name() == "LeafTarn DNS-SD Test");
            });
        }
        // Everything is released before the final check, because a failing QVERIFY returns at
        // once. The entry group goes before its client, and the client before its poll.
        service.thread().runSync([&] { browser.reset(); });
        avahi_entry_group_free(group);
        avahi_client_free(client);
        avahi_simple_poll_free(poll);
        QVERIFY(found);
    }
};

QTEST_MAIN(TestImageCapture)
#include "test_imagecapture.moc"
