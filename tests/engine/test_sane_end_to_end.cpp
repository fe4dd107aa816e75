/*
 * Takes a feeder batch through the model, from profile file to saved PDF, and lets the external
 * qpdf program judge the result. The order matters: backend and profile file are in place before
 * the model is built, the device is chosen before the scan starts, and saving waits until the
 * model is idle again. Scan and save both finish asynchronously, so each is awaited for up to 60
 * seconds.
 */
#include "engine/ScanModel.h"
#include "engine/sane/SaneScanner.h"
#include "platform/UserDefaults.h"
#include "tests/support/SaneTestBackend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A nonzero exit code gives -1 and output that is no number gives 0, so neither can pass for the
// ten pages expected below.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start("qpdf", {"--show-npages", pdf});
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed().toInt() : -1;
}

} // namespace

// The scan model with the real hub and SANE driver, against SANE's test scanner.
class TestSaneEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SaneTestBackend::install();
        // The user's profile for the test backend: pages with something on them.
        const QString dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/LeafTarn";
        QVERIFY(QDir().mkpath(dir));
        QFile f(dir + "/ScannerProfiles.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Blank skipping stays on in the scan below, so the pages need a picture that survives it,
        // or the count of ten would fail.
        f.write(R"({"profiles":[{"id":"test","match":{"backend":"test"},
                    "options":{"test-picture":"Color pattern"}}]})");
    }

    void scansAFeederBatchAndSavesIt()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("settings.ini"));
        ScanModel model(
            [] {
                return std::vector<std::shared_ptr<ScannerDriver>>{std::make_shared<SaneScanner>()};
            },
            &defaults);
        model.setOcrEnabled(false);
        ScanSettings settings; // duplex, crop and blank skipping on
        settings.resolution = 100;
        model.setSettings(settings);

        model.setSelectedDevice(SaneTestBackend::device(0));
        // The device offers no duplex: the settings move to its feeder.
        QTRY_COMPARE(model.capabilities().sources,
                     (QList<ScanSettings::Source>{ScanSettings::Source::front,
                                                  ScanSettings::Source::flatbed}));
        QCOMPARE(model.settings().source, ScanSettings::Source::front);

        model.startScan(false);
        // The state has left idle by the time startScan returns; otherwise the wait below could
        // end at once on the idle state from before the scan.
        QVERIFY(!model.state().isIdle());
        QTRY_VERIFY_WITH_TIMEOUT(model.state().isIdle(), 60000);
        QCOMPARE(model.errorMessage(), std::nullopt);
        QCOMPARE(model.documents().size(), 1);
        const ScanDocument document = model.documents().first();
        QCOMPARE(document.pages.size(), 10);
        for (const ScannedPage &page : document.pages)
            QCOMPARE(page.dpi, 100);

        const QString pdf = dir.filePath("stapel.pdf");
        bool saved = false;
        model.saveDocument(document, QUrl::fromLocalFile(pdf), false, [&] { saved = true; });
        QTRY_VERIFY_WITH_TIMEOUT(saved, 60000);
        QCOMPARE(model.errorMessage(), std::nullopt);
        QCOMPARE(pdfPages(pdf), 10);
        QCOMPARE(QProcess::execute("qpdf", {"--check", pdf}), 0);
        // A saved document leaves the model's list.
        QVERIFY(model.documents().isEmpty());
    }
};

QTEST_MAIN(TestSaneEndToEnd)
#include "test_sane_end_to_end.moc"
