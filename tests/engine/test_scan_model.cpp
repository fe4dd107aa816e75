/*
 * Checks how ScanModel starts, persists its settings and runs scanner work on a separate thread.
 * The persistence tests put values into the fixture's UserDefaults, then compare what the model
 * reports with what the defaults hold afterwards. The scanner tests use a ScanModelProbe:
 * submitToScanner hands a job to the queue thread, the job gets a ScannerHub there, and results
 * come back through a reply path taken beforehand.
 */
#include "engine/ScanModel.h"
#include "tests/support/ModelFixture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

Q_DECLARE_METATYPE(ScanSettings)

namespace {

// Tells which thread it was destroyed on.
class TrackedDriver : public FakeScannerDriver {
public:
    explicit TrackedDriver(std::shared_ptr<QString> destroyedOn) : m_destroyedOn(destroyedOn) {}
    // The name is taken where the last shared_ptr to the driver is released, so it shows which
    // thread let go of it. The string stays empty as long as the driver lives.
    ~TrackedDriver() override { *m_destroyedOn = QThread::currentThread()->objectName(); }

private:
    std::shared_ptr<QString> m_destroyedOn;
};

QJsonObject storedObject(UserDefaults &defaults, const QString &key)
{
    return defaults.jsonValue(key).value_or(QJsonValue()).toObject();
}

const QStringList persistedKeys{"scan.settings", "scan.ocr", "scan.hwbutton",
                                "scan.removeAfterSave"};

} // namespace

class TestScanModel : public QObject {
    Q_OBJECT
private slots:
    void startsWithDefaultsAndWritesNothing()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        QCOMPARE(m.settings(), ScanSettings());
        QVERIFY(m.ocrEnabled());
        QVERIFY(m.hardwareButtonEnabled());
        QVERIFY(m.removeAfterSave());
        QVERIFY(!m.pageLoaded());
        QCOMPARE(m.capabilities(), ScannerCapabilities());
        QCOMPARE(m.statusMessage(), QString("Bereit"));
        QVERIFY(m.state().isIdle());
        QVERIFY(m.documents().isEmpty());
        QVERIFY(!m.currentDocumentID());
        QVERIFY(!m.selectedDevice());
        QVERIFY(!m.errorMessage());
        QVERIFY(!m.previewIndex());
        QCOMPARE(m.nextDocumentNumber(), 1);
        for (const QString &key : persistedKeys)
            QVERIFY2(!f.defaults().contains(key), qPrintable(key));
    }

    void restoresStoredSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ScanSettings>("expected");
        // True where the stored text is replaced by the full set of keys, false where it has to
        // stay character for character as it was.
        QTest::addColumn<bool>("rewritten");
        ScanSettings back;
        back.source = ScanSettings::Source::back;
        ScanSettings custom;
        custom.source = ScanSettings::Source::flatbed;
        custom.mode = ScanSettings::Mode::lineart;
        custom.resolution = 600;
        custom.autoCrop = false;
        custom.skipBlank = false;
        custom.blankSeparates = true;

        QTest::newRow("old source name is rewritten with all keys")
            << R"({"source":"ADF Back"})" << back << true;
        QTest::newRow("every key")
            << QString::fromUtf8(QJsonDocument(custom.toJson()).toJson()) << custom << true;
        // From here on the input can't be used: the model falls back to the default settings and
        // leaves the text alone, so reading bad settings does not overwrite them.
        QTest::newRow("mode that is no raw value")
            << R"({"mode":"color"})" << ScanSettings() << false;
        QTest::newRow("Bool of the wrong type")
            << R"({"skipBlank":"yes"})" << ScanSettings() << false;
        QTest::newRow("not JSON") << "{source" << ScanSettings() << false;
        QTest::newRow("not an object") << "[1,2]" << ScanSettings() << false;
    }

    void restoresStoredSettings()
    {
        QFETCH(QString, stored);
        QFETCH(ScanSettings, expected);
        QFETCH(bool, rewritten);
        ModelFixture f;
        f.defaults().setString("scan.settings", stored);

        QCOMPARE(f.model().settings(), expected);
        if (rewritten) {
            const QJsonObject object = storedObject(f.defaults(), "scan.settings");
            QCOMPARE(object, expected.toJson());
            // Equality alone would also hold if toJson left out a field on both sides; the count
            // demands one key for each of the six fields set in custom.
            QCOMPARE(object.size(), 6);
        } else {
            QCOMPARE(f.defaults().stringValue("scan.settings"), stored);
        }
    }

    void restoresStoredBools_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<bool>("expected");
        for (const QString &key :
             QStringList{"scan.ocr", "scan.hwbutton", "scan.removeAfterSave"}) {
            // Three keys with three rows each give nine cases. An absent flag counts as true, so
            // only the false row shows that the stored value is really read.
            QTest::addRow("%s absent", qPrintable(key)) << key << QVariant() << true;
            QTest::addRow("%s false", qPrintable(key)) << key << QVariant(false) << false;
            QTest::addRow("%s true", qPrintable(key)) << key << QVariant(true) << true;
        }
    }

    void restoresStoredBools()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        ModelFixture f;
        if (stored.isValid())
            f.defaults().setBool(key, stored.toBool());
        ScanModel &m = f.model();
        const bool value = key == "scan.ocr"        ? m.ocrEnabled()
                           : key == "scan.hwbutton" ? m.hardwareButtonEnabled()
                                                    : m.removeAfterSave();
        QCOMPARE(value, expected);
        QCOMPARE(f.defaults().contains(key), stored.isValid());
        // Only the key that was stored is touched.
        for (const QString &other : persistedKeys)
            if (other != key)
                QVERIFY2(!f.defaults().contains(other), qPrintable(other));
    }

    void everyAssignmentStores_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &key : persistedKeys)
            QTest::newRow(qPrintable(key)) << key;
    }

    void everyAssignmentStores()
    {
        QFETCH(QString, key);
        ModelFixture f;
        ScanModel &m = f.model();
        QSignalSpy settingsSpy(&m, &ScanModel::settingsChanged);
        QSignalSpy boolSpy(&m, key == "scan.ocr"        ? &ScanModel::ocrEnabledChanged
                               : key == "scan.hwbutton" ? &ScanModel::hardwareButtonEnabledChanged
                                                        : &ScanModel::removeAfterSaveChanged);
        const auto assign = [&](bool changed) {
            if (key == "scan.settings") {
                ScanSettings s = m.settings();
                if (changed)
                    s.resolution = 600;
                m.setSettings(s);
            } else if (key == "scan.ocr") {
                m.setOcrEnabled(changed ? !m.ocrEnabled() : m.ocrEnabled());
            } else if (key == "scan.hwbutton") {
                m.setHardwareButtonEnabled(changed ? !m.hardwareButtonEnabled()
                                                   : m.hardwareButtonEnabled());
            } else {
                m.setRemoveAfterSave(changed ? !m.removeAfterSave() : m.removeAfterSave());
            }
        };

        // An unchanged value is stored too, but announces nothing.
        assign(false);
        QVERIFY(f.defaults().contains(key));
        // Removing the key first proves that the second equal assignment writes again instead of
        // being skipped because the model already holds that value.
        f.defaults().remove(key);
        assign(false);
        QVERIFY(f.defaults().contains(key));
        QCOMPARE(settingsSpy.size() + boolSpy.size(), 0);

        assign(true);
        if (key == "scan.settings") {
            QCOMPARE(storedObject(f.defaults(), key).value("resolution").toInt(), 600);
            QCOMPARE(settingsSpy.size(), 1);
        } else {
            // The flags start as true, so the flip stores false. The fallback of true makes a
            // missing key fail here.
            QCOMPARE(f.defaults().boolValue(key, true), false);
            QCOMPARE(boolSpy.size(), 1);
        }

        // A new model reads back what was stored.
        f.resetModel();
        if (key == "scan.settings")
            QCOMPARE(f.model().settings().resolution, 600);
        else if (key == "scan.ocr")
            QVERIFY(!f.model().ocrEnabled());
        else if (key == "scan.hwbutton")
            QVERIFY(!f.model().hardwareButtonEnabled());
        else
            QVERIFY(!f.model().removeAfterSave());
    }

    void hubIsBuiltOnTheQueueOnFirstUse()
    {
        ModelFixture f;
        ScanModelProbe m(f.factory(), &f.defaults());
        QTest::qWait(20);
        QCOMPARE(f.driverBuilds(), 0);

        QList<ScannerBackendKind> order;
        QString builtOn;
        bool done = false;
        // The reply path is taken on the test's thread, so the job needs no access to m. kinds and
        // thread are copied into the reply because they are locals of the job and may be gone when
        // it runs; order, builtOn and done live in the test, which waits for done.
        m.submitToScanner([&, reply = m.replyPath()](ScannerHub &hub) {
            QList<ScannerBackendKind> kinds;
            for (const auto &driver : hub.drivers())
                kinds << driver->backend();
            const QString thread = QThread::currentThread()->objectName();
            reply([&, kinds, thread](ScanModel &) {
                order = kinds;
                builtOn = thread;
                done = true;
            });
        });
        // A second job would raise driverBuilds to 2 if the hub were built for each job. The short
        // wait before the last check leaves it time to run.
        m.submitToScanner([](ScannerHub &) {});
        QTRY_VERIFY(done);
        QCOMPARE(builtOn, QString("de.leaftarn.scanner"));
        QCOMPARE(order, (QList{ScannerBackendKind::sane, ScannerBackendKind::imageCapture}));
        QTest::qWait(20);
        QCOMPARE(f.driverBuilds(), 1);
    }

    // A scan of 50 pages at 200 ms each takes about 10 s. The model is destroyed roughly 450 ms
    // into it, so ending in under a second is only possible if the scan is cut short.
    void destroyingDuringASlowScanEndsCleanly()
    {
        ModelFixture f;
        auto destroyedOn = std::make_shared<QString>();
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto delivered = std::make_shared<std::atomic<int>>(0);
        auto m = std::make_unique<ScanModelProbe>(
            [destroyedOn] {
                // The test keeps no reference to the driver: with one, the driver would outlive
                // the hub and be destroyed on the test's thread.
                auto driver = std::make_shared<TrackedDriver>(destroyedOn);
                driver->setPages(QList<QImage>(50, FakeScannerDriver::samplePage()));
                driver->setPageDelayMs(200);
                return std::vector<std::shared_ptr<ScannerDriver>>{driver};
            },
            &f.defaults());
        const ScannerDevice device{ScannerBackendKind::sane, "fake:0", "Acme", "S1", "sheetfed"};
        // The job captures copies of the flag, the reply path and the shared counters, but not m,
        // because it is still running while m is destroyed.
        m->submitToScanner([device, started, delivered, flag = m->cancelFlag(),
                            reply = m->replyPath()](ScannerHub &hub) {
            hub.open(device);
            started->store(true);
            hub.current()->scan(
                ScanSettings(), [flag] { return flag->value(); },
                [&](const ScannedPage &) {
                    ++*delivered;
                    reply([](ScanModel &model) { model.setStatusMessage("Seite"); });
                });
        });
        // Waits until the job has opened the device, so that the 450 ms cover the scan and not the
        // building of the hub.
        QTRY_VERIFY(started->load());
        QTest::qWait(450); // a page or two are delivered

        QElapsedTimer clock;
        clock.start();
        m.reset();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // Reading the name right after the reset works only if destruction waits for the scanner
        // thread to release the driver; otherwise it would still be empty.
        QCOMPARE(*destroyedOn, QString("de.leaftarn.scanner"));
        QVERIFY(delivered->load() < 50);
        QTest::qWait(50); // replies still under way are dropped
    }
};

QTEST_GUILESS_MAIN(TestScanModel)
#include "test_scan_model.moc"
