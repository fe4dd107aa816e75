/*
 * Checks a history of saved files against a settings store that lives in a temporary directory. A
 * history reads the store when it is constructed, so a test that needs stored data seeds it first
 * and builds the history afterwards. Changes then go in through the history's own calls or through
 * a model it is attached to. The results are read twice, as entries in memory and as the raw JSON
 * text under one key. Each test and each data row starts with a fresh store.
 */
#include "platform/UserDefaults.h"
#include "tests/support/ModelFixture.h"
#include "workspace/SaveHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has to equal the key the history itself uses, because stored() and store() go around the history
// and straight to the settings.
const QString key = "history.saved";

QUrl file(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

QStringList paths(const SaveHistory &history)
{
    QStringList out;
    for (const HistoryEntry &e : history.entries())
        out << e.path;
    return out;
}

// A stored list of entries for /a/0.pdf … /a/<n-1>.pdf, newest first.
QByteArray storedList(int n)
{
    QJsonArray array;
    // Entry i has i + 1 pages and is i minutes older than entry 0: i = 2 gives /a/2.pdf with 3
    // pages at 1699999880.
    for (int i = 0; i < n; ++i)
        array.append(HistoryEntry{QUuid::createUuid(), QString("/a/%1.pdf").arg(i), i + 1,
                                  QDateTime::fromSecsSinceEpoch(1700000000 - i * 60)}
                         .toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSaveHistory : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so it is destroyed first, while the directory of its file still
    // exists.
    std::unique_ptr<UserDefaults> m_defaults;

    // The fallback is not valid JSON, so a missing key cannot pass for a stored empty list, which
    // reads "[]".
    QByteArray stored() const { return m_defaults->rawJson(key).value_or("<none>"); }
    // The text is passed on unparsed, which lets a test seed malformed JSON.
    void store(const QByteArray &raw) { m_defaults->setString(key, QString::fromUtf8(raw)); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<UserDefaults>(m_dir->filePath("defaults.ini"));
    }

    void startsEmptyAndWritesNothing()
    {
        // Constructing on a missing key must leave the key missing, unlike loading a readable
        // list, which rewrites it.
        SaveHistory history(m_defaults.get());
        QVERIFY(history.entries().isEmpty());
        QVERIFY(!m_defaults->contains(key));
    }

    void recordPutsTheFileFirstOnce()
    {
        SaveHistory history(m_defaults.get());
        QSignalSpy changes(&history, &SaveHistory::entriesChanged);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        history.record(file("/home/a/Dokumente/Rechnungen/März 1.pdf"), 3);
        // One record into a list with room announces two changes; with a full list it is three,
        // see keepsTheNewestTen.
        QCOMPARE(changes.count(), 2);
        history.record(file("/home/a/b.pdf"), 1);
        // The newer b.pdf went in at the front, so the first recorded file is now last.
        const HistoryEntry first = history.entries().last();
        QCOMPARE(first.path, QString("/home/a/Dokumente/Rechnungen/März 1.pdf"));
        QCOMPARE(first.pages, 3);
        // The lower bound is eased by one millisecond, so a time rounded to just under the one
        // taken before the call still passes.
        QVERIFY(first.savedAt >= before.addMSecs(-1) &&
                first.savedAt <= QDateTime::currentDateTimeUtc());

        // Recording a known path moves it to the front with the new page count and a new id; the
        // list stays at two entries.
        history.record(file("/home/a/Dokumente/Rechnungen/März 1.pdf"), 7);
        QCOMPARE(paths(history),
                 (QStringList{"/home/a/Dokumente/Rechnungen/März 1.pdf", "/home/a/b.pdf"}));
        QCOMPARE(history.entries().first().pages, 7);
        QVERIFY(history.entries().first().id != first.id);

        // Letter case makes a different path.
        history.record(file("/home/a/B.pdf"), 2);
        QCOMPARE(history.entries().size(), 3);
    }

    void keepsTheNewestTen()
    {
        SaveHistory history(m_defaults.get());
        for (int i = 0; i < 10; ++i)
            history.record(file(QString("/a/%1.pdf").arg(i)), 1);
        QSignalSpy changes(&history, &SaveHistory::entriesChanged);
        // The eleventh path pushes out the oldest, /a/0.pdf, which leaves neu.pdf followed by 9
        // down to 1.
        history.record(file("/a/neu.pdf"), 1);
        QCOMPARE(changes.count(), 3);
        QStringList expected{"/a/neu.pdf"};
        for (int i = 9; i >= 1; --i)
            expected << QString("/a/%1.pdf").arg(i);
        QCOMPARE(paths(history), expected);
        QCOMPARE(QJsonDocument::fromJson(stored()).array().size(), 10);
    }

    void loadsALongerStoredListWhole()
    {
        store(storedList(12));
        SaveHistory history(m_defaults.get());
        // The limit of ten applies on recording, not on loading. The next record then cuts 13
        // entries to ten in one go: neu.pdf and 0 to 8 stay, 9, 10 and 11 go.
        QCOMPARE(history.entries().size(), 12);
        history.record(file("/a/neu.pdf"), 2);
        QStringList expected{"/a/neu.pdf"};
        for (int i = 0; i < 9; ++i)
            expected << QString("/a/%1.pdf").arg(i);
        QCOMPARE(paths(history), expected);
    }

    void repeatedStoredPathsStayUntilRecordedAgain()
    {
        QJsonArray array = QJsonDocument::fromJson(storedList(2)).array();
        QJsonObject second = array[1].toObject();
        // Both entries now share a path but keep their own ids.
        second["path"] = "/a/0.pdf";
        array[1] = second;
        store(QJsonDocument(array).toJson(QJsonDocument::Compact));
        SaveHistory history(m_defaults.get());
        QCOMPARE(paths(history), (QStringList{"/a/0.pdf", "/a/0.pdf"}));
        history.record(file("/a/x.pdf"), 1);
        QCOMPARE(history.entries().size(), 3);
        // All entries with the recorded path go, not just the first match: three entries minus
        // two, plus the new one, leaves two.
        history.record(file("/a/0.pdf"), 1);
        QCOMPARE(paths(history), (QStringList{"/a/0.pdf", "/a/x.pdf"}));
    }

    void storedForm()
    {
        SaveHistory history(m_defaults.get());
        history.record(file("/home/a/Über.pdf"), 4);
        const QByteArray raw = stored();
        // The path has no space in it, so a blank found here could come only from the JSON
        // formatting.
        QVERIFY2(!raw.contains(' ') && !raw.contains('\n'), raw.constData());
        const QJsonArray array = QJsonDocument::fromJson(raw).array();
        QCOMPARE(array.size(), 1);
        const QJsonObject o = array[0].toObject();
        // QJsonObject returns its keys sorted, so this checks which keys exist, not the order they
        // were written in.
        QCOMPARE(o.keys(), (QStringList{"id", "pages", "path", "savedAt"}));
        // Upper case without braces, whereas QUuid's default text is lower case with braces.
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(o["id"].toString())
                    .hasMatch());
        QCOMPARE(o["path"].toString(), QString("/home/a/Über.pdf"));
        QCOMPARE(o["pages"].toDouble(), 4.0);
        // savedAt counts seconds from 1 January 2001 UTC, which is 978307200 in Unix time. The 5 s
        // tolerance covers the time since recording.
        const double sinceReference =
            QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() / 1000.0 - 978307200.0;
        QVERIFY(qAbs(o["savedAt"].toDouble() - sinceReference) < 5);

        // What was written reads back the same.
        SaveHistory again(m_defaults.get());
        // This includes savedAt, so the time held in memory must survive the trip through the
        // stored number.
        QCOMPARE(again.entries(), history.entries());
    }

    void readsAnyCaseAndIgnoresOtherKeys()
    {
        // The quarter second is exact in binary, so the milliseconds can be compared without a
        // tolerance.
        store(R"([{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","path":"/x/y.pdf","pages":2,)"
              R"("savedAt":700000000.25,"extra":true}])");
        SaveHistory history(m_defaults.get());
        QCOMPARE(history.entries().size(), 1);
        const HistoryEntry e = history.entries().first();
        QCOMPARE(e.id, QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
        QCOMPARE(e.pages, 2);
        // 700000000.25 s after 1 January 2001 UTC.
        QCOMPARE(e.savedAt.toMSecsSinceEpoch(), (978307200LL + 700000000LL) * 1000 + 250);
        // Loading rewrote the store in the writer's form.
        QCOMPARE(stored(), QByteArray(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                                      R"("pages":2,"path":"/x/y.pdf","savedAt":700000000.25}])"));
    }

    void unreadableStoreIsEmptyAndKept_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // A valid id and path, so that the rows built on it fail for their one remaining defect.
        const QByteArray good = R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","path":"/p.pdf")";
        QTest::newRow("not JSON") << QByteArray("[{");
        QTest::newRow("not an array") << QByteArray(R"({"id":"x"})");
        QTest::newRow("element not an object") << QByteArray("[1]");
        QTest::newRow("no savedAt") << "[{" + good + R"(,"pages":1}])";
        QTest::newRow("pages as string") << "[{" + good + R"(,"pages":"1","savedAt":1}])";
        QTest::newRow("pages not whole") << "[{" + good + R"(,"pages":1.5,"savedAt":1}])";
        QTest::newRow("id no UUID")
            << QByteArray(R"([{"id":"abc","path":"/p.pdf","pages":1,"savedAt":1}])");
        // QUuid alone would accept the braces, so the reader has to be stricter than that.
        QTest::newRow("id in braces") << QByteArray(
            R"([{"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}","path":"/p.pdf","pages":1,"savedAt":1}])");
        QTest::newRow("path a number") << QByteArray(
            R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","path":5,"pages":1,"savedAt":1}])");
        // One bad element voids the whole list; the good one is not salvaged.
        QTest::newRow("one bad element among good ones")
            << "[{" + good + R"(,"pages":1,"savedAt":1},{"path":"/q.pdf"}])";
    }
    void unreadableStoreIsEmptyAndKept()
    {
        QFETCH(QByteArray, raw);
        store(raw);
        SaveHistory history(m_defaults.get());
        QVERIFY(history.entries().isEmpty());
        // A failed load leaves the text as it was. The next record replaces it with a list of one.
        QCOMPARE(stored(), raw);
        history.record(file("/neu.pdf"), 1);
        QCOMPARE(QJsonDocument::fromJson(stored()).array().size(), 1);
    }

    void removeAndClear()
    {
        SaveHistory history(m_defaults.get());
        history.record(file("/a.pdf"), 1);
        history.record(file("/b.pdf"), 1);
        const HistoryEntry b = history.entries().first();
        QSignalSpy changes(&history, &SaveHistory::entriesChanged);
        history.remove(b);
        QCOMPARE(paths(history), QStringList{"/a.pdf"});
        history.remove(b);
        // The second call finds nothing to remove, yet two changes have been announced in total.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(paths(history), QStringList{"/a.pdf"});

        history.setEntries({});
        // Clearing stores an empty list instead of dropping the key.
        QCOMPARE(stored(), QByteArray("[]"));
        QVERIFY(SaveHistory(m_defaults.get()).entries().isEmpty());
    }

    void recordsTheModelsSaves()
    {
        ModelFixture f;
        ScanModel &model = f.model();
        model.setOcrEnabled(false);
        ScanDocument doc;
        doc.number = 2;
        doc.pages = {ScannedPage(FakeScannerDriver::samplePage(), 100),
                     ScannedPage(FakeScannerDriver::samplePage(), 100)};
        model.setDocuments({doc});
        SaveHistory history(m_defaults.get());
        // Attaching comes before saving, so that the history hears of the save.
        history.attach(model);
        const QString pdf = m_dir->filePath("Gespeichert.pdf");
        bool done = false;
        model.saveDocument(doc, QUrl::fromLocalFile(pdf), false, [&] {
            // The entry must exist before the completion callback runs. A failed comparison leaves
            // just the lambda, so done stays false and the wait below runs out.
            QCOMPARE(paths(history), QStringList{pdf});
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(history.entries().first().pages, 2);
        QVERIFY(model.documents().isEmpty());
    }
};

QTEST_MAIN(TestSaveHistory)
#include "test_save_history.moc"
