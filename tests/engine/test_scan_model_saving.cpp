/*
 * Saves documents as PDF through ScanModel::saveDocument and checks the steps that follow: history
 * record, removal and completion, in that order. prepare fills the model with three documents and
 * a recorder that writes into a Log; an accepted request returns with the model exporting, and
 * waitIdle runs the event loop until it is idle again. Other tests have a request refused, let it
 * fail, change the documents meanwhile or destroy the model. The written files are examined with
 * the external tools qpdf and pdftotext.
 */
#include "engine/ScanModel.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/TextPageFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {

ScanDocument document(int number, int pages)
{
    ScanDocument d;
    d.number = number;
    for (int i = 0; i < pages; ++i)
        d.pages << ScannedPage(FakeScannerDriver::samplePage(200, 280), 100);
    return d;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives -1 when qpdf exits with an error, so a file it can't read does not match an expected page
// count.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start("qpdf", {"--show-npages", pdf});
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed().toInt() : -1;
}

QStringList ids(const QList<ScanDocument> &documents)
{
    QStringList out;
    for (const ScanDocument &d : documents)
        out << d.id.toString();
    return out;
}

// Calls in the order they happened.
struct Log {
    QStringList events;
    QList<QPair<QUrl, qint64>> records;
};

} // namespace

// m_dir is shared by the tests of the class, and data rows may write the same name again: both
// rows without keep use "Belege 0.pdf". Tests that list a folder's contents create their own
// directory.
class TestScanModelSaving : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Model with documents 1 … 3 (2, 3 and 1 pages) and a recorder that logs into log.
    static void prepare(ScanModel &m, Log &log)
    {
        m.setOcrEnabled(false);
        m.setDocuments({document(1, 2), document(2, 3), document(3, 1)});
        m.setHistoryRecorder([&m, &log](const QUrl &file, qint64 pages) {
            log.records.append({file, pages});
            // The number of documents at this moment shows whether the record was made before or
            // after the removal.
            log.events << QString("record, %1 documents").arg(m.documents().size());
        });
    }
    // A timeout marks the test as failed but only leaves this helper, so the caller's next lines
    // still run.
    static void waitIdle(ScanModel &m) { QTRY_VERIFY_WITH_TIMEOUT(m.state().isIdle(), 60000); }

private slots:
    void savesRecordsRemovesThenCompletes_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("removeAfterSave");
        QTest::addColumn<bool>("removed");
        // A document goes only if removal is on and keep is false; keep wins over the setting.
        QTest::newRow("remove after save") << false << true << true;
        QTest::newRow("keep") << true << true << false;
        QTest::newRow("removal off") << false << false << false;
    }
    void savesRecordsRemovesThenCompletes()
    {
        QFETCH(bool, keep);
        QFETCH(bool, removeAfterSave);
        QFETCH(bool, removed);
        ModelFixture f;
        ScanModel &m = f.model();
        Log log;
        prepare(m, log);
        m.setRemoveAfterSave(removeAfterSave);
        const ScanDocument third = m.documents().at(2);
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath(QString("Belege %1.pdf").arg(keep)));

        m.saveDocument(third, file, keep, [&] {
            log.events << QString("completion, %1 documents").arg(m.documents().size());
        });
        // The call returns before the save is finished: the model is already exporting, while
        // neither the recorder nor the completion has run.
        QCOMPARE(m.state(), ScanModel::State::exporting());
        QCOMPARE(m.statusMessage(), QString("Schreibe PDF…"));
        QVERIFY(log.events.isEmpty());
        waitIdle(m);

        QCOMPARE(m.statusMessage(), "Dokument 3 gespeichert: " + file.fileName());
        QVERIFY(!m.errorMessage());
        QCOMPARE(log.records, (QList<QPair<QUrl, qint64>>{{file, 1}}));
        const int left = removed ? 2 : 3;
        // The recorder sees 3 documents in every row; the completion sees 2 where the document was
        // removed, so removal happens between the two.
        QCOMPARE(log.events, (QStringList{"record, 3 documents",
                                          QString("completion, %1 documents").arg(left)}));
        QCOMPARE(m.documents().size(), left);
        QCOMPARE(ids(m.documents()).contains(third.id.toString()), !removed);
        QCOMPARE(pdfPages(file.toLocalFile()), 1);
    }

    void refusedRequestsChangeNothing()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        Log log;
        prepare(m, log);
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath("Nie.pdf"));
        int completions = 0;

        // The scanning state is set by hand. A busy model refuses the request and keeps the state
        // and message of the scan.
        m.setState(ScanModel::State::scanning(2));
        m.setStatusMessage("Scanne…");
        m.saveDocument(m.documents().at(0), file, false, [&] { ++completions; });
        QCOMPARE(m.state(), ScanModel::State::scanning(2));
        QCOMPARE(m.statusMessage(), QString("Scanne…"));

        m.setState(ScanModel::State::idle());
        m.saveDocument(document(4, 0), file, false, [&] { ++completions; });
        QVERIFY(m.state().isIdle());

        // A second request while the first is written is refused too.
        m.saveDocument(m.documents().at(0), file, true, [&] { ++completions; });
        // If accepted, this would write 3 pages and remove document 2. Two pages in the file and
        // three documents left show that only the first request ran.
        m.saveDocument(m.documents().at(1), file, false, [&] { ++completions; });
        waitIdle(m);
        QTest::qWait(50);
        QCOMPARE(completions, 1);
        QCOMPARE(log.records.size(), 1);
        QCOMPARE(pdfPages(file.toLocalFile()), 2);
        QCOMPARE(m.documents().size(), 3);
    }

    void failureKeepsEverything_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("dpi");
        // A message ending in a colon and a space gets the target path appended by the test,
        // because the temporary folder does not exist yet when the rows are built.
        QTest::addColumn<QString>("error");
        QTest::newRow("missing folder")
            << "fehlt/Belege.pdf" << 100 << "Datei kann nicht angelegt werden: ";
        QTest::newRow("page without resolution")
            << "Belege.pdf" << 0 << "Seite 1 hat keine gültige Auflösung (0 dpi).";
    }
    void failureKeepsEverything()
    {
        QFETCH(QString, target);
        QFETCH(int, dpi);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QFile old(dir.filePath("Belege.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alte Fassung");
        old.close();

        ModelFixture f;
        ScanModel &m = f.model();
        Log log;
        prepare(m, log);
        QList<ScanDocument> docs = m.documents();
        docs[1].pages[0].dpi = dpi;
        m.setDocuments(docs);
        const QString path = dir.filePath(target);
        bool completed = false;
        m.saveDocument(m.documents().at(1), QUrl::fromLocalFile(path), false,
                       [&] { completed = true; });
        waitIdle(m);
        QTest::qWait(50);

        QCOMPARE(m.errorMessage(),
                 std::optional<QString>(error.endsWith(": ") ? error + path : error));
        QCOMPARE(m.statusMessage(), QString("PDF-Export fehlgeschlagen"));
        QVERIFY(!completed);
        QVERIFY(log.records.isEmpty());
        // The save ran with keep false and removal on by default, so unchanged ids show that a
        // failure prevents the removal.
        QCOMPARE(ids(m.documents()), ids(docs));
        // Hidden files are listed too, so that a leftover temporary file would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Belege.pdf"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("alte Fassung"));
    }

    // Changes made while the file is written: removal is read at the end, and a document whose
    // pages changed since they were written stays.
    void changesDuringTheWrite_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("removed");
        QTest::newRow("nothing") << 0 << true;
        QTest::newRow("renamed") << 1 << true;
        QTest::newRow("removal turned off") << 2 << false;
        QTest::newRow("page turned") << 3 << false;
        QTest::newRow("page deleted") << 4 << false;
        QTest::newRow("next document merged in") << 5 << false;
        QTest::newRow("merged into the previous") << 6 << false;
    }
    void changesDuringTheWrite()
    {
        QFETCH(int, change);
        QFETCH(bool, removed);
        ModelFixture f;
        ScanModel &m = f.model();
        Log log;
        prepare(m, log);
        const ScanDocument second = m.documents().at(1);
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath("Mitte.pdf"));
        bool completed = false;
        m.saveDocument(second, file, false, [&] { completed = true; });
        // No event loop runs between the request and the switch, so the change is made before the
        // test starts waiting for the save to end.
        QCOMPARE(m.state(), ScanModel::State::exporting());
        switch (change) {
        case 1:
            m.setFileName("Neu", second.id);
            break;
        case 2:
            m.setRemoveAfterSave(false);
            break;
        case 3:
            m.rotatePages({second.pages.at(1).id});
            break;
        case 4:
            m.deletePages({second.pages.at(2).id});
            break;
        case 5:
            m.mergeWithPrevious(m.documents().at(2).id);
            break;
        case 6:
            m.mergeWithPrevious(second.id);
            break;
        }
        // Taken after the change and before the wait, so a later difference is due to the removal
        // alone. With nothing changed it holds 3 documents, and 2 must remain.
        const QList<ScanDocument> before = m.documents();
        waitIdle(m);
        QVERIFY(completed);
        QCOMPARE(log.records.size(), 1);
        // The pages written are those at the request: 3 even when one was deleted or another
        // document was merged in since.
        QCOMPARE(log.records.first().second, 3);
        QCOMPARE(pdfPages(file.toLocalFile()), 3);
        // Merging into the previous document can already have taken the id away, so it is expected
        // only if it was there before the wait.
        QCOMPARE(ids(m.documents()).contains(second.id.toString()),
                 !removed && ids(before).contains(second.id.toString()));
        QCOMPARE(m.documents().size(), before.size() - (removed ? 1 : 0));
    }

    // The text-recognition flag counts as it was when the request was accepted.
    void recognitionFlagIsReadAtTheRequest()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        Log log;
        prepare(m, log);
        const QImage page = TextPageFixture::page({900, 300}, 300, {"Rechnung Größe"}, 14);
        m.setDocuments({ScanDocument{
            QUuid::createUuid(), 1, QDateTime::currentDateTime(), {ScannedPage(page, 300)}, "a"}});
        m.setOcrEnabled(true);
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath("Text.pdf"));
        m.saveDocument(m.documents().first(), file, true, [] {});
        // The message shows that the request was accepted with recognition on, before the flag is
        // turned off.
        QCOMPARE(m.statusMessage(), QString("Erkenne Text und schreibe PDF…"));
        m.setOcrEnabled(false);
        waitIdle(m);
        // The page is an image, so this text can only come from recognition. pdfText asks for
        // UTF-8, which ö and ß need to compare correctly.
        QVERIFY(pdfText(file.toLocalFile()).contains(QString::fromUtf8("Größe")));
    }

    // The model going away while it saves (the program quits) stops the export: no file and
    // nothing left behind, and the completion never runs.
    void closingTheModelStopsTheSave()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        Log log;
        prepare(m, log);
        m.setOcrEnabled(true);
        const QImage letter = TextPageFixture::letter(300, 0);
        QList<ScannedPage> pages;
        // More pages than threads keep the export busy until the model is reset: 8 threads give 16
        // pages, and 1 thread gives the minimum of 4.
        for (int i = 0; i < std::max(QThread::idealThreadCount() * 2, 4); ++i)
            pages << ScannedPage(letter, 300);
        m.setDocuments(
            {ScanDocument{QUuid::createUuid(), 1, QDateTime::currentDateTime(), pages, "a"}});
        QTemporaryDir dir;
        const QUrl file = QUrl::fromLocalFile(dir.filePath("Belege.pdf"));
        bool completed = false;
        m.saveDocument(m.documents().first(), file, false, [&] { completed = true; });
        // The temporary file shows that the export is under way.
        QTRY_COMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        f.resetModel();
        // Waits until the pool's work has ended, since the folder could otherwise be checked too
        // early. The events processed next would deliver a completion that was not dropped.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(120000));
        QCoreApplication::processEvents();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!completed);
        QVERIFY(log.records.isEmpty());
    }
};

QTEST_MAIN(TestScanModelSaving)
#include "test_scan_model_saving.moc"
