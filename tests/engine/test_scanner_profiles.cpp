/*
 * Checks how scanner profiles are decoded from JSON, joined from several files and matched to a
 * device. Most tests write their JSON into a temporary folder through writeFile, then pass the
 * path to loadFile, which gives an optional list for one file, or to load, which joins files in
 * the order given. The joined list goes to firstMatch, so the order of files and of profiles in
 * them decides the result. The last three tests use the real candidate paths instead; the
 * process-wide list behind profile() and all() is touched only in the final one, after the user
 * file is written.
 */
#include "engine/ScannerProfiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The QFile is closed, and so written out, by its destructor on return; the path handed back can
// be read at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Only name and model vary, since the match rules in these tests ask for nothing but a backend and
// a model.
ScannerDevice sane(const QString &name, const QString &model)
{
    return {ScannerBackendKind::sane, name, "Vendor", model, "sheetfed scanner"};
}

// Overlaps with appFile on purpose: both fit a fi-7160 on the fujitsu backend, so the id found
// tells which file came first.
const QByteArray userFile = R"({"profiles":[
    {"id":"user-fi","match":{"backend":"fujitsu","model":"fi-7160"},"scanButton":"scan-btn"}]})";
// The upper-case backend and the shortened model let a test see that case is ignored and that part
// of a model name is enough. app-ic has no model rule and so takes any model of its backend.
const QByteArray appFile = R"({"profiles":[
    {"id":"app-fi","match":{"backend":"FUJITSU","model":"fi-"},"options":{"swcrop":true}},
    {"id":"app-ic","match":{"backend":"imagecapture"}}]})";

} // namespace

class TestScannerProfiles : public QObject {
    Q_OBJECT
private slots:
    void decodesEveryField()
    {
        QTemporaryDir dir;
        // The options stand in the order b, a, c so that sorting by name shows in the result. The
        // unknown key "comment" must not make the file fail, and a null paperSensor must decode
        // like an absent one.
        const QString path = writeFile(dir, "p.json", R"({"comment":"ignored","profiles":[{
            "id":"x","name":"X","match":{"backend":"epsonds","model":"DS-"},
            "options":{"b":true,"a":1,"c":"1"},
            "blankSkip":{"option":"skip","on":1,"off":0},
            "maxPageHeightMM":5588,"scanButton":"btn","paperSensor":null}]})");
        const auto list = ScannerProfiles::loadFile(path);
        QVERIFY(list.has_value());
        QCOMPARE(list->size(), 1);
        const ScannerProfile &p = list->first();
        QCOMPARE(p.id, QString("x"));
        QCOMPARE(p.name.value_or(""), QString("X"));
        QCOMPARE(p.match.backend.value_or(""), QString("epsonds"));
        QCOMPARE(p.match.model.value_or(""), QString("DS-"));
        QVERIFY(p.options.has_value());
        // Written in option-name order.
        QCOMPARE(p.options->size(), 3);
        QCOMPARE(p.options->at(0).first, QString("a"));
        // The values 1, true and "1" must stay an int, a bool and a string; a conversion between
        // them would make one of these checks fail.
        QVERIFY(std::holds_alternative<int>(p.options->at(0).second));
        QCOMPARE(p.options->at(1).first, QString("b"));
        QVERIFY(std::holds_alternative<bool>(p.options->at(1).second));
        QVERIFY(std::holds_alternative<QString>(p.options->at(2).second));
        QCOMPARE(std::get<QString>(p.options->at(2).second), QString("1"));
        QVERIFY(p.blankSkip.has_value());
        QCOMPARE(p.blankSkip->option, QString("skip"));
        QCOMPARE(p.blankSkip->on, 1);
        QCOMPARE(p.maxPageHeightMM.value_or(0), 5588);
        QCOMPARE(p.scanButton.value_or(""), QString("btn"));
        QVERIFY(!p.paperSensor.has_value());
    }

    void badFileSkippedWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{profiles:");
        QTest::newRow("no profiles key") << QByteArray(R"({"list":[]})");
        // One profile without a match rejects the whole file, its neighbour included.
        QTest::newRow("missing match")
            << QByteArray(R"({"profiles":[{"id":"ok","match":{}},{"id":"bad"}]})");
        QTest::newRow("missing id") << QByteArray(R"({"profiles":[{"match":{}}]})");
        QTest::newRow("blankSkip incomplete")
            << QByteArray(R"({"profiles":[{"id":"a","match":{},"blankSkip":{"option":"s","on":1}}]})");
        // Option values are seen as bool, int or string in decodesEveryField; 1.5 is none of these
        // and must not be rounded to fit.
        QTest::newRow("fractional option")
            << QByteArray(R"({"profiles":[{"id":"a","match":{},"options":{"x":1.5}}]})");
        QTest::newRow("array option")
            << QByteArray(R"({"profiles":[{"id":"a","match":{},"options":{"x":[1]}}]})");
        QTest::newRow("wrong type for model")
            << QByteArray(R"({"profiles":[{"id":"a","match":{"model":3}}]})");
        // A number written as a string is not converted.
        QTest::newRow("string page height")
            << QByteArray(R"({"profiles":[{"id":"a","match":{},"maxPageHeightMM":"300"}]})");
    }
    void badFileSkippedWhole()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(!ScannerProfiles::loadFile(writeFile(dir, "bad.json", content)).has_value());
        const QString good = writeFile(dir, "good.json", appFile);
        // The bad file stands ahead of the good one: load has to skip it and go on, which leaves
        // the two profiles of appFile in their own order.
        const auto joined = ScannerProfiles::load({dir.filePath("bad.json"), good});
        QCOMPARE(joined.size(), 2);
        QCOMPARE(joined.first().id, QString("app-fi"));
    }

    void missingFilesGiveNothing()
    {
        QTemporaryDir dir;
        // Neither path exists. That gives an empty list, not a failure, and firstMatch on it gives
        // no value.
        const auto list = ScannerProfiles::load({dir.filePath("none.json"), dir.filePath("x")});
        QVERIFY(list.isEmpty());
        QVERIFY(!ScannerProfiles::firstMatch(list, sane("fujitsu:1", "fi-7160")).has_value());
    }

    void matches_data()
    {
        QTest::addColumn<ScannerDevice>("device");
        QTest::addColumn<QString>("expected"); // empty: no profile
        // Fits user-fi and app-fi alike; the user file is loaded first and wins.
        QTest::newRow("user file first") << sane("fujitsu:fi-7160:1", "fi-7160") << "user-fi";
        QTest::newRow("backend case-insensitive, app file")
            << sane("fujitsu:libusb:001", "FI-6130") << "app-fi";
        // "fuji" is only the beginning of "fujitsu". Unlike the model, the backend has to agree as
        // a whole.
        QTest::newRow("backend prefix is not enough") << sane("fuji:1", "fi-7160") << "";
        QTest::newRow("other backend") << sane("epsonds:1", "fi-7160") << "";
        // The name tells no backend here, so the device's kind has to decide. The model alone does
        // not lead to user-fi, whose rule also asks for fujitsu.
        QTest::newRow("imagecapture profile fits system device")
            << ScannerDevice{ScannerBackendKind::imageCapture, "UUID", "", "fi-7160", ""}
            << "app-ic";
        QTest::newRow("name without pieces counts as imagecapture")
            << sane(":::", "Something") << "app-ic";
    }
    void matches()
    {
        QFETCH(ScannerDevice, device);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const auto list = ScannerProfiles::load(
            {writeFile(dir, "user.json", userFile), writeFile(dir, "app.json", appFile)});
        const auto p = ScannerProfiles::firstMatch(list, device);
        // No match becomes a null QString, which compares equal to the empty string in the table.
        QCOMPARE(p ? p->id : QString(), expected);
    }

    void emptyModelFitsWholeBackend()
    {
        QTemporaryDir dir;
        const auto list = ScannerProfiles::load({writeFile(
            dir, "p.json", R"({"profiles":[{"id":"any-canon","match":{"backend":"canon_dr","model":""}}]})")});
        const auto p = ScannerProfiles::firstMatch(list, sane("canon_dr:1", "DR-C225"));
        QVERIFY(p.has_value());
        // The empty model has to stay a value after decoding and yet fit every model of the
        // backend.
        QVERIFY(p->match.model.has_value());
    }

    void candidateFilesUserFirst()
    {
        // The order matters: load keeps it and firstMatch stops at the first fit, so a user's
        // profile can override a shipped one.
        const QStringList files = ScannerProfiles::candidateFiles();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.first(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                    + "/LeafTarn/ScannerProfiles.json");
        QVERIFY(files.last().endsWith("/resources/ScannerProfiles.json"));
    }

    void shippedFileLoads()
    {
        const QString shipped = ScannerProfiles::candidateFiles().last();
        const auto list = ScannerProfiles::loadFile(shipped);
        QVERIFY2(list.has_value(), qPrintable(shipped));
        QVERIFY(!list->isEmpty());
        bool hasModelRule = false;
        for (const ScannerProfile &p : *list) {
            // Stays true once one profile has a non-empty model rule; backend-only profiles are
            // allowed beside it.
            hasModelRule |= p.match.model.has_value() && !p.match.model->isEmpty();
            // A rule-less profile would fit every scanner.
            QVERIFY2(!p.match.backend.value_or("").isEmpty() || !p.match.model.value_or("").isEmpty(),
                     qPrintable(p.id));
        }
        QVERIFY(hasModelRule);
    }

    void userFileWinsInProcessList()
    {
        // The process-wide list reads $XDG_DATA_HOME, which the test runner made fresh.
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + "/LeafTarn";
        // The folder may not exist yet, and QFile does not create folders. The file has to be
        // complete on disk before profile() is called below.
        QDir().mkpath(dir);
        QFile f(dir + "/ScannerProfiles.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"profiles":[{"id":"mine","match":{"backend":"fujitsu"}}]})");
        f.close();
        const auto p = ScannerProfiles::profile(sane("fujitsu:1", "fi-7160"));
        QVERIFY(p.has_value());
        QCOMPARE(p->id, QString("mine"));
        // The user file holds one profile, so a larger list shows that the shipped profiles follow
        // it and are not replaced by it.
        QVERIFY(ScannerProfiles::all().size() > 1);
    }
};

QTEST_GUILESS_MAIN(TestScannerProfiles)
#include "test_scanner_profiles.moc"
