/*
 * Drives a FileBrowserPanel through keys, clicks and child widgets looked up by object name, then
 * checks the files on disk, the scan model and the folder browser. A test builds a Setup, which
 * points the stored browser folders at a fresh temporary directory, fills in files and documents,
 * and then calls make() or shown() to create the browser and the panel. The accessors of Setup go
 * through the panel, so they may be used only after that step. Saving, closing dialogs and folder
 * watching finish in the event loop, so their results are awaited with the QTRY macros or
 * waitIdle() before anything on disk is compared. Model, browser and panel share the current
 * document's name, and many checks follow that name from one to another.
 */
#include "platform/UserDefaults.h"
#include "tests/support/FakeScannerDriver.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RecordingDesktopActions.h"
#include "workspace/ElidedLabel.h"
#include "workspace/EntryRow.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/FolderBrowser.h"
#include "workspace/FolderNameDialog.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Builds a document with a given number of equal sample pages. Tests give documents different page
// counts so that the page count of a written PDF tells which document went into it.
ScanDocument document(int number, const QString &fileName, int pages = 1)
{
    ScanDocument d;
    d.number = number;
    d.fileName = fileName;
    // A fixed creation time, so the time-stamp button has a known result: 5 March 2024, 09:07
    // gives "2024_03_05_09_07".
    d.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    for (int i = 0; i < pages; ++i)
        d.pages << ScannedPage(FakeScannerDriver::samplePage(200, 280), 100);
    return d;
}

// Creates the file or empties an existing one. The folder must exist already. A failed QVERIFY
// returns from this helper only; the test is marked as failed but its body goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // The file is closed, and its bytes flushed, when this object leaves the scope, so a caller
    // can read the contents right after the call.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty. The tests compare with non-empty contents, so a
// missing file fails the comparison just as a changed one does.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts pages with the external tool qpdf, which has to be on the search path. A non-zero exit
// code gives -1, and output that is no number gives 0, so neither can be taken for the one or two
// pages the tests expect.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start("qpdf", {"--show-npages", pdf});
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed().toInt() : -1;
}

// Every path below base, relative to it.
QStringList tree(const QString &base)
{
    QStringList paths;
    // Hidden and system entries are included, so that a stray temporary or dot file left by a save
    // or a refused folder also shows up in a comparison.
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(base).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two listings of the same tree equal and lets
    // tests write the expected list down.
    paths.sort();
    return paths;
}

// A panel over a scan model without OCR and a browser rooted at base/Ablage, in a window of
// its own.
struct Setup {
    // The order of these members matters, because they are destroyed in reverse: the panel goes
    // first, while the model, browser and desktop it was given as plain pointers still exist, and
    // the temporary directory goes last.
    QTemporaryDir base;
    QString root;
    ModelFixture fixture;
    std::unique_ptr<FolderBrowser> browser;
    RecordingDesktopActions desktop;
    // Null until make() runs; every accessor below that looks up a child widget dereferences it.
    std::unique_ptr<FileBrowserPanel> panel;

    // The stored folders have to be in place before make(), since a FolderBrowser takes its root
    // and current folder from them when it is constructed. A test that wants to start in a
    // subfolder overwrites "browser.current" between this constructor and make().
    Setup()
    {
        root = base.filePath("Ablage");
        QDir().mkpath(root);
        UserDefaults defaults;
        defaults.setString("browser.root", root);
        defaults.setString("browser.current", root);
        model().setOcrEnabled(false);
    }
    ScanModel &model() { return fixture.model(); }
    // Creates browser and panel without showing the window. That is enough for tests that read
    // texts or send keys straight to a child widget; checks of visibility need the window on
    // screen.
    FileBrowserPanel &make()
    {
        browser = std::make_unique<FolderBrowser>();
        panel = std::make_unique<FileBrowserPanel>(&model(), browser.get(), &desktop);
        // A fixed size keeps the layout the same from run to run, which the scroll test and the
        // screenshots depend on.
        panel->resize(340, 620);
        return *panel;
    }
    // Shows the panel and waits for it to become the active window, because press() sends a key
    // combination that should arrive as a shortcut of that window.
    FileBrowserPanel &shown()
    {
        make();
        panel->show();
        activate();
        return *panel;
    }
    // The window takes the keyboard again, as after a closed question.
    void activate()
    {
        panel->activateWindow();
        // Only a warning: where the window system does not activate the window, the test goes on
        // and its own checks decide the result.
        if (!QTest::qWaitForWindowActive(panel.get()))
            qWarning("panel window not active");
    }
    // The list is set before the current id, as the id belongs to one of its documents. "current"
    // is an index into the list, so the list must not be empty.
    void withDocuments(const QList<ScanDocument> &documents, int current = 0)
    {
        model().setDocuments(documents);
        model().setCurrentDocumentID(documents.at(current).id);
    }
    QString path(const QString &name) const { return root + "/" + name; }
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

    QListWidget *list() const { return panel->findChild<QListWidget *>("entryList"); }
    QPushButton *saveButton() const { return panel->findChild<QPushButton *>("saveButton"); }
    QPushButton *keepButton() const { return panel->findChild<QPushButton *>("keepButton"); }
    QLineEdit *field() const { return panel->findChild<QLineEdit *>("fileNameField"); }
    // Finds a label of either kind by its object name. An unknown name gives "?", so the
    // comparison fails with a visible value instead of crashing on a null pointer.
    QString text(const char *name) const
    {
        if (auto *label = panel->findChild<QLabel *>(name))
            return label->text();
        if (auto *label = panel->findChild<ElidedLabel *>(name))
            return label->text();
        return "?";
    }
    // Null while no question exists. Tests use that to see that an answered box has really been
    // deleted and not merely hidden.
    QMessageBox *question() const { return panel->findChild<QMessageBox *>("replaceQuestion"); }
    // Clicks a button of the replace question by object name, once the box is on screen. The call
    // returns right after the click, so the effects still have to be awaited.
    void answer(const char *button)
    {
        QMessageBox *box = question();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        box->findChild<QPushButton *>(button)->click();
    }
    // Passes at once if the model is already idle. After a key press or click that should start an
    // export, wait for another sign of it first if the start itself may be delayed. The limit of
    // 60 seconds leaves room for slow machines.
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(model().state().isIdle(), 60000); }
    // Ctrl+S saves and Ctrl+Alt+S saves and keeps the document; the caller passes the modifiers.
    // The key goes to the panel itself, not to the name field.
    void press(Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(panel.get(), Qt::Key_S, modifiers);
    }

    // The rows as the list shows them: entry names, "<parent>" and "<empty>".
    QStringList rows() const
    {
        QStringList out;
        QListWidget *l = list();
        for (int i = 0; i < l->count(); ++i) {
            // Rows that are no EntryRow are told apart by the object name of their widget: its
            // last three characters are cut off and the rest is put in angle brackets.
            QWidget *widget = l->itemWidget(l->item(i));
            if (auto *row = qobject_cast<EntryRow *>(widget))
                out << row->entry().name;
            else
                out << "<" + widget->objectName().chopped(3) + ">";
        }
        return out;
    }
    // Gives -1 if no row shows the name. The parent row counts too, so below the root the first
    // real entry has index 1.
    int rowOf(const QString &name) const { return int(rows().indexOf(name)); }
    // Sends the whole event sequence of a real double click: press, release, double click,
    // release. The first press may therefore also select the row, as it would for a user. The
    // events go to the viewport, which is where the item view receives mouse input.
    void doubleClickRow(int row)
    {
        QListWidget *l = list();
        const QPoint at = l->visualItemRect(l->item(row)).center();
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, at);
    }
    void clickRow(int row)
    {
        QListWidget *l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    }
    // Texts of the path buttons from left to right, with "*" after a demi-bold one. "Steuer*" thus
    // checks in one string both the name and that this crumb is marked as the current folder.
    QStringList crumbs() const
    {
        QStringList out;
        for (auto *button : panel->findChild<QScrollArea *>("breadcrumb")
                                ->widget()
                                ->findChildren<QToolButton *>("crumb"))
            out << button->text() + (button->font().weight() == QFont::DemiBold ? "*" : "");
        return out;
    }
    // The question of the new-folder button, open.
    FolderNameDialog *askFolderName()
    {
        panel->findChild<QToolButton *>("newFolderButton")->click();
        auto *dialog = panel->findChild<FolderNameDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Types a name, confirms, and waits until the dialog object is gone. That makes the result
    // ready to check and keeps a following call from finding the old dialog.
    void createFolder(const QString &typed)
    {
        FolderNameDialog *dialog = askFolderName();
        QVERIFY(dialog);
        QCOMPARE(dialog->nameField()->placeholderText(), QString("Ordnername"));
        dialog->nameField()->setText(typed);
        dialog->createButton()->click();
        // The wait also holds for refused and blank names: the dialog is expected to close in
        // those cases as well.
        QTRY_VERIFY(!panel->findChild<FolderNameDialog *>());
    }
};

} // namespace

// Each private slot is a test of its own with its own Setup, and so its own temporary directory. A
// slot ending in _data fills the table for the test of the same name, which then runs once for
// each row.
class TestFileBrowserPanel : public QObject {
    Q_OBJECT

private slots:
    // Cancelling must leave file, document and name as they were, and the question must be ready
    // to come up again. The document name "Rechnung" leads to the target "Rechnung.pdf", which
    // exists, so the panel offers to replace it from the start.
    void replaceQuestionCancelLeavesTheFileAlone()
    {
        Setup s;
        writeFile(s.path("Rechnung.pdf"), "alter Inhalt");
        s.withDocuments({document(1, "Rechnung")});
        FileBrowserPanel &panel = s.shown();
        QVERIFY(panel.willReplace());
        QCOMPARE(s.saveButton()->text(), QString("Ersetzen und speichern"));
        QCOMPARE(s.text("targetCaption"), QString("Ersetzt:"));

        // Two rounds, so that a state left over from the first cancelled question would show when
        // the second one is asked.
        for (int round = 0; round < 2; ++round) {
            s.press(Qt::ControlModifier);
            QTRY_VERIFY(panel.confirmReplace());
            QCOMPARE(s.question()->text(), QString("„Rechnung.pdf“ ersetzen?"));
            QCOMPARE(s.question()->informativeText(),
                     QString("Die vorhandene Datei wird durch den aktuellen Scan überschrieben."));
            QVERIFY(!panel.keepAfterConfirm());
            // The model is still idle while the question is open: the export may start only after
            // the answer.
            QVERIFY(s.model().state().isIdle());
            s.answer("cancelButton");
            QTRY_VERIFY(!panel.confirmReplace());
            // Waits for the box to be deleted, not just closed; otherwise question() could return
            // the old box in the next round.
            QTRY_VERIFY(!s.question());
            QCOMPARE(readFile(s.path("Rechnung.pdf")), QByteArray("alter Inhalt"));
            QCOMPARE(s.model().documents().size(), 1);
            QCOMPARE(s.browser->fileName(), QString("Rechnung"));
            // The closed box may have taken the keyboard with it. Without this the shortcut of the
            // next round might not reach the panel.
            s.activate();
        }
        // Gives the event loop time to run an export that was queued in spite of the cancel, so
        // that the two checks after it can notice one.
        QTest::qWait(50);
        QVERIFY(s.model().state().isIdle());
        QCOMPARE(readFile(s.path("Rechnung.pdf")), QByteArray("alter Inhalt"));
    }

    // The variant that keeps the document has to survive the question: keepAfterConfirm() holds
    // the choice until the user answers. The old file is no PDF, so counting two pages afterwards
    // proves that it was rewritten.
    void keepThenReplaceRewritesAndKeepsTheDocument()
    {
        Setup s;
        writeFile(s.path("Rechnung.pdf"), "alter Inhalt");
        s.withDocuments({document(1, "Rechnung", 2)});
        FileBrowserPanel &panel = s.shown();

        s.press(Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(panel.confirmReplace());
        QVERIFY(panel.keepAfterConfirm());
        s.answer("replaceButton");
        QTRY_VERIFY(!panel.confirmReplace());
        s.waitIdle();

        QCOMPARE(pdfPages(s.path("Rechnung.pdf")), 2);
        // The document stays in the model because of the Alt variant; a plain save with the same
        // settings removes it, as the next test shows.
        QCOMPARE(s.model().documents().size(), 1);
        QCOMPARE(s.model().errorMessage(), std::nullopt);
        // Listed and selected; saving it again would ask first.
        QCOMPARE(s.browser->selection(), std::optional(s.url("Rechnung.pdf")));
        QCOMPARE(s.list()->currentItem()->data(Qt::UserRole).toUrl(), s.url("Rechnung.pdf"));
        QVERIFY(s.list()->currentItem()->isSelected());
        QCOMPARE(s.saveButton()->text(), QString("Ersetzen und speichern"));
    }

    // Saving to a free name asks nothing, selects the new file and removes the document. The
    // delicate point is the name: a click on a file passes its name on to the current document,
    // but this selection must not turn "Zweites" into "Rechnung".
    void savedFileIsListedSelectedAndTheNextDocumentKeepsItsName()
    {
        Setup s;
        const ScanDocument first = document(1, "Rechnung");
        const ScanDocument second = document(2, "Zweites");
        s.withDocuments({first, second});
        FileBrowserPanel &panel = s.shown();
        QVERIFY(!panel.willReplace());
        QCOMPARE(s.saveButton()->text(), QString("PDF hier speichern"));
        QCOMPARE(s.text("targetCaption"), QString("Ziel:"));
        QCOMPARE(s.text("targetPath"), QString("Rechnung.pdf"));

        // While the export runs both buttons are off.
        QList<bool> enabledWhileExporting;
        // Looks at the buttons from inside the state signal, since a short export could be over
        // before a polling check sees it. Each signal sent while exporting adds two values, the
        // save button's and then the keep button's.
        connect(&s.model(), &ScanModel::stateChanged, this, [&] {
            if (s.model().state().kind == ScanModel::State::Kind::exporting)
                enabledWhileExporting << s.saveButton()->isEnabled() << s.keepButton()->isEnabled();
        });
        s.press(Qt::ControlModifier);
        QTRY_COMPARE(enabledWhileExporting, (QList<bool>{false, false}));
        s.waitIdle();
        QVERIFY(!panel.confirmReplace());

        QCOMPARE(pdfPages(s.path("Rechnung.pdf")), 1);
        // At the root there is no parent row, so the saved file is the only row.
        QCOMPARE(s.rows(), QStringList{"Rechnung.pdf"});
        QCOMPARE(s.browser->selection(), std::optional(s.url("Rechnung.pdf")));
        QVERIFY(s.list()->item(0)->isSelected());
        QCOMPARE(s.model().documents().size(), 1);
        // The removed document has made way for the second one, which is now at index 0 and still
        // has its own name, as do the browser and the field.
        QCOMPARE(s.model().documents().at(0).fileName, QString("Zweites"));
        QCOMPARE(s.browser->fileName(), QString("Zweites"));
        QCOMPARE(s.field()->text(), QString("Zweites"));
    }

    // What is saved is fixed when the question is asked. Page counts of one and three tell the two
    // documents apart, so the single page found at the end proves that the asked document was
    // written although another one had become current.
    void replaceSavesExactlyWhatTheQuestionNamed()
    {
        Setup s;
        QVERIFY(QDir().mkpath(s.path("Steuer")));
        writeFile(s.path("Rechnung.pdf"), "alter Inhalt");
        const ScanDocument asked = document(1, "Rechnung", 1);
        const ScanDocument other = document(2, "Anderes", 3);
        s.withDocuments({asked, other});
        FileBrowserPanel &panel = s.shown();

        s.press(Qt::ControlModifier);
        QTRY_VERIFY(panel.confirmReplace());
        // Meanwhile the folder, the name and the current document change.
        s.browser->navigate(s.url("Steuer"));
        s.browser->setFileName("Anders");
        s.model().setCurrentDocumentID(other.id);
        s.answer("replaceButton");
        s.waitIdle();

        QCOMPARE(pdfPages(s.path("Rechnung.pdf")), 1);
        // The whole tree is compared, so a second file written under the new name or in the new
        // folder would be found.
        QCOMPARE(tree(s.root), (QStringList{"Rechnung.pdf", "Steuer"}));
        QCOMPARE(s.model().documents().size(), 1);
        // The asked document is the one removed after saving; the current one stays.
        QCOMPARE(s.model().documents().at(0).id, other.id);
    }

    // Return in the name field must do no more than the save button could. An existing target file
    // is used on purpose: if Return did get through, the question would come up and be seen,
    // without any need to wait for a save.
    void returnFollowsTheButtonsReadiness()
    {
        Setup s;
        writeFile(s.path("Rechnung.pdf"), "alter Inhalt");
        FileBrowserPanel &panel = s.shown();
        s.browser->setFileName("Rechnung");

        // No document.
        QVERIFY(!s.saveButton()->isEnabled());
        QCOMPARE(s.text("documentLine"), QString("Kein Dokument gescannt"));
        QTest::keyClick(s.field(), Qt::Key_Return);
        QVERIFY(!panel.confirmReplace());

        // Busy.
        s.withDocuments({document(3, "Rechnung")});
        s.browser->setFileName("Rechnung");
        // The state is set by hand, so the busy case does not depend on a real scanner search or
        // its duration.
        s.model().setState(ScanModel::State::searching());
        QVERIFY(!s.saveButton()->isEnabled());
        QTest::keyClick(s.field(), Qt::Key_Return);
        QVERIFY(!panel.confirmReplace());

        // Ready.
        s.model().setState(ScanModel::State::idle());
        QVERIFY(s.saveButton()->isEnabled());
        QVERIFY(s.text("documentLine").startsWith("Dokument 3 · "));
        QTest::keyClick(s.field(), Qt::Key_Return);
        // The same key that was ignored twice now asks the question, which shows that the earlier
        // silence came from the button's state and not from a key that never arrived.
        QTRY_VERIFY(panel.confirmReplace());
        s.answer("cancelButton");
        QCOMPARE(readFile(s.path("Rechnung.pdf")), QByteArray("alter Inhalt"));
    }

    // The look of the button and the question follow different conditions. A selected file is
    // enough for the replace look, but the question depends on the PDF to be written: with
    // "Notizen.txt" selected the target is "Notizen.pdf", which does not exist, so the save runs
    // at once.
    void selectedTextFileShowsReplaceLookButSavesWithoutAsking()
    {
        Setup s;
        writeFile(s.path("Notizen.txt"), "Text");
        s.withDocuments({document(1, "Rechnung")});
        FileBrowserPanel &panel = s.shown();
        s.clickRow(s.rowOf("Notizen.txt"));
        QCOMPARE(s.browser->selection(), std::optional(s.url("Notizen.txt")));
        QCOMPARE(s.browser->fileName(), QString("Notizen"));
        // The name of the selected file goes through the browser to the current document and the
        // field, without its ending.
        QCOMPARE(s.model().documents().at(0).fileName, QString("Notizen"));
        QCOMPARE(s.field()->text(), QString("Notizen"));
        QVERIFY(panel.willReplace());
        QCOMPARE(s.saveButton()->text(), QString("Ersetzen und speichern"));

        QTest::mouseClick(s.saveButton(), Qt::LeftButton);
        QVERIFY(!panel.confirmReplace());
        s.waitIdle();
        QCOMPARE(pdfPages(s.path("Notizen.pdf")), 1);
        // The text file with the same base name is left alone; only the PDF is added next to it.
        QCOMPARE(readFile(s.path("Notizen.txt")), QByteArray("Text"));
    }

    // Follows the name in both directions: a change of document fills the field, and typing writes
    // to the browser and to the current document only. The window is never shown, as the keys go
    // straight to the field.
    void namingFollowsTheDocument()
    {
        Setup s;
        const ScanDocument first = document(1, "Erstes");
        const ScanDocument second = document(2, "Zweites");
        s.withDocuments({first, second});
        s.make();
        QCOMPARE(s.field()->text(), QString("Erstes"));
        s.model().setCurrentDocumentID(second.id);
        QCOMPARE(s.field()->text(), QString("Zweites"));

        // The keys are added at the cursor, which stands at the end after the field was filled:
        // "Zweites" becomes "Zweites neu".
        QTest::keyClicks(s.field(), " neu");
        QCOMPARE(s.browser->fileName(), QString("Zweites neu"));
        QCOMPARE(s.model().documents().at(1).fileName, QString("Zweites neu"));
        QCOMPARE(s.model().documents().at(0).fileName, QString("Erstes"));

        // The button uses the creation time of the document, not the clock, so the result can be
        // written down as a fixed text.
        s.panel->findChild<QToolButton *>("timestampButton")->click();
        QCOMPARE(s.field()->text(), QString("2024_03_05_09_07"));
        QCOMPARE(s.model().documents().at(1).fileName, QString("2024_03_05_09_07"));

        // Without a current id the name is shown but not written back.
        s.model().setCurrentDocumentID(std::nullopt);
        QCOMPARE(s.field()->text(), QString("2024_03_05_09_07"));
        s.browser->setFileName("Nur im Feld");
        QCOMPARE(s.model().documents().at(1).fileName, QString("2024_03_05_09_07"));
    }

    // The keep button is offered only while saving removes the document; once documents stay
    // anyway, it disappears and plain Ctrl+S keeps them too.
    void keepButtonOnlyWhileRemovingAfterSaving()
    {
        Setup s;
        s.withDocuments({document(1, "Rechnung")});
        s.shown();
        QVERIFY(s.keepButton()->isVisible());
        QCOMPARE(s.keepButton()->text(), QString("Speichern und behalten"));
        QCOMPARE(s.keepButton()->toolTip(),
                 QString("PDF speichern, Dokument aber behalten (Strg+Alt+S) – z. B. für einen "
                         "zweiten Ort"));
        s.model().setRemoveAfterSave(false);
        QVERIFY(!s.keepButton()->isVisible());
        s.press(Qt::ControlModifier);
        // Waits for the file before waiting for idle: if the export had not begun yet, the model
        // would still be idle and waitIdle() would return too early.
        QTRY_VERIFY(QFileInfo::exists(s.path("Rechnung.pdf")));
        s.waitIdle();
        QCOMPARE(s.model().documents().size(), 1);
    }

    // Rows for the path shown next to the save button: relative to the root if the target lies
    // below it, otherwise the full path without its leading slash.
    void targetPathText_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("shown");
        QTest::newRow("below") << "/a/Ablage/Steuer/2024/Beleg.pdf"
                               << "/a/Ablage"
                               << "Steuer/2024/Beleg.pdf";
        QTest::newRow("in root") << "/a/Ablage/Beleg.pdf"
                                 << "/a/Ablage"
                                 << "Beleg.pdf";
        QTest::newRow("top folder") << "/Users/name/Beleg.pdf"
                                    << "/"
                                    << "Users/name/Beleg.pdf";
        // "/a/Ablage2" begins with the text "/a/Ablage" but is a different folder. A plain prefix
        // comparison would cut it to "2/Beleg.pdf"; the expected result is the whole path.
        QTest::newRow("sibling with the root's prefix") << "/a/Ablage2/Beleg.pdf"
                                                        << "/a/Ablage"
                                                        << "a/Ablage2/Beleg.pdf";
    }
    void targetPathText()
    {
        QFETCH(QString, target);
        QFETCH(QString, root);
        QFETCH(QString, shown);
        QCOMPARE(FileBrowserPanel::targetPathText(QUrl::fromLocalFile(target),
                                                  QUrl::fromLocalFile(root)),
                 shown);
    }

    // A selected folder becomes the place to save to, without the browser entering it. The browser
    // shows "Steuer" and "2024" is selected, so the target is "Steuer/2024/Beleg.pdf", counted
    // from the root and not from the shown folder.
    void selectingAFolderMovesTheTarget()
    {
        Setup s;
        QVERIFY(QDir().mkpath(s.path("Steuer/2024")));
        writeFile(s.path("Steuer/2024/Beleg.pdf"), "x");
        s.withDocuments({document(1, "Beleg")});
        s.browser.reset();
        // Has to be stored before shown(), which creates the browser that reads it.
        UserDefaults().setString("browser.current", s.path("Steuer"));
        FileBrowserPanel &panel = s.shown();
        s.clickRow(s.rowOf("2024"));
        QCOMPARE(s.text("targetPath"), QString("Steuer/2024/Beleg.pdf"));
        // The file that would be replaced lies in the selected folder, not in the listed one, so
        // the check has to follow the target.
        QVERIFY(panel.willReplace());
        s.browser->setFileName("Neu");
        QVERIFY(!panel.willReplace());
        QCOMPARE(s.text("targetPath"), QString("Steuer/2024/Neu.pdf"));
        // The label shows the short path; the tooltip carries the full one.
        QCOMPARE(s.panel->findChild<ElidedLabel *>("targetPath")->toolTip(),
                 s.path("Steuer/2024/Neu.pdf"));
    }

    // Walks down and up again by rows and crumbs, checking list, path and selection after each
    // step. Double clicks are awaited because opening an entry may happen after the mouse events
    // have been handled.
    void browsingRowsAndBreadcrumb()
    {
        Setup s;
        QVERIFY(QDir().mkpath(s.path("Steuer/2024")));
        QVERIFY(QDir().mkpath(s.path("Leer")));
        writeFile(s.path("Steuer/Beleg.pdf"), "x");
        // A dot file that must not turn up in the rows.
        writeFile(s.path(".versteckt"), "x");
        s.shown();
        QCOMPARE(s.rows(), (QStringList{"Leer", "Steuer"}));
        QCOMPARE(s.crumbs(), QStringList{"Ablage*"});

        s.doubleClickRow(s.rowOf("Steuer"));
        QTRY_COMPARE(s.browser->currentURL(), s.url("Steuer"));
        QCOMPARE(s.rows(), (QStringList{"<parent>", "2024", "Beleg.pdf"}));
        QCOMPARE(s.crumbs(), (QStringList{"Ablage", "Steuer*"}));
        QVERIFY(!s.browser->selection());

        // The parent row takes no selection; a double click goes up.
        s.clickRow(s.rowOf("Beleg.pdf"));
        QCOMPARE(s.browser->selection(), std::optional(s.url("Steuer/Beleg.pdf")));
        // Row 0 is the parent row here. The file selected before has to stay selected, so that the
        // save target does not change by a click on a row that is no entry.
        s.clickRow(0);
        QCOMPARE(s.browser->selection(), std::optional(s.url("Steuer/Beleg.pdf")));
        QVERIFY(!(s.list()->item(0)->flags() & Qt::ItemIsSelectable));

        // A file opens with its application; the folder stays.
        s.doubleClickRow(s.rowOf("Beleg.pdf"));
        QTRY_COMPARE(s.desktop.opened, QList<QUrl>{s.url("Steuer/Beleg.pdf")});
        QCOMPARE(s.browser->currentURL(), s.url("Steuer"));

        // The current crumb lists anew and clears the selection.
        auto crumbButtons = s.panel->findChild<QScrollArea *>("breadcrumb")
                                ->widget()
                                ->findChildren<QToolButton *>("crumb");
        // The last crumb is the folder already shown, so the address stays the same and the
        // cleared selection is the visible effect.
        crumbButtons.last()->click();
        QCOMPARE(s.browser->currentURL(), s.url("Steuer"));
        QVERIFY(!s.browser->selection());

        s.doubleClickRow(0);
        QTRY_COMPARE(s.browser->currentURL(), QUrl::fromLocalFile(s.root));
        QCOMPARE(s.rows(), (QStringList{"Leer", "Steuer"}));

        s.doubleClickRow(s.rowOf("Leer"));
        // An empty folder below the root still has its parent row, followed by a placeholder that
        // can be neither selected nor used as a target.
        QTRY_COMPARE(s.rows(), (QStringList{"<parent>", "<empty>"}));
        QVERIFY(!(s.list()->item(1)->flags() & Qt::ItemIsSelectable));
        s.clickRow(1);
        QVERIFY(!s.browser->selection());
        s.panel->findChild<QScrollArea *>("breadcrumb")
            ->widget()
            ->findChildren<QToolButton *>("crumb")
            .first()
            ->click();
        QCOMPARE(s.browser->currentURL(), QUrl::fromLocalFile(s.root));
    }

    // Triggers the menu actions directly instead of opening the menus, which would wait for input.
    // The recording desktop object collects the addresses, so no real application is started.
    void menusAndDesktopActions()
    {
        Setup s;
        QVERIFY(QDir().mkpath(s.path("Steuer")));
        writeFile(s.path("Beleg.pdf"), "x");
        FileBrowserPanel &panel = s.shown();
        // Copies, since opening the folder further down lists the browser anew. Folders come
        // before files, hence index 0 for "Steuer" and 1 for the PDF.
        const FileEntry folder = s.browser->entries().at(0);
        const FileEntry file = s.browser->entries().at(1);

        auto texts = [](QMenu *menu) {
            QStringList out;
            for (QAction *action : menu->actions())
                out << action->text();
            return out;
        };
        // entryMenu() hands the menu over to the caller, who deletes it; here that happens before
        // the panel is destroyed.
        std::unique_ptr<QMenu> fileMenu(panel.entryMenu(file));
        QCOMPARE(texts(fileMenu.get()),
                 (QStringList{"Mit Standard-App öffnen", "Im Dateimanager zeigen"}));
        fileMenu->actions().at(0)->trigger();
        fileMenu->actions().at(1)->trigger();
        QCOMPARE(s.desktop.opened, QList<QUrl>{file.url});
        QCOMPARE(s.desktop.revealed, QList<QUrl>{file.url});

        std::unique_ptr<QMenu> folderMenu(panel.entryMenu(folder));
        QCOMPARE(texts(folderMenu.get()), (QStringList{"Öffnen", "Im Dateimanager zeigen"}));
        folderMenu->actions().at(1)->trigger();
        QCOMPARE(s.desktop.revealed.last(), folder.url);
        // For a folder, the first action navigates in the browser and does not go to the desktop.
        folderMenu->actions().at(0)->trigger();
        QCOMPARE(s.browser->currentURL(), folder.url);

        // The header's button opens the current folder, not the selection.
        s.desktop.opened.clear();
        // The folder menu has led into "Steuer"; the file to select is back in the root.
        s.browser->goUp();
        s.clickRow(s.rowOf("Beleg.pdf"));
        auto *show = s.panel->findChild<QToolButton *>("showCurrentButton");
        QCOMPARE(show->toolTip(), QString("Im Dateimanager zeigen"));
        show->click();
        QCOMPARE(s.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(s.root)});
    }

    // The chooser is replaced by a function, so no system dialog opens. An empty result stands for
    // a cancelled choice and must change nothing; a chosen folder becomes both the root and the
    // shown folder.
    void chooseRoot()
    {
        Setup s;
        QVERIFY(QDir().mkpath(s.path("Steuer")));
        const QString other = s.base.filePath("Anderswo");
        QVERIFY(QDir().mkpath(other));
        FileBrowserPanel &panel = s.shown();
        QCOMPARE(s.text("rootName"), QString("Ablage"));
        s.browser->navigate(s.url("Steuer"));

        QUrl askedFrom;
        panel.setRootChooser([&](QWidget *, const QUrl &start) -> std::optional<QUrl> {
            askedFrom = start;
            return std::nullopt;
        });
        s.panel->findChild<QPushButton *>("rootButton")->click();
        // The choice starts from the root even though the browser has moved to "Steuer".
        QCOMPARE(askedFrom, QUrl::fromLocalFile(s.root));
        QCOMPARE(s.browser->rootURL(), QUrl::fromLocalFile(s.root));
        QCOMPARE(s.browser->currentURL(), s.url("Steuer"));

        panel.setRootChooser([&](QWidget *, const QUrl &) -> std::optional<QUrl> {
            return QUrl::fromLocalFile(other);
        });
        s.panel->findChild<QPushButton *>("rootButton")->click();
        QCOMPARE(s.browser->rootURL(), QUrl::fromLocalFile(other));
        QCOMPARE(s.browser->currentURL(), QUrl::fromLocalFile(other));
        QCOMPARE(s.text("rootName"), QString("Anderswo"));
        QCOMPARE(s.panel->findChild<QPushButton *>("rootButton")->toolTip(), other);
        QCOMPARE(s.crumbs(), QStringList{"Anderswo*"});
    }

    // Takes the new-folder dialog through cancel, a blank name, a usable name and a name already
    // taken. Only the third may change the disk, and the folder made there becomes the selection
    // and thus the save target.
    void newSubfolderIsCreatedAndSelected()
    {
        Setup s;
        s.withDocuments({document(1, "Beleg")});
        s.shown();
        FolderNameDialog *dialog = s.askFolderName();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("informativeText")->text(),
                 QString("Name des Unterordners in „Ablage“:"));
        QCOMPARE(dialog->focusWidget(), dialog->nameField());
        dialog->cancelButton()->click();
        QTRY_VERIFY(!s.panel->findChild<FolderNameDialog *>());
        QVERIFY(tree(s.root).isEmpty());

        // Nothing but blanks and a tab: the dialog closes and no folder is made.
        s.createFolder("  \t ");
        QVERIFY(tree(s.root).isEmpty());

        // Blanks and tabs around the name are removed, so "\t Belege " creates "Belege".
        s.createFolder("\t Belege ");
        QCOMPARE(tree(s.root), QStringList{"Belege"});
        QCOMPARE(s.browser->selection(), std::optional(s.url("Belege")));
        QCOMPARE(s.rows(), QStringList{"Belege"});
        QVERIFY(s.list()->item(0)->isSelected());
        QCOMPARE(s.text("targetPath"), QString("Belege/Beleg.pdf"));

        // A taken name: the reason goes to the alert, the list stays.
        s.createFolder("Belege");
        QCOMPARE(s.model().errorMessage(),
                 std::optional<QString>("Der Ordner „Belege“ konnte nicht angelegt werden, weil "
                                        "es in „Ablage“ bereits ein Objekt mit diesem Namen "
                                        "gibt."));
        // The failed attempt leaves the earlier selection, and with it the save target, as it was.
        QCOMPARE(s.browser->selection(), std::optional(s.url("Belege")));
    }

    // Names that are not one single folder name. Taken as a path, "../Draußen" and
    // "Belege/../../Draußen" would both end up beside the root, while "Belege/2024" and "Neu/"
    // would stay inside it; all are to be refused alike.
    void hostileFolderNamesCreateNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("self") << ".";
        QTest::newRow("up and out") << "../Draußen";
        QTest::newRow("deep up") << "Belege/../../Draußen";
        // A placeholder, since the temporary directory does not exist yet when the table is built.
        // The test puts the real absolute path in its place.
        QTest::newRow("absolute") << "@ABS@";
        QTest::newRow("nested") << "Belege/2024";
        QTest::newRow("trailing slash") << "Neu/";
        // Joined as a QString, so the zero character stays in the middle. Where a path ends at the
        // first zero, this name would create "Neu".
        QTest::newRow("nul") << QString("Neu") + QChar(0) + "x";
    }
    void hostileFolderNamesCreateNothing()
    {
        QFETCH(QString, name);
        Setup s;
        // Makes the rows beginning with "Belege/" point through a folder that exists, so they
        // cannot fail merely because of a missing parent.
        QVERIFY(QDir().mkpath(s.path("Belege")));
        s.shown();
        // The directory that holds the temporary one. Its listing is compared too, to notice a
        // folder made even further up.
        const QString outside = QFileInfo(s.base.path()).path();
        // Taken from the base directory, one level above the root, because that is where the names
        // with ".." would lead.
        const QStringList before = tree(s.base.path());
        const QStringList siblings = QDir(outside).entryList(QDir::AllEntries | QDir::Hidden);

        // Only the row for the absolute path contains the placeholder; for the others the
        // replacement changes nothing.
        s.createFolder(name.replace("@ABS@", s.base.filePath("Frei")));
        QCOMPARE(tree(s.base.path()), before);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden), siblings);
        QVERIFY(s.model().errorMessage().has_value());
        QVERIFY(s.model().errorMessage()->contains("kein gültiger Ordnername"));
    }

    // The row has to appear without a reload by the test, through the browser's watch on the
    // folder. The wait of up to 10 seconds allows for late file system notices.
    void fileMadeOutsideAppears()
    {
        Setup s;
        s.shown();
        QCOMPARE(s.rows(), QStringList{"<empty>"});
        writeFile(s.path("Von draußen.pdf"), "x");
        QTRY_COMPARE_WITH_TIMEOUT(s.rows(), QStringList{"Von draußen.pdf"}, 10000);
    }

    // A new listing must keep both scroll position and selection. The selected file is near the
    // top while the list is scrolled to the end, so a panel that scrolled to the selection after
    // listing again would be caught.
    void relistingKeepsTheScrolledPlace()
    {
        Setup s;
        for (int i = 1; i <= 60; ++i)
            writeFile(s.path(QString("Beleg %1.pdf").arg(i)), "x");
        s.make();
        s.panel->show();
        s.clickRow(s.rowOf("Beleg 2.pdf"));
        QScrollBar *bar = s.list()->verticalScrollBar();
        // Makes sure that the list can scroll at all; otherwise the comparison of positions would
        // hold for no reason.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        // In natural order "Beleg 61.pdf" comes last. The rows above keep their places, so the
        // same scroll value still shows the same part of the list.
        writeFile(s.path("Beleg 61.pdf"), "x");
        QTRY_COMPARE_WITH_TIMEOUT(s.rows().size(), 61, 10000);
        QCOMPARE(bar->value(), scrolled);
        QCOMPARE(s.browser->selection(), std::optional(s.url("Beleg 2.pdf")));
        QVERIFY(s.list()->item(s.rowOf("Beleg 2.pdf"))->isSelected());
    }

    // Runs the question once over a folder with varied content and checks that panel and box can
    // be drawn. Images are written only if LEAFTARN_SCREENSHOT_DIR is set; its folder must exist,
    // since save() does not create it.
    void screenshotWithTheReplaceQuestion()
    {
        Setup s;
        QVERIFY(QDir().mkpath(s.path("Steuer/2024")));
        QVERIFY(QDir().mkpath(s.path("Steuer/2023")));
        writeFile(s.path("Steuer/Rechnung.pdf"), QByteArray(48200, 'x'));
        writeFile(s.path("Steuer/Notizen.txt"), QByteArray(812, 'x'));
        // Longer than a row is wide, so the picture shows how the list deals with names that do
        // not fit.
        writeFile(s.path("Steuer/Kontoauszug März mit einem sehr langen Namen.pdf"),
                  QByteArray(1200000, 'x'));
        s.withDocuments({document(1, "Rechnung", 2), document(2, "Zweites")});
        s.browser.reset();
        UserDefaults().setString("browser.current", s.path("Steuer"));
        FileBrowserPanel &panel = s.shown();
        s.clickRow(s.rowOf("Rechnung.pdf"));
        const QString out = qEnvironmentVariable("LEAFTARN_SCREENSHOT_DIR");
        if (!out.isEmpty())
            QVERIFY(panel.grab().save(out + "/storage-panel.png"));
        s.press(Qt::ControlModifier);
        QTRY_VERIFY(panel.confirmReplace());
        QMessageBox *box = s.question();
        QTRY_VERIFY(box->isVisible());

        // The question as a sheet over the panel.
        QPixmap shot = panel.grab();
        const QPixmap sheet = box->grab();
        QVERIFY(!shot.isNull() && !sheet.isNull());
        {
            QPainter painter(&shot);
            painter.fillRect(shot.rect(), QColor(0, 0, 0, 60));
            // Centred from side to side and 40 pixels from the top: a sheet of 260 pixels over a
            // panel of 340 would start at 40.
            painter.drawPixmap((shot.width() - sheet.width()) / 2, 40, sheet);
        }
        if (!out.isEmpty())
            QVERIFY(shot.save(out + "/storage-panel-replace.png"));
        // Answers the question, so the test does not end with an open box and the existing file is
        // not replaced.
        s.answer("cancelButton");
    }
};

// Creates a QApplication, which widgets need, and runs the slots in the order they are declared.
// The moc file is included because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestFileBrowserPanel)
#include "test_file_browser_panel.moc"
