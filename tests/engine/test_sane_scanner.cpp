/*
 * Runs the SANE driver against SANE's test backend and compares the pages, errors and hardware
 * states it reports. A typical test builds its own driver, often with a profile written as JSON,
 * opens a device and lets the scan helper collect one batch in a Run. The backend's feeder holds
 * ten pages and keeps its count while the handle stays open, so the page counts expected in one
 * test build on each other and its runs cannot be reordered. The last tests hand bytes straight to
 * makeImage and need no device.
 */
#include "engine/sane/SaneError.h"
#include "engine/sane/SaneScanner.h"
#include "tests/support/SaneTestBackend.h"
#include "tests/support/ScanChecks.h"

#include <QJsonDocument>
#include <QTest>

using Source = ScanSettings::Source;
using Mode = ScanSettings::Mode;

namespace {

// A small, quick page: 75 dpi colour from the feeder, no cropping, no blank test.
ScanSettings plainSettings(Source source = Source::front, Mode mode = Mode::color, int dpi = 75)
{
    return rawScanSettings(source, mode, dpi);
}

// A driver whose every device gets the profile written as JSON (empty: none).
SaneScanner::ProfileLookup profile(const QByteArray &json)
{
    // Stays empty for empty JSON, which the lookup then reports as no profile.
    std::optional<ScannerProfile> p;
    if (!json.isEmpty()) {
        p = ScannerProfile::fromJson(QJsonDocument::fromJson(json).object());
        Q_ASSERT(p);
    }
    // Captured by value, because the lookup is used after this function has returned. It ignores
    // the device it is asked about, so the "match" part of a test profile has no say here and may
    // be left empty.
    return [p](const ScannerDevice &) { return p; };
}

struct Run {
    // Pages delivered before a failure stay here, so a test can check both what arrived and what
    // went wrong.
    QList<ScannedPage> pages;
    // Empty when the batch ended normally, which includes a cancelled one.
    std::optional<QString> error;
};

// One batch; cancel answers the cancel query from the number of pages delivered so far and
// the number of times it was asked; afterPage runs on the scanning thread after each page.
Run scan(SaneScanner &driver, const ScanSettings &settings,
         const std::function<bool(int pages, int asked)> &cancel = {},
         const std::function<void(int pages)> &afterPage = {})
{
    Run run;
    int asked = 0;
    try {
        // Without a cancel function the answer is always no, and asked stays 0. Otherwise asked is
        // raised before the call, so the first query sees 1.
        driver.scan(
            settings, [&] { return cancel && cancel(int(run.pages.size()), ++asked); },
            [&](const ScannedPage &page) {
                // The page is added before afterPage runs, so the count passed on includes it: 1
                // after the first page.
                run.pages.append(page);
                if (afterPage)
                    afterPage(int(run.pages.size()));
            });
    } catch (const EngineError &e) {
        // Only engine errors are turned into a result. Any other exception leaves this helper and
        // fails the test.
        run.error = e.description();
    }
    return run;
}

// An image without pixels passes too, so convertsFrames checks the height before it relies on
// this.
bool allPixels(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour)
                return false;
        }
    }
    return true;
}

// qRgb sets alpha to 255, as QImage::pixel does for images without an alpha channel, so whole
// values can be compared.
const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);

} // namespace

class TestSaneScanner : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots, so the test backend is set up before the first driver
    // exists.
    void initTestCase() { SaneTestBackend::install(); }

    void listingLeavesOutSkippedBackends()
    {
        // Gives the empty list below its meaning: the backend is missing there because its name is
        // on the skip list.
        QVERIFY(SaneScanner::skippedBackends().contains("test"));
        SaneScanner driver;
        // The private configuration loads the test backend only, and it is never listed.
        QCOMPARE(driver.listDevices(), QList<ScannerDevice>{});
    }

    void capabilitiesOfTheTestDevice()
    {
        SaneScanner driver;
        // Without an open device the driver answers with empty capabilities and no status instead
        // of throwing.
        QCOMPARE(driver.caps(), ScannerCapabilities());
        QCOMPARE(driver.hardwareStatus(), std::nullopt);

        driver.open(SaneTestBackend::device(0));
        ScannerCapabilities expected;
        expected.sources = {Source::front, Source::flatbed};
        expected.modes = {Mode::color, Mode::gray};
        expected.resolutions = {75, 100, 150, 200, 240, 300, 400, 600, 1200};
        QCOMPARE(driver.caps(), expected);
        // Neither "scan" nor "page-loaded" exists.
        QCOMPARE(driver.hardwareStatus(), std::nullopt);

        driver.close();
        // After closing, the driver reports the same empty capabilities as before it was opened.
        QCOMPARE(driver.caps(), ScannerCapabilities());
    }

    void opensAndSwitchesDevices()
    {
        SaneScanner driver;
        try {
            // There is no test device with this number, so sane_open itself refuses. The error
            // text is made of the call, the device name and SANE's own status text.
            driver.open({ScannerBackendKind::sane, "test:7", "", "", ""});
            QFAIL("no error thrown");
        } catch (const SaneError &e) {
            QCOMPARE(e.kind(), SaneError::Kind::status);
            QCOMPARE(e.description(), QString("sane_open(test:7): Invalid argument"));
        }
        // A failed open leaves no half-open device behind, and the same driver can open another
        // one next.
        QCOMPARE(driver.caps(), ScannerCapabilities());

        driver.open(SaneTestBackend::device(0));
        // Opening it again keeps the handle (a second sane_open would say "Device busy") and
        // the feeder's count of fed pages.
        QCOMPARE(
            scan(driver, plainSettings(), [](int pages, int) { return pages == 4; }).pages.size(),
            4);
        driver.open(SaneTestBackend::device(0));
        // Ten pages less the four already fed. A handle closed and opened again would start over
        // with ten.
        QCOMPARE(scan(driver, plainSettings()).pages.size(), 6);

        // Another device closes the first, so the first opens again afresh.
        driver.open(SaneTestBackend::device(1));
        driver.open(SaneTestBackend::device(0));
        QCOMPARE(scan(driver, plainSettings()).pages.size(), 10);
    }

    void withoutDeviceNothingScans()
    {
        SaneScanner driver;
        try {
            // A missing device is reported by an exception, so the caller can tell it from a batch
            // that found no pages.
            driver.scan(
                plainSettings(), [] { return false; }, [](const ScannedPage &) {});
            QFAIL("no error thrown");
        } catch (const SaneError &e) {
            QCOMPARE(e.kind(), SaneError::Kind::noDevice);
            QCOMPARE(e.description(), QString("Kein Scanner gefunden."));
        }
    }

    void feederBatch_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("colour 75 dpi") << Mode::color << 75 << QImage::Format_RGB888;
        QTest::newRow("gray 150 dpi") << Mode::gray << 150 << QImage::Format_Grayscale8;
    }
    void feederBatch()
    {
        QFETCH(Mode, mode);
        QFETCH(int, dpi);
        QFETCH(QImage::Format, format);
        SaneScanner driver;
        driver.open(SaneTestBackend::device(0));
        const Run run = scan(driver, plainSettings(Source::front, mode, dpi));
        QCOMPARE(run.error, std::nullopt);
        QCOMPARE(run.pages.size(), 10);
        // The set drops duplicates, so ten entries at the end prove that no two pages share an id.
        QSet<QUuid> ids;
        for (const ScannedPage &page : run.pages) {
            QCOMPARE(page.dpi, dpi);
            QCOMPARE(page.image.format(), format);
            QCOMPARE(page.image.width(), SaneTestBackend::a4Width(dpi));
            QCOMPARE(page.image.height(), SaneTestBackend::a4Height(dpi));
            ids.insert(page.id);
        }
        QCOMPARE(ids.size(), 10);
        // The feeder is empty now; the next run finds it filled again.
        QCOMPARE(scan(driver, plainSettings()).pages.size(), 10);
    }

    void flatbedGivesOnePage()
    {
        SaneScanner driver;
        driver.open(SaneTestBackend::device(0));
        const Run run = scan(driver, plainSettings(Source::flatbed, Mode::gray, 100));
        QCOMPARE(run.error, std::nullopt);
        // A flatbed has no empty feeder to end the batch, so the driver has to stop by itself
        // after one page.
        QCOMPARE(run.pages.size(), 1);
        QCOMPARE(run.pages[0].image.size(),
                 QSize(SaneTestBackend::a4Width(100), SaneTestBackend::a4Height(100)));
    }

    void cancelling()
    {
        SaneScanner driver;
        driver.open(SaneTestBackend::device(0));
        // Cancelled before the first page: nothing is fed.
        QCOMPARE(scan(driver, plainSettings(), [](int, int) { return true; }).pages.size(), 0);

        // Cancelled after three pages: those three stay, the next run takes the rest.
        const Run three = scan(driver, plainSettings(), [](int pages, int) { return pages >= 3; });
        // Cancelling is a normal end of the batch and not an error.
        QCOMPARE(three.error, std::nullopt);
        QCOMPARE(three.pages.size(), 3);
        // Ten less the three delivered. The run cancelled before its first page took no sheet, and
        // the second took none beyond its third page.
        QCOMPARE(scan(driver, plainSettings()).pages.size(), 7);
    }

    void cancellingMidPageDropsThePartialPage()
    {
        // Small reads, so a page takes many of them.
        SaneScanner driver(profile(R"({"id":"slow","match":{},
            "options":{"read-limit":true,"read-limit-size":4096}})"));
        driver.open(SaneTestBackend::device(0));
        // Number of queries made when the first page was first seen as delivered, or -1 until
        // then.
        int askedAtFirstPage = -1;
        const Run run = scan(driver, plainSettings(), [&](int pages, int asked) {
            if (pages == 1 && askedAtFirstPage < 0)
                askedAtFirstPage = asked;
            // Says yes at the sixth query after the one stored above: if that was 40, at 46. An A4
            // colour page at 75 dpi has about 1.6 million bytes, some 400 reads of 4096, so this
            // falls inside the second page.
            return pages == 1 && asked > askedAtFirstPage + 5;
        });
        QCOMPARE(run.pages.size(), 1);
        // The next run starts with a fresh frame, not with the rest of the cancelled one.
        const Run next = scan(driver, plainSettings());
        QCOMPARE(next.error, std::nullopt);
        // Ten less the page delivered and less the sheet that was under way when the cancel came.
        // That sheet has left the feeder and is not scanned again.
        QCOMPARE(next.pages.size(), 8);
        // Leftover bytes of the cancelled frame would show up as a page of another size.
        for (const ScannedPage &page : next.pages)
            QCOMPARE(page.image.size(), run.pages[0].image.size());
    }

    void jamMidBatch()
    {
        SaneScanner driver;
        driver.open(SaneTestBackend::device(0));
        // The option is switched between two frames, after the second page is complete, so it is
        // the reading of the third that fails.
        const Run run = scan(driver, plainSettings(), {}, [&](int pages) {
            if (pages == 2)
                QVERIFY(driver.setString("read-return-value", "SANE_STATUS_JAMMED"));
        });
        QCOMPARE(run.error, QString("sane_read: Document feeder jammed"));
        // An error in the third page does not take back the two already delivered.
        QCOMPARE(run.pages.size(), 2);

        // The jammed frame was cancelled: once cleared, the next run gives whole pages.
        QVERIFY(driver.setString("read-return-value", "Default"));
        const Run next = scan(driver, plainSettings());
        QCOMPARE(next.error, std::nullopt);
        // Ten less two delivered pages and less the jammed sheet, which had already been fed.
        QCOMPARE(next.pages.size(), 7);
        for (const ScannedPage &page : next.pages)
            QCOMPARE(page.image.size(), run.pages[0].image.size());
    }

    void profileOptionsAreWritten()
    {
        // The test options stand in for a scan button (a bool) and a paper sensor (an int).
        SaneScanner driver(profile(R"({"id":"p","match":{"backend":"test"},
            "options":{"int":1,"bool-soft-select-soft-detect":true,"test-picture":"Solid white",
                       "no-such-option":3},
            "scanButton":"bool-soft-select-soft-detect","paperSensor":"int"})"));
        driver.open(SaneTestBackend::device(0));
        QVERIFY(driver.caps().hasScanButton);
        QVERIFY(driver.caps().hasPaperSensor);
        // Opening the device does not write these two options yet. Had it done so, both would read
        // true here, as they do after the scan.
        QCOMPARE(driver.hardwareStatus(), (HardwareStatus{false, false}));

        const Run run = scan(driver, plainSettings(Source::flatbed, Mode::gray));
        // "no-such-option" is passed over: a profile may name an option that the device lacks, and
        // the scan still gives its page.
        QCOMPARE(run.pages.size(), 1);
        // The picture option was written as well, since the backend's pages are black when no
        // picture is chosen.
        QVERIFY(allPixels(run.pages[0].image, white));
        QCOMPARE(driver.hardwareStatus(), (HardwareStatus{true, true}));

        QVERIFY(driver.setInt("int", 7));
        // The paper sensor does not take just any nonzero number for a page: 7 reads as no page,
        // while the button is unaffected.
        QCOMPARE(driver.hardwareStatus(), (HardwareStatus{true, false}));
        // An unknown option makes the setter return false and does not throw.
        QVERIFY(!driver.setInt("no-such-option", 1));
    }

    void blankPages_data()
    {
        QTest::addColumn<QByteArray>("profileJson");
        QTest::addColumn<bool>("skipBlank");
        QTest::addColumn<int>("pages");
        // The value "int" should hold after the scan. Here 42 marks the rows whose profile has no
        // "blankSkip", where the scan has to leave the option alone.
        QTest::addColumn<int>("skipOption");
        // Both profiles name "int" as paper sensor, so that hardwareStatus has a value and shows
        // whether the option was set to 1.
        const QByteArray white = R"({"id":"w","match":{},
            "options":{"test-picture":"Solid white"},"paperSensor":"int"})";
        const QByteArray whiteWithSkip = R"({"id":"s","match":{},
            "options":{"test-picture":"Solid white"},"paperSensor":"int",
            "blankSkip":{"option":"int","on":1,"off":0}})";
        // All ten white pages are dropped, and a batch left without pages is still no error.
        QTest::newRow("dropped in software") << white << true << 0 << 42;
        QTest::newRow("kept with skipping off") << white << false << 10 << 42;
        // Ten white pages arrive although skipping is on. With an option of its own the scanner is
        // left to do the dropping, so the software test stays out, and "int" drops nothing in this
        // backend.
        QTest::newRow("the scanner's own option, on") << whiteWithSkip << true << 10 << 1;
        // Switching off is written too: the option gets its "off" value and does not keep what it
        // held before.
        QTest::newRow("the scanner's own option, off") << whiteWithSkip << false << 10 << 0;
    }
    void blankPages()
    {
        QFETCH(QByteArray, profileJson);
        QFETCH(bool, skipBlank);
        QFETCH(int, pages);
        QFETCH(int, skipOption);
        SaneScanner driver(profile(profileJson));
        driver.open(SaneTestBackend::device(0));
        ScanSettings settings = plainSettings();
        settings.skipBlank = skipBlank;
        const Run run = scan(driver, settings);
        QCOMPARE(run.error, std::nullopt);
        QCOMPARE(run.pages.size(), pages);
        // The paper sensor reads 1 only when "int" holds exactly 1.
        QCOMPARE(driver.hardwareStatus()->pageLoaded, skipOption == 1);
        if (skipOption != 42)
            QVERIFY(driver.setInt("int", skipOption == 1 ? 0 : 1));
    }

    void pageHeightForFeederScans()
    {
        SaneScanner driver(profile(R"({"id":"h","match":{},"maxPageHeightMM":100})"));
        driver.open(SaneTestBackend::device(0));
        // The flatbed leaves the scan area alone.
        const Run flatbed = scan(driver, plainSettings(Source::flatbed, Mode::gray, 100));
        QCOMPARE(flatbed.pages.size(), 1);
        QCOMPARE(flatbed.pages[0].image.height(), SaneTestBackend::a4Height(100));

        // Cancelling after one page is enough here, as the area is the same for the whole batch.
        const Run feeder = scan(driver, plainSettings(Source::front, Mode::gray, 100),
                                [](int pages, int) { return pages == 1; });
        QCOMPARE(feeder.pages.size(), 1);
        // 100 mm at 100 dpi is 100 / 25.4 * 100 = 393.7, cut to 393 lines. The width stays that of
        // A4, so the profile limits the height alone.
        QCOMPARE(feeder.pages[0].image.height(), int(100 / 25.4 * 100));
        QCOMPARE(feeder.pages[0].image.width(), SaneTestBackend::a4Width(100));
    }

    void convertsFrames_data()
    {
        QTest::addColumn<Mode>("mode");
        // Holds only the inside of the JSON object; the test puts the braces around it, so
        // "depth":8 becomes {"depth":8}.
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<bool>("a4"); // the hand scanner's frame has a size of its own
        QTest::newRow("gray 8 bit") << Mode::gray << QByteArray(R"("depth":8)")
                                    << QImage::Format_Grayscale8 << black << true;
        // 16-bit samples end in the same 8-bit format as the row above, so later steps need not
        // know two gray depths.
        QTest::newRow("gray 16 bit")
            << Mode::gray << QByteArray(R"("depth":16,"test-picture":"Solid white")")
            << QImage::Format_Grayscale8 << white << true;
        // One bit per sample stays a Mono image and is not widened to gray.
        QTest::newRow("1 bit black")
            << Mode::gray << QByteArray(R"("depth":1)") << QImage::Format_Mono << black << true;
        QTest::newRow("1 bit white")
            << Mode::gray << QByteArray(R"("depth":1,"test-picture":"Solid white")")
            << QImage::Format_Mono << white << true;
        QTest::newRow("colour 16 bit")
            << Mode::color << QByteArray(R"("depth":16,"test-picture":"Solid white")")
            << QImage::Format_RGB888 << white << true;
        // The frame does not announce its height, so the image gets as many lines as were read.
        QTest::newRow("unknown line count") << Mode::gray << QByteArray(R"("hand-scanner":true)")
                                            << QImage::Format_Grayscale8 << black << false;
    }
    void convertsFrames()
    {
        QFETCH(Mode, mode);
        QFETCH(QByteArray, options);
        QFETCH(QImage::Format, format);
        QFETCH(QRgb, colour);
        QFETCH(bool, a4);
        SaneScanner driver(profile(R"({"id":"f","match":{},"options":{)" + options + "}}"));
        driver.open(SaneTestBackend::device(0));
        const Run run = scan(driver, plainSettings(Source::flatbed, mode, 75));
        QCOMPARE(run.error, std::nullopt);
        QCOMPARE(run.pages.size(), 1);
        const QImage &image = run.pages[0].image;
        QCOMPARE(image.format(), format);
        if (a4)
            QCOMPARE(image.size(),
                     QSize(SaneTestBackend::a4Width(75), SaneTestBackend::a4Height(75)));
        // The only size check for the hand scanner's row. It also keeps the pixel test below from
        // passing on an image with next to nothing in it.
        QVERIFY(image.height() > 100);
        QVERIFY(allPixels(image, colour));
    }

    void separateColourFramesFail()
    {
        SaneScanner driver(profile(R"({"id":"3","match":{},"options":{"three-pass":true}})"));
        driver.open(SaneTestBackend::device(0));
        const Run run = scan(driver, plainSettings(Source::front, Mode::color));
        // Frame 2 is SANE_FRAME_RED: the scanner sends the colours one after another, and the
        // driver gives up at the first of them.
        QCOMPARE(run.error, QString("Bildformat wird nicht unterstützt: Frame 2, 8 Bit"));
        QCOMPARE(run.pages.size(), 0);
        // The failed frame was cancelled: a gray page right after works. (The test backend
        // itself loses track of its feeder after a cancelled separate-colour frame, so this
        // stays with one flatbed page.)
        const Run next = scan(driver, plainSettings(Source::flatbed, Mode::gray));
        QCOMPARE(next.error, std::nullopt);
        QCOMPARE(next.pages.size(), 1);
    }

    void makesImages_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("bytesPerLine");
        QTest::addColumn<int>("pixelsPerLine");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size"); // invalid: no image
        const int gray = SANE_FRAME_GRAY, rgb = SANE_FRAME_RGB;
        // A line count of -1 means unknown, so the height comes from the data: 10000 bytes / 1000
        // per line = 10 lines.
        QTest::newRow("unknown line count")
            << gray << 1000 << 1000 << -1 << 8 << QByteArray(10000, 'x') << QSize(1000, 10);
        // 10500 / 1000 leaves 500 bytes over, half a line, which is not filled up but dropped.
        QTest::newRow("partial last line dropped")
            << gray << 1000 << 1000 << -1 << 8 << QByteArray(10500, 'x') << QSize(1000, 10);
        // The height is the smaller of the lines announced and the whole lines read: 20 were
        // announced and 10 arrived.
        QTest::newRow("short frame: only lines read")
            << gray << 1000 << 1000 << 20 << 8 << QByteArray(10000, 'x') << QSize(1000, 10);
        // The other way round: 300 / 30 gives 10 lines, but only the 2 announced are kept.
        QTest::newRow("long frame: announced lines")
            << rgb << 30 << 10 << 2 << 8 << QByteArray(300, 'x') << QSize(10, 2);
        // Ten colour pixels need 30 bytes and each row has 32, so rows must be stepped by
        // bytesPerLine and not by the pixel width.
        QTest::newRow("padded rows")
            << rgb << 32 << 10 << 3 << 8 << QByteArray(96, 'x') << QSize(10, 3);
        QTest::newRow("less than a line")
            << gray << 1000 << 1000 << -1 << 8 << QByteArray(999, 'x') << QSize();
        // The height comes from a division by the bytes per line, so 0 has to be caught before it.
        QTest::newRow("no bytes per line")
            << gray << 0 << 10 << 1 << 8 << QByteArray(10, 'x') << QSize();
        QTest::newRow("no width") << gray << 10 << 0 << 1 << 8 << QByteArray(10, 'x') << QSize();
        // Ten colour pixels need 30 bytes but a row has 20. Copying by width would read past the
        // row, and past the data in the last one.
        QTest::newRow("rows too narrow for colour")
            << rgb << 20 << 10 << 2 << 8 << QByteArray(40, 'x') << QSize();
        // Ten 16-bit samples need 20 bytes and a row has 10.
        QTest::newRow("rows too narrow for 16 bit")
            << gray << 10 << 10 << 2 << 16 << QByteArray(20, 'x') << QSize();
        // Eight pixels share a byte, so 16 pixels fit in 2 bytes and the 4 bytes make 2 lines.
        QTest::newRow("1 bit") << gray << 2 << 16 << 2 << 1 << QByteArray(4, '\xff')
                               << QSize(16, 2);
    }
    void makesImages()
    {
        QFETCH(int, format);
        QFETCH(int, bytesPerLine);
        QFETCH(int, pixelsPerLine);
        QFETCH(int, lines);
        QFETCH(int, depth);
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        const auto image =
            SaneScanner::makeImage(format, bytesPerLine, pixelsPerLine, lines, depth, data);
        // A default QSize is invalid and stands for no image. Sizes that cannot work give an empty
        // optional, while unsupported formats throw, as refusesOtherFrames checks.
        QCOMPARE(image.has_value(), size.isValid());
        if (image)
            QCOMPARE(image->size(), size);
    }

    void convertsSamples()
    {
        // SANE line art marks black with 1.
        const auto mono = SaneScanner::makeImage(SANE_FRAME_GRAY, 1, 8, 2, 1, "\xff\x0f");
        QVERIFY(mono);
        QCOMPARE(mono->pixel(0, 0), black);
        QCOMPARE(mono->pixel(7, 0), black);
        // The second row is 0x0f, or 00001111 with the leftmost pixel in the highest bit: pixels 0
        // to 3 are white and 4 to 7 black.
        QCOMPARE(mono->pixel(0, 1), white);
        QCOMPARE(mono->pixel(4, 1), black);

        // 16-bit samples keep their high byte.
        QByteArray wide;
        // Appended in the machine's own byte order, which is how SANE delivers 16-bit samples. The
        // high byte is therefore not at the same place on every machine.
        for (quint16 sample : {quint16(0x80ff), quint16(0x1000), quint16(0xff01), quint16(0)})
            wide.append(reinterpret_cast<const char *>(&sample), 2);
        const auto gray = SaneScanner::makeImage(SANE_FRAME_GRAY, 4, 2, 2, 16, wide);
        QVERIFY(gray);
        QCOMPARE(gray->format(), QImage::Format_Grayscale8);
        // 0x80ff becomes 0x80: the low byte is cut off, not rounded up to 0x81.
        QCOMPARE(qGray(gray->pixel(0, 0)), 0x80);
        QCOMPARE(qGray(gray->pixel(1, 0)), 0x10);
        QCOMPARE(qGray(gray->pixel(0, 1)), 0xff);
        QCOMPARE(qGray(gray->pixel(1, 1)), 0);

        const auto colour =
            SaneScanner::makeImage(SANE_FRAME_RGB, 6, 2, 1, 8, "\x10\x20\x30\x40\x50\x60");
        QVERIFY(colour);
        // Pixel 1 takes bytes 3 to 5 in the order red, green, blue. Swapped channels would give
        // another value.
        QCOMPARE(colour->pixel(1, 0), qRgb(0x40, 0x50, 0x60));
    }

    void refusesOtherFrames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("text");
        QTest::newRow("red frame") << int(SANE_FRAME_RED) << 8 << "Frame 2, 8 Bit";
        // The text says 8 bits for a 16-bit frame, because it names the depth the samples are
        // reduced to and not the one passed in.
        QTest::newRow("16-bit blue frame") << int(SANE_FRAME_BLUE) << 16 << "Frame 4, 8 Bit";
        QTest::newRow("1-bit colour") << int(SANE_FRAME_RGB) << 1 << "Frame 1, 1 Bit";
        QTest::newRow("4-bit gray") << int(SANE_FRAME_GRAY) << 4 << "Frame 0, 4 Bit";
    }
    void refusesOtherFrames()
    {
        QFETCH(int, format);
        QFETCH(int, depth);
        QFETCH(QString, text);
        try {
            // The sizes are made to fit each row: 8 pixels need at most 48 bytes of the 64 in a
            // line, and 2 lines fill the 128 bytes. Only the format or depth is left as a reason
            // to refuse.
            SaneScanner::makeImage(format, 64, 8, 2, depth, QByteArray(128, '\0'));
            QFAIL("no error thrown");
        } catch (const SaneError &e) {
            QCOMPARE(e.kind(), SaneError::Kind::unsupportedFormat);
            QCOMPARE(e.description(), "Bildformat wird nicht unterstützt: " + text);
        }
    }
};

// QImage works without a GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestSaneScanner)
#include "test_sane_scanner.moc"
