/*
 * Tests the documents page as the user meets it, beside the storage panel in one window, along
 * with its sections, thumbnails, column layout and picture cache. Setup builds the window over a
 * fake scanner model and replaces the save dialog and the preview window with a recorder and a
 * counter. A typical test shows the window, inserts documents, acts through clicks, keys or the
 * model, lets the page settle and compares the model or the widgets. The layout, thumbnail shape,
 * rendering and cache tests need no window and call their subject directly.
 */
#include "kit/TarnApp.h"
#include "platform/UserDefaults.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RecordingDesktopActions.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TextPageFixture.h"
#include "workspace/DocumentSection.h"
#include "workspace/DocumentsPage.h"
#include "workspace/ElidedLabel.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/FolderBrowser.h"
#include "workspace/PageThumbnail.h"
#include "workspace/ThumbnailCache.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// As many cells of at least 160 as fit, none wider than 240, with gaps of 14. The expected widths
// in columnPlacement_data follow from these three numbers.
const QList<GridColumn> standardColumns{GridColumn::adaptive(160, 240, 14)};

// A letter page at a low resolution; index varies its content.
ScannedPage letterPage(int index, QImage::Format format = QImage::Format_RGB888)
{
    // The same resolution goes into drawing the image and into the page made from it, so the two
    // agree on the page's size.
    return ScannedPage(TextPageFixture::letter(40, index, format), 40);
}

// The pages take the indexes from first upwards, so a caller that advances first gets different
// content for each document.
QList<ScannedPage> letterPages(int count, int first = 0)
{
    QList<ScannedPage> pages;
    for (int i = 0; i < count; ++i)
        pages << letterPage(first + i);
    return pages;
}

// The page beside the storage panel in one window, as the main view places them.
struct Setup {
    // The destructor takes the window down before these members go, because the widgets hold
    // pointers to the model, the browser and the desktop actions.
    QTemporaryDir base;
    ModelFixture fixture;
    std::unique_ptr<FolderBrowser> browser;
    RecordingDesktopActions desktop;
    std::unique_ptr<QWidget> window;
    // Null until make() has run. The window owns both widgets through its layout, so these
    // pointers end with it.
    DocumentsPage *page = nullptr;
    FileBrowserPanel *panel = nullptr;
    int previewOpened = 0;
    // Each name the page suggested for saving, in order. An empty list proves that no save was
    // asked for.
    QStringList proposedNames;
    // The answer of the replaced save dialog. Left empty, it stands for a user who cancels.
    std::optional<QUrl> chosenFile;

    Setup()
    {
        const QString root = base.filePath("Ablage");
        QDir().mkpath(root);
        UserDefaults defaults;
        // Root and current folder are stored here, before make() creates the FolderBrowser, and
        // the folder itself already exists by then.
        defaults.setString("browser.root", root);
        defaults.setString("browser.current", root);
        // The tutorial has its own test.
        defaults.setBool("tutorial.stack.hidden", true);
        // Exports in these tests then do without text recognition.
        model().setOcrEnabled(false);
    }
    ~Setup()
    {
        // The widgets go first, and the deferred deletions run right after, while the model and
        // the browser are still alive. Left to the members' own destruction, cards still waiting
        // for deletion could outlive what they point to.
        window.reset();
        // Cards removed during the test go with the next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ScanModelProbe &model() { return fixture.model(); }

    // Builds the window without showing it, which is enough for tests that look at texts or call
    // the page directly. find(), button() and usable() need the window, so make() or shown() has
    // to come before them.
    DocumentsPage &make()
    {
        browser = std::make_unique<FolderBrowser>();
        window = std::make_unique<QWidget>();
        auto *row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        page = new DocumentsPage(&model(), standardColumns, [this] { ++previewOpened; });
        // Stands in for the file dialog: it notes the proposal and returns at once, so a save runs
        // without anyone to answer it.
        page->setSaveChooser([this](QWidget *, const QString &proposed) {
            proposedNames << proposed;
            return chosenFile;
        });
        panel = new FileBrowserPanel(&model(), browser.get(), &desktop);
        // With the window 1000 wide and no margins or spacing, the page is left with 660.
        panel->setFixedWidth(340);
        row->addWidget(page, 1);
        row->addWidget(panel);
        window->resize(1000, 700);
        return *page;
    }
    // Shortcuts and key focus depend on an active window. If activation fails, the test goes on
    // with a warning, which then helps to explain later key failures.
    DocumentsPage &shown()
    {
        make();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
        settle();
        return *page;
    }
    // Lets the page follow the model.
    static void settle()
    {
        // Two passes, so that work posted while the first one was handled gets its turn as well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Documents of the given page counts, created at 9:07 on 5 March 2024.
    QList<ScanDocument> withDocuments(const QList<int> &pageCounts)
    {
        // The running page index keeps contents apart: for {3, 2} the first document gets the
        // indexes 0 to 2 and the second 3 and 4.
        int first = 0;
        for (int count : pageCounts) {
            model().insertDocument(letterPages(count, first), int(model().documents().size()),
                                   QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
            first += count;
        }
        settle();
        // Returned by value, so a test keeps the ids and the order from before its edits and has
        // to fetch the documents again to see the new state.
        return model().documents();
    }
    // Gives null when the window has no such child. Many checks use the result directly, so a
    // renamed widget crashes the test and does not merely fail it.
    template <typename T> T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QToolButton *button(const QString &name) const { return find<QToolButton>(name); }
    // Whether the button would take a click: enabled and on screen.
    bool usable(const QString &name) const
    {
        // QAbstractButton covers the tool buttons as well as the push buttons. isVisibleTo asks
        // whether the button would show along with the window, so the answer does not depend on
        // the window being on screen.
        QAbstractButton *b = find<QAbstractButton>(name);
        return b && b->isEnabled() && b->isVisibleTo(window.get());
    }
};

QImage grabbed(QWidget *widget)
{
    // One fixed format for the pixel checks, whatever format the platform's grab delivers.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Blue far above red: the accent colour, or a blend with it.
bool accentLike(QRgb pixel)
{
    // White and greys have equal red and blue and fail. A pure 007AFF passes with 255 against 0,
    // and so does its half blend with white, with 255 against about 127.
    return qBlue(pixel) > qRed(pixel) + 60;
}

// Notes the key presses that reach the object it watches.
class KeyRecorder : public QObject {
public:
    QList<int> keys;
    // Installed on the window, this sees a key only after the focused child has left it untaken,
    // because Qt then offers it to the parent. Returning false lets the event continue as if
    // nobody had watched.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
};

// How a case selects pages of a workspace of documents with 3 and 2 pages.
enum class Picked { none, firstPage, laterPage, twoPages };

// The first page is taken from the second document on purpose: it begins a document, so it cannot
// be split off, yet it can still move back because another document precedes it.
QSet<QUuid> pick(const QList<ScanDocument> &docs, Picked picked)
{
    switch (picked) {
    case Picked::none:
        return {};
    case Picked::firstPage:
        return {docs.at(1).pages.at(0).id};
    case Picked::laterPage:
        return {docs.at(0).pages.at(1).id};
    case Picked::twoPages:
        return {docs.at(0).pages.at(1).id, docs.at(1).pages.at(0).id};
    }
    return {};
}

} // namespace

// Has to stand outside the unnamed namespace and before the test class, where the type is used as
// a data column.
Q_DECLARE_METATYPE(Picked)

class TestDocumentsPage : public QObject {
    Q_OBJECT

private slots:
    void columnPlacement_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cellWidth");
        // Here (520 + 14) / (160 + 14) gives 3 whole cells, and the 492 left after two gaps make
        // 164 for each.
        QTest::newRow("narrowest page area") << 520 << 3 << 164;
        // Four cells share 800 - 42 = 758, which is 189.5 and is rounded down.
        QTest::newRow("four fit") << 800 << 4 << 189;
        QTest::newRow("one, capped at the maximum") << 300 << 1 << 240;
        QTest::newRow("too narrow for the minimum") << 100 << 1 << 100;
        // Two cells and one gap use up 160 + 14 + 160 = 334 exactly; one pixel less would leave a
        // single cell.
        QTest::newRow("exactly two minimum cells") << 334 << 2 << 160;
    }

    void columnPlacement()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, cellWidth);
        const GridColumnPlacement placement = placeColumns(standardColumns, width);
        QCOMPARE(placement.widths.size(), count);
        for (qsizetype i = 0; i < placement.widths.size(); ++i) {
            QCOMPARE(placement.widths.at(i), cellWidth);
            // For the width 520 the cells start at 0, 178 and 356, and the last one ends exactly
            // at 520.
            QCOMPARE(placement.lefts.at(i), int(i) * (cellWidth + 14));
        }
        // Rounding may leave a few pixels over but must not push the last cell past the edge: at
        // 800 the row ends at 3 * 203 + 189 = 798.
        QVERIFY(placement.lefts.last() + placement.widths.last() <= std::max(width, 1));
    }

    void emptyWorkspace()
    {
        Setup s;
        // With a file ready to be chosen, an export started by mistake would not stop at a
        // cancelled dialog.
        s.chosenFile = QUrl::fromLocalFile(s.base.filePath("x.pdf"));
        DocumentsPage &page = s.shown();
        QVERIFY(s.find<QWidget>("emptyPlaceholder")->isVisible());
        QVERIFY(!s.find<QWidget>("editToolbar")->isVisible());
        QVERIFY(!s.find<ElidedLabel>("statusText")->isVisibleTo(s.window.get()));
        QVERIFY(!page.scrollArea()->isVisible());
        QCOMPARE(s.find<QLabel>("placeholderTitle")->text(), QString("Keine Dokumente"));
        QCOMPARE(s.find<QLabel>("placeholderDescription")->text(),
                 QString("Papier in den Einzug legen und „Scannen“ drücken (Strg+Umschalt+S) "
                         "oder die Taste am Gerät.\nDu kannst mehrere Belege in einem Rutsch "
                         "durchscannen und sie danach hier in der App in einzelne Dokumente "
                         "trennen („Hier trennen“, Strg+Umschalt+T)."));

        // Without a selection the space key goes on to the window; the edit shortcuts are gone.
        KeyRecorder recorder;
        s.window->installEventFilter(&recorder);
        page.setFocus();
        QTest::keyClick(&page, Qt::Key_Space);
        QCOMPARE(recorder.keys, QList<int>{Qt::Key_Space});
        QTest::keyClick(&page, Qt::Key_Backspace);
        QTest::keyClick(&page, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&page, Qt::Key_E, Qt::ControlModifier);
        // Proving that nothing happens needs time in which it could have happened, so the loop
        // runs for a moment before the checks.
        QTest::qWait(200);
        QVERIFY(s.proposedNames.isEmpty());
        QVERIFY(s.model().documents().isEmpty());
        QCOMPARE(s.previewOpened, 0);
    }

    void toolbarFollowsDocuments()
    {
        Setup s;
        DocumentsPage &page = s.shown();
        s.withDocuments({1});
        QVERIFY(s.find<QWidget>("editToolbar")->isVisible());
        QVERIFY(page.scrollArea()->isVisible());
        QVERIFY(!s.find<QWidget>("emptyPlaceholder")->isVisible());
        s.model().setStatusMessage("Fertig");
        QCOMPARE(s.find<ElidedLabel>("statusText")->text(), QString("Fertig"));
        // Removing the last page also removes its document, so the page falls back to the
        // placeholder.
        s.model().deletePages({s.model().documents().at(0).pages.at(0).id});
        Setup::settle();
        QVERIFY(!s.find<QWidget>("editToolbar")->isVisible());
        QVERIFY(s.find<QWidget>("emptyPlaceholder")->isVisible());
    }

    void helpTextsNameShortcuts_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("help");
        QTest::newRow("append") << "appendScanButton"
                                << "An das aktuelle Dokument anhängen (Strg+Alt+Umschalt+S)";
        QTest::newRow("scan") << "scanButton"
                              << "Neues Dokument scannen (Strg+Umschalt+S)";
        QTest::newRow("preview") << "previewButton"
                                 << "Großansicht der ausgewählten Seite (Leertaste)";
        QTest::newRow("split") << "splitHereButton"
                               << "Ab der ausgewählten Seite ein neues Dokument beginnen "
                                  "(Strg+Umschalt+T)";
        QTest::newRow("delete") << "deleteButton"
                                << "Ausgewählte Seiten löschen (Rücktaste)";
        QTest::newRow("save as") << "saveAsButton"
                                 << "Aktuelles Dokument an beliebigem Ort sichern (Strg+E)";
    }

    void helpTextsNameShortcuts()
    {
        QFETCH(QString, button);
        QFETCH(QString, help);
        Setup s;
        // The tool tips are set when the page is built, so the window need not be shown.
        s.make();
        QCOMPARE(s.find<QAbstractButton>(button)->toolTip(), help);
    }

    void enabling_data()
    {
        QTest::addColumn<Picked>("picked");
        QTest::addColumn<bool>("scanning");
        // preview, back, forward, split, rotate, delete
        QTest::addColumn<QList<bool>>("pageEdits");
        const QList<bool> none{false, false, false, false, false, false};
        // A first page already begins its document, so splitting is the one action it lacks.
        const QList<bool> first{true, true, true, false, true, true};
        const QList<bool> later{true, true, true, true, true, true};
        // Preview, moving and splitting need a single page, while rotating and deleting accept
        // several.
        const QList<bool> two{false, false, false, false, true, true};
        // The same expectations hold for both states, which is the point of the second column: a
        // running scan does not lock the page edits.
        for (bool scanning : {false, true}) {
            const char *state = scanning ? "scanning" : "idle";
            QTest::addRow("no selection, %s", state) << Picked::none << scanning << none;
            QTest::addRow("first page, %s", state) << Picked::firstPage << scanning << first;
            QTest::addRow("later page, %s", state) << Picked::laterPage << scanning << later;
            QTest::addRow("two pages, %s", state) << Picked::twoPages << scanning << two;
        }
    }

    void enabling()
    {
        QFETCH(Picked, picked);
        QFETCH(bool, scanning);
        QFETCH(QList<bool>, pageEdits);
        Setup s;
        // With a device chosen and documents present, the scan buttons below depend on nothing but
        // the state.
        s.fixture.selectDevice(ModelFixture::saneDevice());
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({3, 2});
        s.model().setSelection(pick(docs, picked));
        if (scanning)
            s.model().setState(ScanModel::State::scanning(0));
        const QStringList edits{"previewButton",   "moveBackButton", "moveForwardButton",
                                "splitHereButton", "rotateButton",   "deleteButton"};
        // The answers are gathered first and compared as one list, so each row of the table states
        // the complete picture for its selection.
        QList<bool> usable;
        for (const QString &name : edits)
            usable << s.usable(name);
        QCOMPARE(usable, pageEdits);
        // The rest depend on the state alone.
        QCOMPARE(s.usable("saveAsButton"), !scanning);
        QCOMPARE(s.usable("deleteAllButton"), !scanning);
        QCOMPARE(s.usable("appendScanButton"), !scanning);
        QCOMPARE(s.usable("scanButton"), !scanning);
        QCOMPARE(s.usable("cancelScanButton"), scanning);
        QCOMPARE(s.find<QWidget>("progressIndicator")->isVisible(), scanning);
    }

    void scanButtonsNeedDeviceAndCurrentDocument()
    {
        Setup s;
        s.shown();
        QVERIFY(!s.usable("scanButton"));
        QVERIFY(!s.usable("appendScanButton"));
        s.fixture.selectDevice(ModelFixture::saneDevice());
        QVERIFY(s.usable("scanButton"));
        QVERIFY(!s.usable("appendScanButton")); // no document to append to
        s.withDocuments({1});
        QVERIFY(s.usable("appendScanButton"));
        // Busy otherwise: both shown, both disabled, no cancel.
        for (const auto state : {ScanModel::State::searching(), ScanModel::State::exporting()}) {
            s.model().setState(state);
            QVERIFY(!s.usable("scanButton"));
            QVERIFY(!s.usable("appendScanButton"));
            QVERIFY(s.find<QWidget>("scanButton")->isVisible());
            QVERIFY(!s.find<QWidget>("cancelScanButton")->isVisible());
            QVERIFY(s.find<QWidget>("progressIndicator")->isVisible());
        }
    }

    void scanShortcutsAndCancel()
    {
        Setup s;
        s.fixture.selectDevice(ModelFixture::saneDevice());
        s.fixture.sane->setPages(
            {FakeScannerDriver::samplePage(), FakeScannerDriver::samplePage()});
        // The gate stops the fake scan partway, which holds the model in the scanning state while
        // the test looks at the buttons and tries a second start.
        s.fixture.sane->setGates({1});
        DocumentsPage &page = s.shown();
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(s.fixture.sane->halted());
        QCOMPARE(s.model().state().kind, ScanModel::State::Kind::scanning);
        QVERIFY(s.find<QWidget>("cancelScanButton")->isVisible());
        QVERIFY(!s.find<QWidget>("scanButton")->isVisible());
        // A second start while the first runs goes nowhere.
        QTest::keyClick(&page, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(200);
        // The driver's list has one entry per started scan, so one entry means that the repeated
        // shortcut was ignored.
        QCOMPARE(s.fixture.sane->scannedWith().size(), 1);

        s.find<QPushButton>("cancelScanButton")->click();
        QCOMPARE(s.model().statusMessage(), QString("Breche ab…"));
        QTRY_VERIFY(s.model().state().isIdle());
        QTRY_VERIFY(s.find<QWidget>("scanButton")->isVisible());
        const qsizetype documents = s.model().documents().size();
        // The cancelled scan still leaves a document, and the append shortcut below relies on it.
        QCOMPARE(documents, 1);

        // Appending goes into the current document.
        s.fixture.sane->setGates({});
        s.fixture.sane->setPages({FakeScannerDriver::samplePage()});
        const qsizetype pagesBefore = s.model().documents().at(0).pages.size();
        QTRY_VERIFY(s.usable("appendScanButton"));
        QTest::keyClick(&page, Qt::Key_S,
                        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QTRY_COMPARE(s.fixture.sane->scannedWith().size(), 2);
        QTRY_VERIFY(s.model().state().isIdle());
        QCOMPARE(s.model().documents().size(), documents);
        QCOMPARE(s.model().documents().at(0).pages.size(), pagesBefore + 1);
    }

    void editShortcuts()
    {
        Setup s;
        DocumentsPage &page = s.shown();
        QList<ScanDocument> docs = s.withDocuments({3, 2});

        // The first page of a document does not split.
        s.model().setSelection({docs.at(1).pages.at(0).id});
        QTest::keyClick(&page, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(200);
        QCOMPARE(s.model().documents().size(), 2);

        // Splitting at the third of three pages turns page counts of 3 and 2 into 2, 1 and 2, with
        // the new document directly behind the one it came from.
        s.model().setSelection({docs.at(0).pages.at(2).id});
        QTest::keyClick(&page, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(s.model().documents().size(), 3);
        QCOMPARE(s.model().documents().at(1).pages.at(0).id, docs.at(0).pages.at(2).id);

        // Backspace in the file-name field edits the name and deletes no page.
        auto *field = s.panel->findChild<QLineEdit *>("fileNameField");
        field->setFocus();
        field->setText("Rechnung");
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString("Rechnun"));
        QTest::qWait(200);
        // The document made by the split has a single page, so a deletion that slipped through
        // from the text field would show here.
        QCOMPARE(s.model().documents().at(1).pages.size(), 1);

        // Elsewhere it deletes the selected pages.
        page.setFocus();
        // The older snapshot does not know the split. From the five pages now in documents of 2, 1
        // and 2, two are selected in different documents, which leaves three.
        docs = s.model().documents();
        s.model().setSelection({docs.at(0).pages.at(0).id, docs.at(2).pages.at(1).id});
        QTest::keyClick(&page, Qt::Key_Backspace);
        QTRY_COMPARE(s.model().allPages().size(), 3);
        QVERIFY(s.model().selection().isEmpty());

        // Ctrl+E asks where to save the current document.
        s.model().setCurrentDocumentID(docs.at(0).id);
        QTest::keyClick(&page, Qt::Key_E, Qt::ControlModifier);
        // No file is set, so the chooser answers as if cancelled and the proposal is all that
        // remains of the shortcut.
        QTRY_COMPARE(s.proposedNames, QStringList{docs.at(0).fileName + ".pdf"});
    }

    void clickSelectsAndPreviews()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({4, 3});
        DocumentSection *second = s.page->section(docs.at(1).id);
        PageThumbnail *cell = second->thumbnail(docs.at(1).pages.at(1).id);
        s.model().setCurrentDocumentID(docs.at(0).id);

        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        QCOMPARE(s.model().selection(), QSet<QUuid>{docs.at(1).pages.at(1).id});
        QCOMPARE(s.model().currentDocumentID(), docs.at(1).id);
        // The preview counts through the whole workspace: four pages of the first document plus
        // position 1 in the second give 5.
        QCOMPARE(s.model().previewIndex(), std::optional<int>(5));
        QCOMPARE(s.previewOpened, 1);
        QVERIFY(cell->isSelected());
        // The padding around the picture is part of the cell.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(s.previewOpened, 2);

        // Ctrl-click: toggles, opens nothing, still makes the document current.
        s.model().setCurrentDocumentID(docs.at(0).id);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::ControlModifier, cell->rect().center());
        QVERIFY(s.model().selection().isEmpty());
        QCOMPARE(s.model().currentDocumentID(), docs.at(1).id);
        QCOMPARE(s.previewOpened, 2);
        QVERIFY(!cell->isSelected());

        PageThumbnail *other = s.page->section(docs.at(0).id)->thumbnail(docs.at(0).pages.at(3).id);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::ControlModifier, cell->rect().center());
        QTest::mouseClick(other, Qt::LeftButton, Qt::ControlModifier, other->rect().center());
        QCOMPARE(s.model().selection(),
                 (QSet<QUuid>{docs.at(1).pages.at(1).id, docs.at(0).pages.at(3).id}));
        QCOMPARE(s.model().currentDocumentID(), docs.at(0).id);
        QCOMPARE(s.previewOpened, 2);

        // The space key previews one of the two and is taken.
        KeyRecorder recorder;
        s.window->installEventFilter(&recorder);
        s.page->setFocus();
        // Cleared first, so the index found afterwards must come from the space key.
        s.model().setPreviewIndex(std::nullopt);
        QTest::keyClick(s.page, Qt::Key_Space);
        QCOMPARE(s.previewOpened, 3);
        // The selection is a set without order, so either page may be previewed: the last of the
        // first document at 3 or the second of the other at 5.
        QVERIFY(s.model().previewIndex() == 3 || s.model().previewIndex() == 5);
        QVERIFY(recorder.keys.isEmpty());
    }

    void previewOfMissingPageOpensNothing()
    {
        Setup s;
        DocumentsPage &page = s.make();
        s.withDocuments({2});
        // A random id belongs to no page, as with one that was deleted in the meantime. The
        // preview callback must stay silent and the index unset.
        page.openPreview(QUuid::createUuid());
        QCOMPARE(s.previewOpened, 0);
        QCOMPARE(s.model().previewIndex(), std::nullopt);
    }

    void deleteAllAsksFirst_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("title");
        QTest::newRow("two") << 2 << "Alle 2 Dokumente löschen?";
        QTest::newRow("one, still plural") << 1 << "Alle 1 Dokumente löschen?";
    }

    void deleteAllAsksFirst()
    {
        QFETCH(int, documents);
        QFETCH(QString, title);
        Setup s;
        DocumentsPage &page = s.shown();
        // Parentheses give as many entries as there are documents, each with 2 pages; braces would
        // make a list of these two numbers.
        QList<int> counts(documents, 2);
        const QList<ScanDocument> docs = s.withDocuments(counts);
        s.model().setSelection({docs.at(0).pages.at(0).id});
        s.model().setCurrentDocumentID(docs.at(0).id);

        // The click returns while the question is still open, so the test can inspect it and press
        // its buttons. A blocking dialog would hang here.
        s.button("deleteAllButton")->click();
        QVERIFY(page.confirmDeleteAll());
        QMessageBox *question = page.deleteAllQuestion();
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(question->text(), title);
        QCOMPARE(question->informativeText(), QString("Nicht gespeicherte Scans gehen verloren."));
        QCOMPARE(question->buttons().size(), 2);
        // The buttons are found by object name, so their captions and order can change without
        // breaking the test.
        question->findChild<QPushButton *>("cancelDeleteAllButton")->click();
        QTRY_VERIFY(!page.confirmDeleteAll());
        QCOMPARE(s.model().documents().size(), documents);

        s.button("deleteAllButton")->click();
        QTRY_VERIFY(page.deleteAllQuestion() && page.deleteAllQuestion()->isVisible());
        page.deleteAllQuestion()->findChild<QPushButton *>("confirmDeleteAllButton")->click();
        QTRY_VERIFY(!page.confirmDeleteAll());
        QVERIFY(s.model().documents().isEmpty());
        QVERIFY(s.model().selection().isEmpty());
        // The current document has to go along with the rest, otherwise its id would point at
        // nothing.
        QCOMPARE(s.model().currentDocumentID(), std::nullopt);
        Setup::settle();
        QVERIFY(!s.find<QWidget>("editToolbar")->isVisible());
    }

    void saveAsProposesNameAndSaves()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({2, 1});
        s.model().setCurrentDocumentID(docs.at(0).id);
        // Cancelled: nothing happens.
        s.button("saveAsButton")->click();
        // The name comes from the creation time that withDocuments gives, 5 March 2024 at 9:07,
        // not from the time of the test.
        QCOMPARE(s.proposedNames, QStringList{"2024_03_05_09_07.pdf"});
        QVERIFY(s.model().state().isIdle());

        const QString target = s.base.filePath("Beleg.pdf");
        s.chosenFile = QUrl::fromLocalFile(target);
        s.button("saveAsButton")->click();
        // Read before the event loop runs again: the export has begun inside the click, and its
        // end cannot have been delivered yet.
        QCOMPARE(s.model().state().kind, ScanModel::State::Kind::exporting);
        QVERIFY(!s.usable("saveAsButton"));
        QVERIFY(!s.usable("deleteAllButton"));
        QVERIFY(!s.find<QWidget>("cancelScanButton")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(s.model().state().isIdle(), 30000);
        QVERIFY(QFileInfo(target).size() > 0);
        // Saved without keep: the document leaves the workspace.
        QCOMPARE(s.model().documents().size(), 1);
        QCOMPARE(s.model().documents().at(0).id, docs.at(1).id);
    }

    void saveAsFailureKeepsDocument()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({1});
        // The folder in this path is not created anywhere in the test, so the file cannot be
        // written.
        s.chosenFile = QUrl::fromLocalFile(s.base.filePath("fehlt/Beleg.pdf"));
        s.button("saveAsButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(s.model().state().isIdle(), 30000);
        QVERIFY(s.model().errorMessage().has_value());
        QCOMPARE(s.model().statusMessage(), QString("PDF-Export fehlgeschlagen"));
        // A failed export must not remove the document, in contrast to the successful one in the
        // test before.
        QCOMPARE(s.model().documents().size(), 1);
    }

    void sectionHeaders()
    {
        Setup s;
        s.shown();
        // The counts cover the cases for the two buttons: a first document with one page has
        // neither, while the later ones, with several pages, have both.
        const QList<ScanDocument> docs = s.withDocuments({1, 3, 2});
        const QList<DocumentSection *> sections = s.page->sections();
        QCOMPARE(sections.size(), 3);
        QCOMPARE(sections.at(0)->title(), QString("Dokument 1"));
        QCOMPARE(sections.at(2)->title(), QString("Dokument 3"));
        // Single pages only with two or more pages, merging not for the first document.
        QCOMPARE(sections.at(0)->splitButton()->isVisible(), false);
        QCOMPARE(sections.at(1)->splitButton()->isVisible(), true);
        QCOMPARE(sections.at(0)->mergeButton()->isVisible(), false);
        QCOMPARE(sections.at(1)->mergeButton()->isVisible(), true);
        QCOMPARE(sections.at(2)->mergeButton()->isVisible(), true);
        QCOMPARE(sections.at(1)->splitButton()->toolTip(),
                 QString("Jede Seite wird ein eigenes Dokument – für einen Stapel einseitiger "
                         "Belege"));

        // Without a current id the last card is current.
        QVERIFY(sections.at(2)->isCurrent());
        QVERIFY(sections.at(2)->marker()->isVisible());
        QCOMPARE(sections.at(2)->marker()->text(), QString("wird gespeichert"));
        QVERIFY(!sections.at(0)->marker()->isVisible());
        const QImage current = grabbed(sections.at(2));
        const QImage other = grabbed(sections.at(0));
        // The leftmost pixel at half height lies on the card's edge, where the current document is
        // marked in the accent colour.
        QVERIFY(accentLike(current.pixel(0, current.height() / 2)));
        QVERIFY(!accentLike(other.pixel(0, other.height() / 2)));

        // A click on the title makes the document current and leaves the selection.
        s.model().setSelection({docs.at(2).pages.at(0).id});
        QWidget *title = sections.at(0)->findChild<QWidget *>("sectionTitle");
        QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
        QCOMPARE(s.model().currentDocumentID(), docs.at(0).id);
        QCOMPARE(s.model().selection(), QSet<QUuid>{docs.at(2).pages.at(0).id});
        QVERIFY(sections.at(0)->marker()->isVisible());
        QVERIFY(!sections.at(2)->marker()->isVisible());

        // A click on a button does only the button's work.
        QToolButton *remove = sections.at(2)->deleteButton();
        // A real mouse event is sent, not click(), because only that could also reach the card
        // behind the button and make its document current.
        QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
        Setup::settle();
        QCOMPARE(s.model().documents().size(), 2);
        QCOMPARE(s.model().currentDocumentID(), docs.at(0).id);
        // The one selected page belonged to the removed document, so it leaves the selection too.
        QVERIFY(s.model().selection().isEmpty());
        QCOMPARE(s.page->sections().size(), 2);
    }

    void sectionButtonsEdit()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({2, 3});
        DocumentSection *second = s.page->section(docs.at(1).id);
        // Merging joins a document to the one before it. The earlier document keeps its id, which
        // is how the merged section is found below, and its captions run from 1 to 2 + 3 = 5.
        second->mergeButton()->click();
        Setup::settle();
        QCOMPARE(s.model().documents().size(), 1);
        DocumentSection *merged = s.page->section(docs.at(0).id);
        QStringList captions;
        for (PageThumbnail *cell : merged->thumbnails())
            captions << cell->caption();
        QCOMPARE(captions, (QStringList{"Seite 1", "Seite 2", "Seite 3", "Seite 4", "Seite 5"}));
        QVERIFY(!merged->mergeButton()->isVisible());

        merged->splitButton()->click();
        Setup::settle();
        // Splitting into single pages turns the five pages into five documents, and numbering
        // starts again at 1 in each.
        QCOMPARE(s.model().documents().size(), 5);
        for (DocumentSection *section : s.page->sections()) {
            QCOMPARE(section->thumbnails().size(), 1);
            QCOMPARE(section->thumbnails().at(0)->caption(), QString("Seite 1"));
            QVERIFY(!section->splitButton()->isVisible());
        }
    }

    void pageContextMenu()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({1, 3});
        // The caller owns the menu, so it is held by a unique_ptr; the test reads and triggers its
        // actions without opening it.
        std::unique_ptr<QMenu> single(
            s.page->section(docs.at(0).id)->pageMenu(docs.at(0).pages.at(0).id));
        QCOMPARE(single->actions().size(), 1);
        QCOMPARE(single->actions().at(0)->text(),
                 QString("Hier trennen – neues Dokument ab dieser Seite"));
        // The entry for splitting stays in the menu but is disabled on a first page, while the
        // entry for single pages is left out when there is nothing to divide.
        QVERIFY(!single->actions().at(0)->isEnabled());

        DocumentSection *second = s.page->section(docs.at(1).id);
        std::unique_ptr<QMenu> first(second->pageMenu(docs.at(1).pages.at(0).id));
        QCOMPARE(first->actions().size(), 2);
        QVERIFY(!first->actions().at(0)->isEnabled());
        QCOMPARE(first->actions().at(1)->text(), QString("Dokument in Einzelseiten aufteilen"));

        std::unique_ptr<QMenu> later(second->pageMenu(docs.at(1).pages.at(1).id));
        QVERIFY(later->actions().at(0)->isEnabled());
        // Splitting the three-page document at its second page gives documents of 1, 1 and 2
        // pages, so the new section stands at index 2.
        later->actions().at(0)->trigger();
        Setup::settle();
        QCOMPARE(s.model().documents().size(), 3);
        QStringList captions;
        for (PageThumbnail *cell : s.page->sections().at(2)->thumbnails())
            captions << cell->caption();
        QCOMPARE(captions, (QStringList{"Seite 1", "Seite 2"}));
        QCOMPARE(s.page->sections().at(2)->thumbnails().at(0)->page().id,
                 docs.at(1).pages.at(1).id);
        // For an id that is not in this section the result is null, so callers have to check
        // before they open the menu.
        QVERIFY(!second->pageMenu(QUuid::createUuid()));
    }

    // Compares pointers before and after edits: sections and cells must be kept and updated, not
    // rebuilt.
    void sectionsUpdateInPlace()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({2, 2});
        DocumentSection *first = s.page->section(docs.at(0).id);
        DocumentSection *second = s.page->section(docs.at(1).id);
        const QList<PageThumbnail *> firstCells = first->thumbnails();
        PageThumbnail *turned = second->thumbnail(docs.at(1).pages.at(0).id);
        // The old picture has to be finished before the rotation, so that the later wait for the
        // cache concerns the new image.
        QTRY_VERIFY(s.page->thumbnailCache()->contains(docs.at(1).pages.at(0)));

        s.model().rotatePages({docs.at(1).pages.at(0).id});
        s.model().setSelection({docs.at(0).pages.at(1).id});
        Setup::settle();
        QCOMPARE(s.page->section(docs.at(0).id), first);
        QCOMPARE(s.page->section(docs.at(1).id), second);
        QCOMPARE(first->thumbnails(), firstCells);
        QCOMPARE(second->thumbnail(docs.at(1).pages.at(0).id), turned);
        // The turned page has a new image, so its picture is drawn anew.
        const ScannedPage now = s.model().documents().at(1).pages.at(0);
        // The cache key changes with the image data, so equal keys show that the cell took over
        // the rotated image and not just the same page id.
        QCOMPARE(turned->page().image.cacheKey(), now.image.cacheKey());
        QTRY_VERIFY(s.page->thumbnailCache()->contains(now));

        // A moved page keeps its cell; only the captions follow.
        s.model().moveSelectedPage(-1);
        Setup::settle();
        QCOMPARE(first->thumbnails().at(0), firstCells.at(1));
        QCOMPARE(first->thumbnails().at(0)->caption(), QString("Seite 1"));
        QCOMPARE(first->thumbnails().at(1)->caption(), QString("Seite 2"));
    }

    void thumbnailDrawing()
    {
        Setup s;
        s.shown();
        const QList<ScanDocument> docs = s.withDocuments({2});
        PageThumbnail *cell = s.page->section(docs.at(0).id)->thumbnail(docs.at(0).pages.at(0).id);
        QTRY_VERIFY(s.page->thumbnailCache()->contains(docs.at(0).pages.at(0)));
        QTRY_VERIFY(cell->showsPicture());
        const QRect picture = cell->pictureRect();
        // A point on the picture's left edge, halfway down, where the selection ring is drawn. It
        // is checked before and after selecting, so the page's own content cannot fake the result.
        const QPoint onRing(picture.left(), picture.center().y());
        QVERIFY(!accentLike(grabbed(cell).pixel(onRing)));
        s.model().setSelection({docs.at(0).pages.at(0).id});
        QVERIFY(cell->isSelected());
        QVERIFY(accentLike(grabbed(cell).pixel(onRing)));
        // The ring takes no room: nothing moves.
        QCOMPARE(cell->pictureRect(), picture);
        // The caption is drawn in the accent colour too.
        const QImage selected = grabbed(cell);
        bool accentCaption = false;
        // Starts a few pixels below the picture, so the ring cannot be mistaken for the caption.
        for (int y = picture.bottom() + 4; y < selected.height(); ++y)
            for (int x = 0; x < selected.width(); ++x)
                accentCaption = accentCaption || accentLike(selected.pixel(x, y));
        QVERIFY(accentCaption);
    }

    void thumbnailShapes_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QSize>("picture");
        // The padding of 6 on both sides leaves 188, which would make this page 1880 high. The
        // limit of 260 applies instead and sets the width to 26.
        QTest::newRow("tall page capped at 260") << QSize(100, 1000) << 200 << QSize(26, 260);
        // The full 188 gives a height of 18.8, rounded to 19.
        QTest::newRow("wide page takes the column") << QSize(1000, 100) << 200 << QSize(188, 19);
        // Here 172 - 12 = 160, and 160 * 297 / 210 is 226.3, rounded to 226.
        QTest::newRow("A4 in a narrow column") << QSize(210, 297) << 172 << QSize(160, 226);
    }

    void thumbnailShapes()
    {
        QFETCH(QSize, image);
        QFETCH(int, cellWidth);
        QFETCH(QSize, picture);
        QImage white(image, QImage::Format_Grayscale8);
        white.fill(255);
        // The cell is built alone, without a cache; its geometry depends on nothing but the page's
        // proportions and the width.
        PageThumbnail cell(nullptr, ScannedPage(white, 100), 1, false);
        cell.resize(cellWidth, cell.heightForWidth(cellWidth));
        QCOMPARE(cell.pictureRect().size(), picture);
        // The centre of a QRect is rounded down to a whole pixel, so a cell 200 wide expects 99.
        QCOMPARE(cell.pictureRect().center().x(), (cellWidth - 1) / 2);
        // The picture and its padding must not fill the whole height, because the caption needs
        // room below.
        QVERIFY(cell.height() > 6 + picture.height() + 6);
    }

    void thumbnailRendering_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("colour") << QImage::Format_RGB888;
        QTest::newRow("gray") << QImage::Format_Grayscale8;
        QTest::newRow("line art") << QImage::Format_Mono;
        QTest::newRow("32-bit") << QImage::Format_ARGB32;
        // The formats range from one bit to sixteen bits per pixel, and the thumbnail must come
        // out as RGB32 for each of them.
        QTest::newRow("16-bit gray") << QImage::Format_Grayscale16;
    }

    void thumbnailRendering()
    {
        QFETCH(QImage::Format, format);
        // Left half black, right half white; the thumbnail keeps the halves and their shape.
        QImage page(800, 1200, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < 400; ++x)
                page.setPixel(x, y, qRgb(0, 0, 0));
        page = page.convertToFormat(format);
        const QImage thumb = ThumbnailCache::render(page, QSize(228, 260));
        // The height is the tighter limit: 260 / 1200 scales the width of 800 to 173.3, which
        // becomes 173.
        QCOMPARE(thumb.size(), QSize(173, 260));
        QCOMPARE(thumb.format(), QImage::Format_RGB32);
        QCOMPARE(QColor(thumb.pixel(10, 130)).value(), 0);
        // Columns 10 and 162 mirror each other in a width of 173 and lie far from the edge near
        // 86, so smoothing there cannot affect the pure black and white.
        QCOMPARE(QColor(thumb.pixel(162, 130)).value(), 255);
        // A small page keeps its size.
        const QImage small = ThumbnailCache::render(page.scaled(100, 150), QSize(228, 260));
        QCOMPARE(small.size(), QSize(100, 150));
        // A page without an image yields a null thumbnail and no error.
        QVERIFY(ThumbnailCache::render(QImage(), QSize(228, 260)).isNull());
    }

    void thumbnailCacheDrawsEachImageOnce()
    {
        ThumbnailCache cache(QSize(100, 100));
        QSignalSpy ready(&cache, &ThumbnailCache::ready);
        ScannedPage page = letterPage(0);
        // The first request returns a null image and starts the drawing; ready announces the
        // finished picture with the page's id, and a later request then gets it.
        QVERIFY(cache.thumbnail(page).isNull());
        QVERIFY(cache.thumbnail(page).isNull()); // asked twice while drawing
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready.at(0).at(0).toUuid(), page.id);
        const QImage picture = cache.thumbnail(page);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= 100 && picture.height() <= 100);
        // A second drawing from the repeated request would send its signal within this time.
        QTest::qWait(100);
        QCOMPARE(ready.size(), 1);

        // A new image of the same page is drawn anew; pages that left are forgotten.
        page.image = page.image.mirrored(true, true);
        QVERIFY(!cache.contains(page));
        QVERIFY(cache.thumbnail(page).isNull());
        QTRY_COMPARE(ready.size(), 2);
        QVERIFY(cache.contains(page));
        // No page is named as still in use, so the cache has to drop its entries.
        cache.retain({});
        QCOMPARE(cache.size(), 0);
        QVERIFY(!cache.contains(page));
    }

    void screenshot()
    {
        Setup s;
        // The documents exist before the window does, unlike in the other tests, so the page has
        // to build its sections from a model that is already filled.
        s.withDocuments({3, 2});
        DocumentsPage &page = s.shown();
        const QList<ScanDocument> docs = s.model().documents();
        s.model().setCurrentDocumentID(docs.at(1).id);
        s.model().setSelection({docs.at(1).pages.at(1).id});
        s.model().setStatusMessage("2 Seiten gescannt");
        // Pictures are drawn in the background; without this wait the selected page could be
        // missing from the saved image.
        QTRY_VERIFY(page.thumbnailCache()->contains(docs.at(1).pages.at(1)));
        Setup::settle();
        QVERIFY(saveScreenshot(s.window.get(), "documents_page"));
        s.model().removeAllDocuments();
        Setup::settle();
        QVERIFY(saveScreenshot(s.window.get(), "documents_page_empty"));
    }
};

QTEST_MAIN(TestDocumentsPage)
#include "test_documents_page.moc"
