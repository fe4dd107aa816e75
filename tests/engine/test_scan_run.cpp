/*
 * Drives a ScanModel through whole scan runs against a fake driver and checks how the delivered
 * pages end up in documents, status texts and errors. A test selects a device, sets the settings
 * and loads the driver with a stack written as letters, then calls startScan and lets the event
 * loop run until the state is idle again. Gates halt the driver after a given number of pages,
 * which lets a test cancel a run, remove its document or try a second start in the middle of it.
 */
#include "engine/ScanModel.h"
#include "tests/support/ModelFixture.h"

#include <QSignalSpy>
#include <QTest>

using Source = ScanSettings::Source;
Q_DECLARE_METATYPE(ScanSettings::Source)

namespace {

// A stack as letters: upper case a printed page, lower case a blank one; blanks are ignored.
// Each page carries its position in the stack in its corner pixel, so it can be told again.
QList<QImage> stack(const QString &letters)
{
    QList<QImage> images;
    // Spaces only mark sheets for the reader and take no index.
    const QString pages = QString(letters).remove(' ');
    for (int i = 0; i < pages.size(); ++i) {
        QImage image = pages.at(i).isUpper() ? FakeScannerDriver::samplePage() : [] {
            QImage white(200, 280, QImage::Format_RGB888);
            white.fill(Qt::white);
            return white;
        }();
        // Page 0 gets grey 254, page 3 gets 251. One near-white pixel leaves a blank page blank to
        // the model, and the values run out after 255 pages. The run must hand this pixel on
        // unchanged, or documentsAsLetters reads the wrong letter.
        image.setPixel(0, 0, qRgb(254 - i, 254 - i, 254 - i));
        images << image;
    }
    return images;
}

// The documents as letters, "/" between documents.
QString documentsAsLetters(const ScanModel &m, const QString &letters)
{
    const QString pages = QString(letters).remove(' ');
    QStringList out;
    for (const ScanDocument &d : m.documents()) {
        QString doc;
        // Undoes the mark from stack(): red 252 is index 2, the C of "AB CD". letters must be the
        // string the stack was built from.
        for (const ScannedPage &p : d.pages)
            doc += pages.at(254 - qRed(p.image.pixel(0, 0)));
        out << doc;
    }
    return out.join('/');
}

ScanSettings settingsWith(Source source, bool skipBlank, bool blankSeparates)
{
    ScanSettings s;
    s.source = source;
    s.skipBlank = skipBlank;
    s.blankSeparates = blankSeparates;
    return s;
}

// Runs one scan to its end. It fits only runs that reach the driver's scan call, since the
// driver's record has to grow by exactly one.
void scanAndWait(ModelFixture &f, bool appending = false)
{
    const int scans = f.sane->scannedWith().size();
    f.model().startScan(appending);
    // The state has to leave idle inside startScan itself; otherwise the wait below would succeed
    // before the run began.
    QVERIFY(!f.model().state().isIdle());
    QTRY_VERIFY_WITH_TIMEOUT(f.model().state().isIdle(), 10000);
    QCOMPARE(f.sane->scannedWith().size(), scans + 1);
}

} // namespace

class TestScanRun : public QObject {
    Q_OBJECT
private slots:
    void batches_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("skipBlank");
        QTest::addColumn<bool>("separators");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("status");

        QTest::newRow("five pages") << Source::duplex << true << false << "ABCDE"
                                    << "ABCDE"
                                    << "5 Seiten gescannt";
        QTest::newRow("one page") << Source::front << true << false << "A"
                                  << "A"
                                  << "1 Seite gescannt";
        // The fake driver hands over blanks in spite of skipBlank, and the model does not filter
        // them a second time.
        QTest::newRow("without separators the model keeps what the driver keeps")
            << Source::duplex << true << false << "Ab cd EF"
            << "AbcdEF"
            << "6 Seiten gescannt";
        // With separators the model judges duplex pages in pairs. Ab is a mixed sheet, so A stays
        // and skipBlank drops b; cd is blank on both sides, so it ends the document and is itself
        // discarded; EF opens the next.
        QTest::newRow("duplex, blank back dropped") << Source::duplex << true << true << "Ab cd EF"
                                                    << "A/EF"
                                                    << "3 Seiten in 2 Dokumenten gescannt";
        // b stays this time, but cd still vanishes: a separator sheet is dropped whatever
        // skipBlank says.
        QTest::newRow("duplex, blank back kept") << Source::duplex << false << true << "Ab cd EF"
                                                 << "Ab/EF"
                                                 << "4 Seiten in 2 Dokumenten gescannt";
        // No empty document appears between cd and ef, nor after a separator at the end of the
        // stack.
        QTest::newRow("two separators in a row start one document")
            << Source::duplex << true << true << "AB cd ef GH"
            << "AB/GH"
            << "4 Seiten in 2 Dokumenten gescannt";
        QTest::newRow("separator at the very end") << Source::duplex << true << true << "AB cd"
                                                   << "AB"
                                                   << "2 Seiten gescannt";
        // C waits for a back side that does not come and is added when the run ends normally. The
        // failures test has the other case, where such a waiting page is lost.
        QTest::newRow("odd count: last half sheet flushed")
            << Source::duplex << true << true << "AB C"
            << "ABC"
            << "3 Seiten gescannt";
        // A lone blank front counts as a blank sheet, so it is dropped although skipBlank is off.
        QTest::newRow("odd count: blank half sheet at the end is a separator")
            << Source::duplex << false << true << "AB c"
            << "AB"
            << "2 Seiten gescannt";
        // Simplex sheets have one page: b, d and e each separate, and d and e together still make
        // just one break.
        QTest::newRow("simplex: every blank is a separator")
            << Source::front << false << true << "Ab Cde F"
            << "A/C/F"
            << "3 Seiten in 3 Dokumenten gescannt";
        // Separators are not counted as pages, so this reads like an empty feeder.
        QTest::newRow("only separators") << Source::duplex << true << true << "ab cd"
                                         << ""
                                         << "Kein Papier im Einzug";
        QTest::newRow("empty feeder") << Source::back << true << false << ""
                                      << ""
                                      << "Kein Papier im Einzug";
        QTest::newRow("empty flatbed") << Source::flatbed << true << false << ""
                                       << ""
                                       << "Keine Seite gescannt";
    }

    void batches()
    {
        QFETCH(Source, source);
        QFETCH(bool, skipBlank);
        QFETCH(bool, separators);
        QFETCH(QString, stack);
        ModelFixture f;
        f.selectDevice(ModelFixture::saneDevice());
        f.model().setSettings(settingsWith(source, skipBlank, separators));
        f.sane->setPages(::stack(stack));
        scanAndWait(f);

        QTEST(documentsAsLetters(f.model(), stack), "documents");
        QTEST(f.model().statusMessage(), "status");
        QCOMPARE(f.model().errorMessage(), std::nullopt);
        // The driver skips blanks itself only while the model does not look for separators.
        const ScanSettings used = f.sane->scannedWith().last();
        // A driver that dropped blanks would swallow the separator sheets before the model saw
        // them. With separators on it is therefore told to keep them, and the model applies
        // skipBlank itself.
        QCOMPARE(used.skipBlank, skipBlank && !separators);
        QCOMPARE(used.source, source);
        QCOMPARE(f.sane->openDevice(), std::optional(ModelFixture::saneDevice()));
        // The last document scanned into is current.
        if (!f.model().documents().isEmpty())
            QCOMPARE(f.model().currentDocumentID(), std::optional(f.model().documents().last().id));
        // Numbers start at 1 in a new model, so here the last number equals the count; the check
        // for an empty list guards last().
        QCOMPARE(f.model().documents().isEmpty() ? 0 : f.model().documents().last().number,
                 int(f.model().documents().size()));
    }

    void progressTexts()
    {
        ModelFixture f;
        f.selectDevice(ModelFixture::saneDevice());
        f.sane->setPages(stack("ABC"));
        QStringList texts;
        QList<int> counts;
        // Connected before the start to catch the first text. Sampling the state inside the slot
        // pins the order: the state is updated before the text is announced. The other way round
        // the counts would be -1, 0, 1, 2, 3.
        connect(&f.model(), &ScanModel::statusMessageChanged, this, [&] {
            texts << f.model().statusMessage();
            counts << (f.model().state().kind == ScanModel::State::Kind::scanning
                           ? f.model().state().pages
                           : -1);
        });
        scanAndWait(f);
        QCOMPARE(texts, (QStringList{"Scanne…", "Seite 1 gescannt…", "Seite 2 gescannt…",
                                     "Seite 3 gescannt…", "3 Seiten gescannt"}));
        QCOMPARE(counts, (QList{0, 1, 2, 3, -1}));
    }

    void appending_data()
    {
        QTest::addColumn<int>("existing"); // documents before the scan, one page each
        QTest::addColumn<bool>("appending");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QList<int>>("pages"); // pages per document afterwards
        QTest::addColumn<int>("current");      // index of the current document afterwards
        QTest::newRow("to the current document") << 2 << true << "AB" << QList{1, 3} << 1;
        QTest::newRow("with no documents: a new one") << 0 << true << "AB" << QList{2} << 0;
        QTest::newRow("not appending: a new one") << 2 << false << "AB" << QList{1, 1, 2} << 2;
        // The leading blank sheet ends the current document before anything is added to it, so CD
        // opens a second one; without that sheet the result would be a single document of three
        // pages.
        QTest::newRow("separator first starts a new one")
            << 1 << true << "ab CD" << QList{1, 2} << 1;
    }

    void appending()
    {
        QFETCH(int, existing);
        QFETCH(bool, appending);
        QFETCH(QString, stack);
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(ModelFixture::saneDevice());
        m.setSettings(settingsWith(Source::duplex, true, true));
        for (int i = 0; i < existing; ++i)
            m.insertDocument({ScannedPage(FakeScannerDriver::samplePage(), 300)}, i,
                             QDateTime::currentDateTime());
        if (existing > 0)
            m.setCurrentDocumentID(m.documents().at(existing - 1).id);
        // Copied before the run to compare ids and numbers afterwards: appending has to extend a
        // document, not replace it.
        const QList<ScanDocument> before = m.documents();
        f.sane->setPages(::stack(stack));
        scanAndWait(f, appending);

        QList<int> pages;
        for (const ScanDocument &d : m.documents())
            pages << int(d.pages.size());
        QTEST(pages, "pages");
        QFETCH(int, current);
        QCOMPARE(m.currentDocumentID(), std::optional(m.documents().at(current).id));
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(m.documents().at(i).id, before.at(i).id);
            QCOMPARE(m.documents().at(i).number, before.at(i).number);
        }
    }

    void cancelling_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("status");
        QTest::newRow("after 3 pages") << Source::duplex << 3 << "Abgebrochen nach 3 Seiten";
        QTest::newRow("after 1 page") << Source::front << 1 << "Abgebrochen nach 1 Seite";
        // Cancelling before the first page gives the texts of an empty run, not a count of zero.
        QTest::newRow("before the first, feeder") << Source::duplex << 0 << "Kein Papier im Einzug";
        QTest::newRow("before the first, flatbed")
            << Source::flatbed << 0 << "Keine Seite gescannt";
    }

    void cancelling()
    {
        QFETCH(Source, source);
        QFETCH(int, after);
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(ModelFixture::saneDevice());
        m.setSettings(settingsWith(source, true, false));
        f.sane->setPages(stack("ABCDEFGH"));
        f.sane->setGates({after});
        m.startScan(false);
        QTRY_VERIFY(f.sane->halted());
        // The driver's halt does not mean the model has taken in the pages yet, so both are
        // awaited before cancelling.
        QTRY_COMPARE(m.allPages().size(), after);

        // No letGo follows: cancelling has to bring the halted driver back by itself. The call
        // only asks for the end, and pages already received are kept.
        m.cancelScan();
        QCOMPARE(m.statusMessage(), QString("Breche ab…"));
        QVERIFY(!m.state().isIdle()); // the run ends on its own
        QTRY_VERIFY(m.state().isIdle());
        QTEST(m.statusMessage(), "status");
        QCOMPARE(m.allPages().size(), after);
        QCOMPARE(m.errorMessage(), std::nullopt);

        // The flag stays set until the next start clears it.
        QVERIFY(m.cancelFlag()->value());
        f.sane->setGates({});
        f.sane->setPages(stack("AB"));
        scanAndWait(f);
        QCOMPARE(m.statusMessage(), QString("2 Seiten gescannt"));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("separators");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<int>("failAfter"); // -1: opening fails
        QTest::addColumn<int>("kept");
        QTest::newRow("after 2 pages") << false << "ABCDE" << 2 << 2;
        QTest::newRow("at the end") << false << "ABC" << 3 << 3;
        // C is waiting for its back side when the error comes; only the complete sheet AB was
        // handed on.
        QTest::newRow("half a sheet in the buffer is dropped") << true << "AB C" << 3 << 2;
        QTest::newRow("opening fails") << false << "ABC" << -1 << 0;
    }

    void failures()
    {
        QFETCH(bool, separators);
        QFETCH(QString, stack);
        QFETCH(int, failAfter);
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(ModelFixture::saneDevice());
        m.setSettings(settingsWith(Source::duplex, true, separators));
        f.sane->setPages(::stack(stack));
        if (failAfter < 0)
            f.sane->setOpenError("Gerät belegt");
        else
            f.sane->setScanError("Papierstau", failAfter);
        m.startScan(false);
        QTRY_VERIFY(m.state().isIdle());
        QCOMPARE(m.statusMessage(), QString("Scan fehlgeschlagen"));
        // The status stays general, while the driver's own text becomes the error message word for
        // word.
        QCOMPARE(m.errorMessage(),
                 std::optional<QString>(failAfter < 0 ? "Gerät belegt" : "Papierstau"));
        QTEST(int(m.allPages().size()), "kept");
    }

    void noDriverForTheDevice()
    {
        // Declared first so that it outlives bare, which is given a pointer to its defaults.
        ModelFixture f;
        // A device whose backend no driver serves.
        ScanModelProbe bare([] { return std::vector<std::shared_ptr<ScannerDriver>>{}; },
                            &f.defaults());
        // With a device set the start is not refused, unlike in refusedStarts; the run begins and
        // then fails.
        bare.setSelectedDevice(ModelFixture::saneDevice());
        bare.startScan(false);
        QTRY_VERIFY(bare.state().isIdle());
        QCOMPARE(bare.statusMessage(), QString("Scan fehlgeschlagen"));
        QCOMPARE(bare.errorMessage(), std::optional<QString>("Kein Scanner gefunden."));
        QVERIFY(bare.documents().isEmpty());
    }

    void documentRemovedDuringTheRun()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(ModelFixture::saneDevice());
        f.sane->setPages(stack("ABCD"));
        f.sane->setGates({2});
        m.startScan(false);
        QTRY_VERIFY(f.sane->halted());
        QTRY_COMPARE(m.allPages().size(), 2);
        // A copy, because its id is needed after the document has left the model.
        const ScanDocument first = m.documents().first();
        m.removeDocument(first.id);
        f.sane->letGo();
        QTRY_VERIFY(m.state().isIdle());

        // C and D no longer find their document and open a new one with its own id. Its number is
        // 2, as numbers are not reused, and the status still counts the removed pages.
        QCOMPARE(m.documents().size(), 1);
        QCOMPARE(documentsAsLetters(m, "ABCD"), QString("CD"));
        QVERIFY(m.documents().first().id != first.id);
        QCOMPARE(m.documents().first().number, 2);
        QCOMPARE(m.statusMessage(), QString("4 Seiten gescannt"));
    }

    void refusedStarts()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        QSignalSpy states(&m, &ScanModel::stateChanged);
        m.startScan(false); // no device
        // Drained first, so a start that was only queued would still be counted.
        f.drainQueue();
        QCOMPARE(states.size(), 0);
        QCOMPARE(m.statusMessage(), QString("Bereit"));
        QVERIFY(f.sane->scannedWith().isEmpty());

        f.selectDevice(ModelFixture::saneDevice());
        f.sane->setPages(stack("ABC"));
        f.sane->setGates({1});
        m.startScan(false);
        QTRY_VERIFY(f.sane->halted());
        QTRY_COMPARE(m.allPages().size(), 1);
        // In mid-run a second start and both forms of refresh have to be ignored, not postponed:
        // after the run the driver shows one scan and no listing.
        m.startScan(true); // already scanning
        m.refreshDevices(false);
        m.refreshDevices(true);
        QCOMPARE(m.statusMessage(), QString("Seite 1 gescannt…"));
        f.sane->letGo();
        QTRY_VERIFY(m.state().isIdle());
        f.drainQueue();
        QCOMPARE(f.sane->scannedWith().size(), 1);
        QCOMPARE(f.sane->calls().count("listDevices"), 0);
        QCOMPARE(m.statusMessage(), QString("3 Seiten gescannt"));
    }

    void numbersContinueAfterRemovingEverything()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(ModelFixture::saneDevice());
        f.sane->setPages(stack("A"));
        // The runs make documents 1, 2 and 3, so the fourth gets 4 though the list was emptied.
        for (int i = 0; i < 3; ++i)
            scanAndWait(f);
        m.removeAllDocuments();
        scanAndWait(f);
        QCOMPARE(m.documents().first().number, 4);
        QCOMPARE(m.nextDocumentNumber(), 5);
    }
};

QTEST_GUILESS_MAIN(TestScanRun)
#include "test_scan_run.moc"
