/*
 * Drives the preview window through keys, buttons, the zoom slider and changes to the model, then
 * compares the model's preview index with what the window shows. The index counts pages across all
 * documents from 0, while the titles count from 1 within one document. Every test gets a fresh
 * model and preview from init(). Tests fill the model and, where they need a certain start page,
 * set the index before open(), because opening picks a page when no index is set.
 */
#include "tests/support/ModelFixture.h"
#include "tests/support/Screenshot.h"
#include "workspace/PagePreview.h"
#include "workspace/PreviewCanvas.h"

#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

// A page whose top half is dark, so turning it shows.
ScannedPage page(int width = 200, int height = 300)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // handed on. At the default height of 300, rows 0 to 149 are black.
    QPainter(&image).fillRect(0, 0, width, height / 2, Qt::black);
    return ScannedPage(image, 200);
}

ScanDocument document(int number, int pages)
{
    ScanDocument doc;
    doc.number = number;
    for (int i = 0; i < pages; ++i)
        doc.pages << page();
    return doc;
}

} // namespace

class TestPagePreview : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;
    // Declared after the fixture so that it is destroyed first: the preview is built on a pointer
    // to the fixture's model.
    std::unique_ptr<PagePreview> m_preview;

    ScanModel &model() { return m_fixture->model(); }
    template <typename T> T *find(const QString &name) const
    {
        T *widget = m_preview->findChild<T *>(name);
        // qFatal ends the program, so callers can use the result without a null check.
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    // The window with the preview, shown and active, so its keys arrive.
    void open()
    {
        m_preview->resize(700, 600);
        m_preview->show();
        m_preview->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_preview.get()));
    }
    QString shownTitle() const { return find<QLabel>("previewTitle")->text(); }
    // Documents 1 and 2 with 2 and 3 pages: five pages in all.
    void twoDocuments() { model().setDocuments({document(1, 2), document(2, 3)}); }

private slots:
    void init()
    {
        // The fixture has to exist first, since model() reads from it for the preview's
        // constructor.
        m_fixture = std::make_unique<ModelFixture>();
        m_preview = std::make_unique<PagePreview>(&model());
    }

    void cleanup()
    {
        // Reverse order of init(): the window goes while its model is still there.
        m_preview.reset();
        m_fixture.reset();
    }

    void keys_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // The values are cast to int because a row's data must have exactly the type of its
        // column.
        QTest::newRow("first, left") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("first, up") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("first, right") << 0 << int(Qt::Key_Right) << 1;
        QTest::newRow("first, down") << 0 << int(Qt::Key_Down) << 1;
        // Document 1 holds indexes 0 and 1, document 2 holds 2 to 4, so one step right from 1
        // lands on the first page of document 2. At 0 and 4 a step outwards changes nothing.
        QTest::newRow("across documents") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("back across documents") << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("last, right") << 4 << int(Qt::Key_Right) << 4;
        QTest::newRow("last, down") << 4 << int(Qt::Key_Down) << 4;
        QTest::newRow("last, left") << 4 << int(Qt::Key_Left) << 3;
    }

    void keys()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        twoDocuments();
        model().setPreviewIndex(from);
        open();
        // Whatever the focus was given to, the keys step.
        find<QSlider>("zoomSlider")->setFocus();
        // A focused slider would normally use the arrow keys to change its own value; here they
        // have to change the page instead.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(model().previewIndex(), std::optional(to));
        // The buttons follow the page reached: at 0 there is nothing before it, at 4 nothing after
        // it, and at 3 both are enabled.
        QCOMPARE(find<QToolButton>("previousButton")->isEnabled(), to > 0);
        QCOMPARE(find<QToolButton>("nextButton")->isEnabled(), to < 4);
        QVERIFY(m_preview->isVisible());
    }

    void titleCountsWithinTheDocument()
    {
        twoDocuments();
        model().setPreviewIndex(1);
        open();
        QCOMPARE(shownTitle(), QString("Dokument 1 – Seite 2 von 2"));
        QCOMPARE(m_preview->windowTitle(), shownTitle());
        // From index 1 to 2 the document changes, so the page number starts again at 1 and the
        // total becomes 3.
        m_preview->step(+1);
        QCOMPARE(shownTitle(), QString("Dokument 2 – Seite 1 von 3"));
        m_preview->step(+1);
        QCOMPARE(m_preview->windowTitle(), QString("Dokument 2 – Seite 2 von 3"));
    }

    void spaceAndEscapeClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }

    void spaceAndEscapeClose()
    {
        QFETCH(int, key);
        twoDocuments();
        // No index was set, so opening chooses 0, the value that must still be there after
        // closing.
        open();
        QTest::keyClick(m_preview.get(), Qt::Key(key));
        QTRY_VERIFY(!m_preview->isVisible());
        // The index stays in the model for the next window.
        QCOMPARE(model().previewIndex(), std::optional(0));
    }

    void deleting_data()
    {
        QTest::addColumn<int>("pagesInFirst");
        QTest::addColumn<int>("pagesInSecond");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("indexAfter");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("titleAfter");
        // Index 1 goes and the page formerly at 2 moves up into its place, so the index stays 1
        // but now means the first page of document 2.
        QTest::newRow("in the middle: the next page shows")
            << 2 << 3 << 1 << 1 << true << "Dokument 2 – Seite 1 von 3";
        // Index 4 no longer exists among four pages, so it drops to 3: two pages of document 1
        // come before it, which makes it page 2 of 2.
        QTest::newRow("the last page: the new last shows")
            << 2 << 3 << 4 << 3 << true << "Dokument 2 – Seite 2 von 2";
        // Document 2 vanishes with its page, and the index falls back from 2 to the last page of
        // document 1.
        QTest::newRow("the only page of the last document")
            << 2 << 1 << 2 << 1 << true << "Dokument 1 – Seite 2 von 2";
        // The index stays 0 although no page is left. The title is not compared in this row.
        QTest::newRow("the only page: the window closes") << 1 << 0 << 0 << 0 << false << "";
    }

    void deleting()
    {
        QFETCH(int, pagesInFirst);
        QFETCH(int, pagesInSecond);
        QFETCH(int, index);
        QFETCH(int, indexAfter);
        QFETCH(bool, stillOpen);
        QFETCH(QString, titleAfter);
        QList<ScanDocument> docs{document(1, pagesInFirst)};
        if (pagesInSecond > 0)
            docs << document(2, pagesInSecond);
        model().setDocuments(docs);
        model().setPreviewIndex(index);
        open();
        // The id is copied before the click, because afterwards currentPage() no longer gives the
        // deleted page.
        const QUuid shown = m_preview->currentPage()->id;
        QTest::mouseClick(find<QToolButton>("deleteButton"), Qt::LeftButton);
        QVERIFY(!model().locatePage(shown));
        QCOMPARE(m_preview->isVisible(), stillOpen);
        QCOMPARE(model().previewIndex(), std::optional(indexAfter));
        if (stillOpen)
            QCOMPARE(shownTitle(), titleAfter);
    }

    void pagesGoingElsewhere()
    {
        twoDocuments();
        model().setPreviewIndex(4);
        open();
        // Pages taken away on the documents page: the preview moves to the new last one.
        const QList<ScannedPage> pages = model().allPages();
        // Indexes 3 and 4 are the last two pages of document 2. Three pages remain, so the index
        // moves from 4 to 2, now the single page of that document.
        model().deletePages({pages.at(3).id, pages.at(4).id});
        QCOMPARE(model().previewIndex(), std::optional(2));
        QCOMPARE(shownTitle(), QString("Dokument 2 – Seite 1 von 1"));
        // Pages that arrive leave the index as it is.
        model().setDocuments(model().documents() << document(3, 2));
        QCOMPARE(model().previewIndex(), std::optional(2));
        // No documents left: the window closes.
        model().removeAllDocuments();
        // Checked without waiting: the window has to close within the model's call.
        QVERIFY(!m_preview->isVisible());
    }

    void initialPage()
    {
        twoDocuments();
        // No index and no selection: the first page.
        open();
        QCOMPARE(model().previewIndex(), std::optional(0));
        m_preview->close();

        // No index and a selected page: that page.
        model().setPreviewIndex(std::nullopt);
        model().setSelection({model().allPages().at(3).id});
        open();
        QCOMPARE(model().previewIndex(), std::optional(3));
        m_preview->close();

        // An index set before opening is kept, also one past the end.
        model().setPreviewIndex(9);
        open();
        // With five pages, 9 matches none. The index is kept, but the window shows its general
        // title and hides the page area.
        QCOMPARE(model().previewIndex(), std::optional(9));
        QCOMPARE(shownTitle(), QString("Großansicht"));
        QCOMPARE(find<QWidget>("previewScroll")->isVisible(), false);
        QVERIFY(!find<QToolButton>("nextButton")->isEnabled());
    }

    void withoutPages()
    {
        open();
        QVERIFY(!model().previewIndex());
        QCOMPARE(shownTitle(), QString("Großansicht"));
        QCOMPARE(m_preview->windowTitle(), QString("Großansicht"));
        QCOMPARE(find<QLabel>("emptyTitle")->text(), QString("Keine Seite"));
        QVERIFY(find<QLabel>("emptyTitle")->isVisible());
        QVERIFY(!find<QToolButton>("previousButton")->isEnabled());
        QVERIFY(!find<QToolButton>("nextButton")->isEnabled());
        // With no page to act on, these two clicks and the key must leave the window open and
        // unharmed.
        QTest::mouseClick(find<QToolButton>("rotateButton"), Qt::LeftButton);
        QTest::mouseClick(find<QToolButton>("deleteButton"), Qt::LeftButton);
        QTest::keyClick(m_preview.get(), Qt::Key_Right);
        QVERIFY(m_preview->isVisible());
        // Pages that come in while it is open leave it without an index.
        twoDocuments();
        // A start page is chosen on opening, not when pages arrive.
        QVERIFY(!model().previewIndex());
        QCOMPARE(shownTitle(), QString("Großansicht"));
        QVERIFY(m_preview->isVisible());
    }

    void rotateTurnsTheShownPage()
    {
        twoDocuments();
        model().setPreviewIndex(2);
        open();
        const QUuid id = m_preview->currentPage()->id;
        // The point (10, 10) lies in the dark top half. A quarter turn clockwise moves that half
        // to the right side and leaves the point white; a counterclockwise turn would keep it
        // black.
        QCOMPARE(m_preview->currentPage()->image.pixelColor(10, 10), QColor(Qt::black));
        QTest::mouseClick(find<QToolButton>("rotateButton"), Qt::LeftButton);
        QCOMPARE(m_preview->currentPage()->id, id);
        QCOMPARE(m_preview->currentPage()->image.pixelColor(10, 10), QColor(Qt::white));
        // A page of the other document is still dark there, so the turn did not reach it.
        QCOMPARE(model().allPages().at(1).image.pixelColor(10, 10), QColor(Qt::black));
        QCOMPARE(model().previewIndex(), std::optional(2));
    }

    void zoom()
    {
        model().setDocuments({document(1, 1)});
        open();
        auto *fit = find<QToolButton>("fitButton");
        auto *actual = find<QToolButton>("actualSizeButton");
        auto *slider = find<QSlider>("zoomSlider");
        auto *canvas = find<PreviewCanvas>("previewCanvas");
        QCOMPARE(actual->text(), QString("100 %"));
        // Zoom 0.0 stands for fitting the window; other values are factors of the image size. A
        // button is disabled while its own state is in force.
        QCOMPARE(m_preview->zoom(), 0.0);
        QVERIFY(!fit->isEnabled());
        QVERIFY(actual->isEnabled());
        // At fit the page fills the limiting direction of the area below the divider.
        const QSize area = find<QWidget>("previewScroll")->size();
        // The page is 2:3 and the window 700 × 600, so height is the limit.
        QCOMPARE(canvas->pageRect().height(), area.height());

        // A double click goes from fit to actual size, and from an enlarged page back to fit.
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->pageRect().center());
        QCOMPARE(m_preview->zoom(), 1.0);
        QCOMPARE(canvas->pageRect().size(), QSize(200, 300));
        QVERIFY(fit->isEnabled());
        QVERIFY(!actual->isEnabled());

        // The slider counts in percent: 250 gives 2.5, and the 200 × 300 page becomes 500 × 750.
        slider->setValue(250);
        QCOMPARE(m_preview->zoom(), 2.5);
        QCOMPARE(canvas->pageRect().size(), QSize(500, 750));
        QVERIFY(fit->isEnabled() && actual->isEnabled());
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->pageRect().center());
        QCOMPARE(m_preview->zoom(), 0.0);
        QTest::mouseClick(actual, Qt::LeftButton);
        QCOMPARE(m_preview->zoom(), 1.0);
        QTest::mouseClick(fit, Qt::LeftButton);
        QCOMPARE(m_preview->zoom(), 0.0);
        QCOMPARE(slider->minimum(), 10);
        QCOMPARE(slider->maximum(), 300);

        // The next window starts fitted again.
        slider->setValue(200);
        m_preview->close();
        open();
        QCOMPARE(m_preview->zoom(), 0.0);
    }

    void screenshot()
    {
        ScanDocument doc = document(1, 2);
        // Puts a sample image in place of the drawn page at index 1, the one shown in the picture.
        doc.pages[1] = ScannedPage(
            QImage(QString(LEAFTARN_SOURCE_DIR) + "/resources/samples/1_brief-1.png"), 200);
        model().setDocuments({doc, document(2, 1)});
        model().setPreviewIndex(1);
        open();
        // The control row sets the least width; the window is at least 500 × 500.
        QVERIFY(m_preview->minimumSize().width() >= 500);
        QCOMPARE(m_preview->minimumSize().height(), 500);
        m_preview->resize(m_preview->minimumSize());
        // Delivers the layout requests still queued after the resize, so the picture shows the
        // final arrangement.
        QCoreApplication::sendPostedEvents();
        QVERIFY(saveScreenshot(m_preview.get(), "page-preview"));
    }
};

QTEST_MAIN(TestPagePreview)
#include "test_page_preview.moc"
