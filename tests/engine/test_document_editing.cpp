/*
 * Checks how ScanModel edits its list of documents: numbering, the current document, the
 * selection, page order, file names and page rotation. The helpers address documents and pages by
 * index and look up the id the model wants, so test tables can be written in small integers. A
 * test fills a new model through fill(), applies its edits, then reads the state back with
 * numbers(), pageCounts(), fileNames() or pageIDs(). Because ids are looked up at the moment of
 * use, an index in a script refers to the list as the previous step left it.
 */
#include "engine/ScanModel.h"
#include "tests/support/ModelFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The month, day, hour and minute have one digit each, so the expected name 2024_03_05_09_07 also
// proves the zero padding.
const QDateTime baseTime(QDate(2024, 3, 5), QTime(9, 7));

ScannedPage page(QImage::Format format = QImage::Format_RGB888)
{
    return ScannedPage(FakeScannerDriver::samplePage(40, 60, format), 300);
}

QList<ScannedPage> pages(int count)
{
    // Calls page() for each entry instead of copying one page, since the tests tell pages apart by
    // id.
    QList<ScannedPage> out;
    for (int i = 0; i < count; ++i)
        out << page();
    return out;
}

// Appends one document per entry, each made a minute after the one before.
void fill(ScanModel &m, const QList<int> &pageCounts)
{
    // The insert position is read from the model on each pass, so a second fill() appends behind
    // what is there. The times, however, start again at baseTime with each call.
    for (int i = 0; i < pageCounts.size(); ++i)
        m.insertDocument(pages(pageCounts.at(i)), int(m.documents().size()),
                         baseTime.addSecs(60 * i));
}

QList<int> numbers(const ScanModel &m)
{
    QList<int> out;
    for (const ScanDocument &d : m.documents())
        out << d.number;
    return out;
}

QList<int> pageCounts(const ScanModel &m)
{
    QList<int> out;
    for (const ScanDocument &d : m.documents())
        out << int(d.pages.size());
    return out;
}

QStringList fileNames(const ScanModel &m)
{
    QStringList out;
    for (const ScanDocument &d : m.documents())
        out << d.fileName;
    return out;
}

QUuid documentAt(const ScanModel &m, int index)
{
    return m.documents().at(index).id;
}

QUuid pageAt(const ScanModel &m, int document, int index)
{
    return m.documents().at(document).pages.at(index).id;
}

QList<QUuid> pageIDs(const ScanModel &m)
{
    QList<QUuid> out;
    for (const ScannedPage &p : m.allPages())
        out << p.id;
    return out;
}

// Runs one step of a script such as "split 1 2" (document index, page index).
void run(ScanModel &m, const QString &step)
{
    // Words are separated by single spaces. The first names the step, the others are indices into
    // the current state of the model.
    const QStringList w = step.split(' ');
    // toInt() gives 0 for a word that is no number, so a mistyped index would act on the first
    // document or page without a complaint.
    const auto arg = [&](int i) { return w.at(i).toInt(); };
    // "insert" adds a single page dated a day after baseTime, later than what fill() creates here.
    // "unknown" passes a new id to the four operations that take one, through member pointers,
    // which works because they share one signature. A step name not listed ends in QFAIL, which
    // marks the test as failed but returns from this helper alone.
    if (w[0] == "remove")
        m.removeDocument(documentAt(m, arg(1)));
    else if (w[0] == "split")
        m.splitDocument(pageAt(m, arg(1), arg(2)));
    else if (w[0] == "singles")
        m.splitIntoSinglePages(documentAt(m, arg(1)));
    else if (w[0] == "merge")
        m.mergeWithPrevious(documentAt(m, arg(1)));
    else if (w[0] == "insert")
        m.insertDocument(pages(1), arg(1), baseTime.addDays(1));
    else if (w[0] == "removeAll")
        m.removeAllDocuments();
    else if (w[0] == "unknown")
        for (const auto &op : {&ScanModel::removeDocument, &ScanModel::splitDocument,
                               &ScanModel::splitIntoSinglePages, &ScanModel::mergeWithPrevious})
            (m.*op)(QUuid::createUuid());
    else
        QFAIL(qPrintable("unknown step " + step));
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot whose name ends in _data first, to
// supply rows for the slot without that ending. Each test builds its own ModelFixture, per row
// where there are rows, so no model state passes from one to the next.
class TestDocumentEditing : public QObject {
    Q_OBJECT
private slots:
    void numbering_data()
    {
        // The columns are the page counts to start with, the steps, and then the document numbers,
        // page counts and next free number expected at the end.
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("next");

        QTest::newRow("inserted in order")
            << QList{2, 2, 2} << QStringList{} << QList{1, 2, 3} << QList{2, 2, 2} << 4;
        // Removing the document at index 1 takes number 2 away. The one behind it stays 3 and the
        // next number stays 4.
        QTest::newRow("removal leaves a gap")
            << QList{2, 2, 2} << QStringList{"remove 1"} << QList{1, 3} << QList{2, 2} << 4;
        // After the removal the numbers are 1 and 3. Splitting document 1 gives its second half
        // number 2, and 3 already follows on, so the next number is still 4.
        QTest::newRow("split fills the gap")
            << QList{2, 2, 2} << QStringList{"remove 1", "split 0 1"} << QList{1, 2, 3}
            << QList{1, 1, 2} << 4;
        QTest::newRow("split of the last renumbers after it")
            << QList{2, 2, 2} << QStringList{"remove 1", "split 1 1"} << QList{1, 3, 4}
            << QList{2, 1, 1} << 5;
        // Index 2 is removed twice, which takes out numbers 3 and 4 and leaves 1, 2, 5. The split
        // of number 2 then counts on from it: the new half becomes 3 and the old 5 becomes 4. The
        // next number drops from 6 to 5, so it follows the last document after a split.
        QTest::newRow("split renumbers to the end")
            << QList{2, 2, 2, 2, 2} << QStringList{"remove 2", "remove 2", "split 1 1"}
            << QList{1, 2, 3, 4} << QList{2, 1, 1, 2} << 5;
        // An insert renumbers as well: the new front document becomes 1 and the two old ones move
        // to 2 and 3.
        QTest::newRow("insert at the front")
            << QList{1, 1} << QStringList{"insert 0"} << QList{1, 2, 3} << QList{1, 1, 1} << 4;
        // The middle document joins the first, making 2 + 1 = 3 pages. As with a removal, the last
        // document keeps number 3.
        QTest::newRow("merge leaves a gap")
            << QList{2, 1, 1} << QStringList{"merge 1"} << QList{1, 3} << QList{3, 1} << 4;
        QTest::newRow("single pages in place")
            << QList{1, 4, 1} << QStringList{"singles 1"} << QList{1, 2, 3, 4, 5, 6}
            << QList{1, 1, 1, 1, 1, 1} << 7;
        // The counter survives an emptied list: after three documents the next one would be number
        // 4, not 1.
        QTest::newRow("remove all keeps counting")
            << QList{1, 1, 1} << QStringList{"removeAll"} << QList<int>{} << QList<int>{} << 4;
        // A split before the first page would leave an empty document in front, so the model has
        // to stay as it is.
        QTest::newRow("split at page 0 does nothing")
            << QList{3} << QStringList{"split 0 0"} << QList{1} << QList{3} << 2;
        QTest::newRow("merge of the first does nothing")
            << QList{1, 1} << QStringList{"merge 0"} << QList{1, 2} << QList{1, 1} << 3;
        QTest::newRow("singles of one page does nothing")
            << QList{1, 2} << QStringList{"singles 0"} << QList{1, 2} << QList{1, 2} << 3;
        QTest::newRow("ids that match nothing")
            << QList{2, 2} << QStringList{"unknown"} << QList{1, 2} << QList{2, 2} << 3;
    }

    void numbering()
    {
        QFETCH(QList<int>, start);
        QFETCH(QStringList, script);
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, start);
        // Taken before the script runs, to compare the page order across splits and merges.
        // Scripts that remove or insert change the set of pages and are left out of that
        // comparison.
        const QList<QUuid> before = pageIDs(m);
        for (const QString &step : script)
            run(m, step);
        QTEST(numbers(m), "numbers");
        QTEST(pageCounts(m), "pages");
        QTEST(m.nextDocumentNumber(), "next");
        // Splitting and merging never reorder pages.
        if (!script.contains("removeAll") && !script.join(' ').contains("remove") &&
            !script.join(' ').contains("insert"))
            QCOMPARE(pageIDs(m), before);
    }

    void currentDocument_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("current");  // -1: none, -2: an id of no document
        QTest::addColumn<int>("expected"); // -1: none
        // With three documents the fallback is index 2. An id that matches no document gets the
        // same fallback as no id at all.
        QTest::newRow("none set: the last") << 3 << -1 << 2;
        QTest::newRow("unknown id: the last") << 3 << -2 << 2;
        QTest::newRow("set") << 3 << 1 << 1;
        QTest::newRow("no documents") << 0 << -1 << -1;
    }

    void currentDocument()
    {
        QFETCH(int, documents);
        QFETCH(int, current);
        QFETCH(int, expected);
        ModelFixture f;
        ScanModel &m = f.model();
        // The parentheses matter: this makes a list of that many ones, and an empty list for 0,
        // whereas braces would make a list of two numbers.
        fill(m, QList<int>(documents, 1));
        if (current >= 0)
            m.setCurrentDocumentID(documentAt(m, current));
        else if (current == -2)
            m.setCurrentDocumentID(QUuid::createUuid());
        // The result is optional, being empty when there are no documents to fall back on.
        const auto doc = m.currentDocument();
        QCOMPARE(doc.has_value(), expected >= 0);
        if (doc)
            QCOMPARE(doc->id, documentAt(m, expected));
    }

    void currentAfterRemoval_data()
    {
        QTest::addColumn<int>("current"); // index among A, B, C; -1: none
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("expected"); // index after the step; -1: none
        QTest::newRow("remove the current last: new last") << 2 << "remove 2" << 1;
        // The expected index equals the removed one because the following document has moved up
        // into its place.
        QTest::newRow("remove the current middle: the following") << 1 << "remove 1" << 1;
        QTest::newRow("remove the current first: the following") << 0 << "remove 0" << 0;
        QTest::newRow("remove another: unchanged") << 0 << "remove 1" << 0;
        QTest::newRow("remove with none current: none") << -1 << "remove 1" << -1;
        // Unlike removeDocument, which passes the current mark to the following document,
        // deletePages passes it to the last one. With A emptied, B and C remain and C at index 1
        // is current.
        QTest::newRow("delete the current's pages: the last") << 0 << "deletePages 0" << 1;
        QTest::newRow("delete other pages: unchanged") << 1 << "deletePages 2" << 1;
        QTest::newRow("delete with none current: none") << -1 << "deletePages 0" << -1;
        // One of A's two pages remains, so the document survives and stays current.
        QTest::newRow("delete part of the current: unchanged") << 0 << "deleteFirst 0" << 0;
        // Merging makes the joined document current even though C, which took no part in the
        // merge, was current before.
        QTest::newRow("merge: the previous") << 2 << "merge 1" << 0;
        QTest::newRow("split: unchanged") << 0 << "split 0 1" << 0;
        QTest::newRow("remove all: none") << 1 << "removeAll" << -1;
    }

    void currentAfterRemoval()
    {
        QFETCH(int, current);
        QFETCH(QString, step);
        QFETCH(int, expected);
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, {2, 2, 2});
        if (current >= 0)
            m.setCurrentDocumentID(documentAt(m, current));
        const QStringList w = step.split(' ');
        // deletePages and deleteFirst are handled here because run() does not know them. The first
        // names both pages of a document, which empties it, the second just its first page.
        if (w[0] == "deletePages") {
            // A copy, so the page ids do not depend on the model's list while that list is being
            // changed.
            const ScanDocument d = m.documents().at(w[1].toInt());
            m.deletePages({d.pages[0].id, d.pages[1].id});
        } else if (w[0] == "deleteFirst") {
            m.deletePages({pageAt(m, w[1].toInt(), 0)});
        } else {
            run(m, step);
        }
        // Compares the stored id and not currentDocument(), which falls back to the last document
        // and would hide that none is set.
        if (expected < 0)
            QCOMPARE(m.currentDocumentID(), std::nullopt);
        else
            QCOMPARE(m.currentDocumentID(), std::optional(documentAt(m, expected)));
    }

    void removalsCleanTheSelection()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, {2, 2});
        const QUuid a0 = pageAt(m, 0, 0), a1 = pageAt(m, 0, 1), b0 = pageAt(m, 1, 0);
        // Holds pages of both documents, so the removal must drop a0 and a1 and leave b0 selected.
        m.setSelection({a0, a1, b0});
        m.removeDocument(documentAt(m, 0));
        QCOMPARE(m.selection(), QSet<QUuid>{b0});

        // The remaining document B is now at index 0 and the new one lands at index 1.
        fill(m, {2});
        const QUuid c1 = pageAt(m, 1, 1);
        m.setSelection({b0, c1});
        // The made-up id must be skipped without stopping the deletion of c1, which is also the
        // one to leave the selection.
        m.deletePages({c1, QUuid::createUuid()});
        QCOMPARE(m.selection(), QSet<QUuid>{b0});
        QCOMPARE(pageCounts(m), (QList{2, 1}));

        // Deleting every page of a document removes it; the rest keep their order.
        const QUuid keep = documentAt(m, 1);
        // Both pages of B go, among them b0, which was still selected. The selection must
        // therefore end up empty.
        m.deletePages({pageAt(m, 0, 0), pageAt(m, 0, 1)});
        QCOMPARE(m.documents().size(), 1);
        QCOMPARE(documentAt(m, 0), keep);
        QCOMPARE(m.selection(), QSet<QUuid>{});

        // Selects a page again, since the check after removeAllDocuments() would prove nothing
        // with a selection that was already empty.
        m.setSelection({pageAt(m, 0, 0)});
        m.removeAllDocuments();
        QVERIFY(m.documents().isEmpty());
        QVERIFY(m.selection().isEmpty());
        QCOMPARE(m.currentDocumentID(), std::nullopt);
    }

    void moveSelectedPage_data()
    {
        QTest::addColumn<QList<int>>("selected"); // page indices in document 1
        QTest::addColumn<int>("delta");
        QTest::addColumn<QList<int>>("order"); // original indices afterwards
        QTest::newRow("down") << QList{0} << 1 << QList{1, 0, 2};
        QTest::newRow("up") << QList{2} << -1 << QList{0, 2, 1};
        // Document 0 lies in front, yet the page must not cross over into it: a move stops at the
        // edge of its own document.
        QTest::newRow("first page up") << QList{0} << -1 << QList{0, 1, 2};
        QTest::newRow("last page down") << QList{2} << 1 << QList{0, 1, 2};
        // With two pages selected nothing moves, although page 1 would have room below it. The
        // move needs exactly one selected page.
        QTest::newRow("two selected") << QList{0, 1} << 1 << QList{0, 1, 2};
        QTest::newRow("none selected") << QList<int>{} << 1 << QList{0, 1, 2};
    }

    void moveSelectedPage()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, delta);
        QFETCH(QList<int>, order);
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, {2, 3});
        // A copy of the pages before the move. The indices in the order column refer to it.
        const QList<ScannedPage> original = m.documents().at(1).pages;
        QSet<QUuid> selection;
        for (int i : selected)
            selection.insert(original.at(i).id);
        m.setSelection(selection);
        // The current document is deliberately not the one holding the selected page. The move has
        // to find the page through the selection and leave the current document alone.
        m.setCurrentDocumentID(documentAt(m, 0));
        m.moveSelectedPage(delta);

        QList<QUuid> expected;
        for (int i : order)
            expected << original.at(i).id;
        QList<QUuid> actual;
        for (const ScannedPage &p : m.documents().at(1).pages)
            actual << p.id;
        QCOMPARE(actual, expected);
        QCOMPARE(pageCounts(m), (QList{2, 3}));
        QCOMPARE(m.selection(), selection);
        QCOMPARE(m.currentDocumentID(), std::optional(documentAt(m, 0)));
    }

    void locatesPages()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, {2, 3});
        // The pair is the document index followed by the page index within that document, both
        // counted from 0.
        QCOMPARE(m.locatePage(pageAt(m, 1, 2)), (std::optional(std::pair{1, 2})));
        QCOMPARE(m.locatePage(pageAt(m, 0, 0)), (std::optional(std::pair{0, 0})));
        QCOMPARE(m.locatePage(QUuid::createUuid()), std::nullopt);
        QCOMPARE(m.allPages().size(), 5);
        // allPages() runs through the documents in order, so index 2 follows the two pages of
        // document 0 and is the first page of document 1.
        QCOMPARE(m.allPages().at(2).id, pageAt(m, 1, 0));
    }

    void uniqueFileName_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{"y"} << "x";
        QTest::newRow("taken") << QStringList{"x"} << "x_2";
        QTest::newRow("taken twice") << QStringList{"x", "x_2"} << "x_3";
        // The lowest free suffix is taken, starting at 2, and not one above the highest in use.
        QTest::newRow("gap is used") << QStringList{"x", "x_3"} << "x_2";
        QTest::newRow("only a suffix taken") << QStringList{"x_2"} << "x";
    }

    void uniqueFileName()
    {
        QFETCH(QStringList, used);
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, QList<int>(used.size(), 1));
        // Replaces each name the documents got on insertion, so the names in use are exactly those
        // of the row.
        for (int i = 0; i < used.size(); ++i)
            m.setFileName(used.at(i), documentAt(m, i));
        QTEST(m.uniqueFileName("x"), "expected");
    }

    void namesOfSplitDocuments()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        m.insertDocument(pages(3), 0, baseTime);
        m.insertDocument(pages(4), 1, baseTime.addSecs(60));
        QCOMPARE(fileNames(m), (QStringList{"2024_03_05_09_07", "2024_03_05_09_08"}));

        // Page index 2 starts the new document, which lands at index 1 and pushes the second
        // original to index 2. It takes over the creation time and gets the next free suffix on
        // the name of its source.
        m.splitDocument(pageAt(m, 0, 2));
        QCOMPARE(fileNames(m),
                 (QStringList{"2024_03_05_09_07", "2024_03_05_09_07_2", "2024_03_05_09_08"}));
        QCOMPARE(m.documents().at(1).createdAt, baseTime);

        // Four pages become the documents at indices 2 to 5. The first keeps the plain name, the
        // others get _2 to _4.
        m.splitIntoSinglePages(documentAt(m, 2));
        QCOMPARE(fileNames(m).mid(2), (QStringList{"2024_03_05_09_08", "2024_03_05_09_08_2",
                                                   "2024_03_05_09_08_3", "2024_03_05_09_08_4"}));
        for (int i = 2; i < 6; ++i)
            QCOMPARE(m.documents().at(i).createdAt, baseTime.addSecs(60));
    }

    void setFileName()
    {
        ModelFixture f;
        ScanModel &m = f.model();
        fill(m, {1, 1});
        // Created after fill(), so the signals from inserting the two documents are not counted.
        QSignalSpy spy(&m, &ScanModel::documentsChanged);
        m.setFileName(" Rechnung/März ", documentAt(m, 0));
        m.setFileName(" Rechnung/März ", documentAt(m, 1)); // duplicates are allowed
        // The model stores the name as given: outer spaces, slash and umlaut are all kept.
        QCOMPARE(fileNames(m), (QStringList{" Rechnung/März ", " Rechnung/März "}));
        QCOMPARE(spy.size(), 2);
        // Setting the name a document already has, or naming an unknown document, must not emit
        // documentsChanged, so the count stays at 2.
        m.setFileName(" Rechnung/März ", documentAt(m, 0));
        m.setFileName("x", QUuid::createUuid());
        QCOMPARE(spy.size(), 2);
    }

    void rotatePages_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("colour") << QImage::Format_RGB888;
        QTest::newRow("gray") << QImage::Format_Grayscale8;
        // Format_Mono packs eight pixels into a byte, so a half turn has to reverse the bits
        // within the bytes too.
        QTest::newRow("line art") << QImage::Format_Mono;
    }

    void rotatePages()
    {
        QFETCH(QImage::Format, format);
        ModelFixture f;
        ScanModel &m = f.model();
        m.insertDocument({page(format), page(format)}, 0, baseTime);
        const ScannedPage before = m.documents().at(0).pages.at(0);
        const QImage other = m.documents().at(0).pages.at(1).image;

        // Turns one of the two pages. The unknown id must be ignored, and the neighbour's image is
        // compared further down.
        m.rotatePages({before.id, QUuid::createUuid()});
        const ScannedPage turned = m.documents().at(0).pages.at(0);
        QCOMPARE(turned.id, before.id);
        QCOMPARE(turned.dpi, before.dpi);
        QCOMPARE(turned.scannedAt, before.scannedAt);
        QCOMPARE(turned.image.size(), before.image.size());
        QCOMPARE(turned.image.format(), format); // held in its compact format
        // Guards the pixel checks below: a page that looked the same upside down would pass them
        // without being turned.
        QVERIFY(turned.image != before.image);
        const int w = before.image.width(), h = before.image.height();
        // The turn is by 180 degrees, so (x, y) lands on (w - 1 - x, h - 1 - y). In an image of 40
        // by 60, the point (10, 15) is found again at (29, 44).
        for (const QPoint p : {QPoint(0, 0), QPoint(w / 4, h / 4), QPoint(w / 2, h / 3)})
            QCOMPARE(turned.image.pixel(w - 1 - p.x(), h - 1 - p.y()), before.image.pixel(p));
        QCOMPARE(m.documents().at(0).pages.at(1).image, other);

        // Two half turns must give back the very same pixels, so turning loses nothing.
        m.rotatePages({before.id});
        QCOMPARE(m.documents().at(0).pages.at(0).image, before.image);

        m.rotatePages({});
        QCOMPARE(m.documents().at(0).pages.at(0).image, before.image);
    }
};

// QImage works without a QGuiApplication, so a core application is enough. The .moc file is
// included below because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDocumentEditing)
#include "test_document_editing.moc"
