/*
 * Drives a real ContentView over the fake scanner model and checks what it shows: the setup
 * assistant or the main view, the error alert and the two sheets. The tests mostly change the
 * model and then look at the view, or close something in the view and then look at the model, so
 * both directions of the binding are covered. Root supplies the view with factories that build
 * plain labels and dialogs and note that they ran. State that changes inside a call is compared
 * directly, while what needs the event loop, such as deletion or exposure, is waited for with the
 * QTRY macros.
 */
#include "tests/support/Screenshot.h"
#include "tests/workspace/FrameFixture.h"
#include "workspace/ContentView.h"
#include "workspace/MainView.h"
#include "workspace/ScannerMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Lets one test body run over both sheets; Root's setFlag, flag and sheet turn the value into the
// matching calls on the model or the view.
enum class SheetKind { scannerRequest, stackTutorial };

} // namespace

class TestContentView : public QObject {
    Q_OBJECT

    struct Root {
        // The order of the members matters. The two references below bind into this frame, so it
        // has to be constructed before them, and it is destroyed after the view that uses its
        // model, browser and state.
        FrameFixture frame;
        ModelFixture &fixture = frame.scanner;
        MainViewState &state = *frame.state;
        QStringList built;
        // The callback that ContentView handed to the assistant. A test calls it in place of a
        // user who finishes the setup.
        ViewFactories::Close close;
        // Counts both kinds together, so a test can tell a reused sheet from a new one.
        int sheetsMade = 0;
        // Declared last so that it is destroyed first, while the model and the counters its
        // factories write to still exist.
        std::unique_ptr<ContentView> view;

        // The factories capture this Root by its address, so a Root must stay where it was
        // constructed; the tests keep it as a local variable.
        explicit Root(bool onboarding)
        {
            ViewFactories f;
            // This onboarding parameter hides the constructor's. The log therefore records what
            // ContentView passed on, not what the test asked for.
            f.setupAssistant = [this](bool onboarding, ViewFactories::Close close,
                                      QWidget *parent) {
                built << (onboarding ? "onboarding assistant" : "setup page");
                // The parameter has the member's name, so this-> is needed to store the callback
                // beyond the factory call.
                this->close = std::move(close);
                auto *view = new QLabel("assistant", parent);
                view->setObjectName("setupAssistant");
                return view;
            };
            const auto sheet = [this](const QString &name) {
                // The name is captured by value because the returned factory runs long after the
                // reference parameter has gone.
                return [this, name](QWidget *parent) {
                    ++sheetsMade;
                    auto *dialog = new QDialog(parent);
                    dialog->setObjectName(name);
                    return dialog;
                };
            };
            f.scannerRequest = sheet("scannerRequestView");
            f.stackTutorial = sheet("stackTutorialView");
            // ContentView may call a factory while it is being constructed, so the log and the
            // counter above have to be initialised by now.
            view = std::make_unique<ContentView>(frame.environment(), f, onboarding);
            view->resize(960, 560);
        }

        ScanModel &model() { return fixture.model(); }
        // Runs the event loop until the window is exposed. A test that must see the state directly
        // after showing calls view->show() itself instead.
        bool show()
        {
            view->show();
            return QTest::qWaitForWindowExposed(view.get());
        }
        void setFlag(SheetKind kind, bool on)
        {
            kind == SheetKind::scannerRequest ? model().setShowScannerRequest(on)
                                              : model().setShowStackTutorial(on);
        }
        bool flag(SheetKind kind)
        {
            return kind == SheetKind::scannerRequest ? model().showScannerRequest()
                                                     : model().showStackTutorial();
        }
        // Gives null while no sheet of that kind is open. It goes through the view, so it must not
        // be called once the view has been reset.
        QDialog *sheet(SheetKind kind) const
        {
            return kind == SheetKind::scannerRequest ? view->scannerRequestSheet()
                                                     : view->stackTutorialSheet();
        }
    };

private slots:
    void onboardingThenMainView()
    {
        Root root(true);
        QVERIFY(root.show());
        QCOMPARE(root.view->rootContent()->objectName(), QString("setupAssistant"));
        QVERIFY(!root.view->mainView());
        // Nothing of the main view runs while the assistant is shown.
        QCOMPARE(root.built, QStringList{"onboarding assistant"});
        // The guarded pointer turns null when the assistant is deleted, which is allowed to happen
        // some time after the close call; hence the wait further down.
        QPointer<QWidget> assistant = root.view->rootContent();

        // The assistant stores the page itself, then closes.
        root.state.setPage(Page::documents);
        root.close();
        QVERIFY(!root.view->onboarding());
        QVERIFY(root.view->mainView());
        QCOMPARE(root.view->rootContent(), root.view->mainView());
        // Still one entry: switching to the main view did not build a second assistant or setup
        // page.
        QCOMPARE(root.built, QStringList({"onboarding assistant"}));
        QCOMPARE(viewName(root.view->mainView()->pageContent()), QString("documentsPage"));
        QCOMPARE(viewName(root.view->mainView()->sidePanelContent()), QString("storagePanel"));
        QVERIFY(root.view->mainView()->isVisible());
        QTRY_VERIFY(!assistant);
        // Closing again changes nothing.
        root.view->finishOnboarding();
        QCOMPARE(root.built.size(), 1);
        QCOMPARE(root.view->window()->windowTitle(), QString("Dokumente"));
    }

    // The fixture has removed the stored page and panel, so this also fixes what a first start
    // shows. Nothing is shown on screen, which means the main view is already built in the
    // constructor.
    void mainViewWhenSetUp()
    {
        Root root(false);
        QVERIFY(root.view->mainView());
        QVERIFY(root.built.isEmpty());
        QCOMPARE(viewName(root.view->mainView()->pageContent()), QString("documentsPage"));
        QCOMPARE(viewName(root.view->mainView()->sidePanelContent()), QString("storagePanel"));
    }

    void deviceSearchEachTimeItIsShown_data()
    {
        QTest::addColumn<bool>("onboarding");
        QTest::newRow("main view") << false;
        QTest::newRow("onboarding") << true;
    }

    void deviceSearchEachTimeItIsShown()
    {
        QFETCH(bool, onboarding);
        Root root(onboarding);
        root.fixture.sane->setDevices({ModelFixture::saneDevice()});
        QVERIFY(root.model().state().isIdle());
        // The search starts as the view is shown, before anything is drawn.
        root.view->show();
        // Compared straight after show(), with no turn of the event loop between. Root::show()
        // would run the loop, and the search could be over before the check.
        QCOMPARE(root.model().state(), ScanModel::State::searching());
        QCOMPARE(root.model().statusMessage(), QString("Suche Scanner…"));
        QTRY_VERIFY_WITH_TIMEOUT(root.model().state().isIdle(), 10000);
        QCOMPARE(root.model().devices().size(), 1);

        root.view->hide();
        root.view->show();
        QCOMPARE(root.model().state(), ScanModel::State::searching());
        QTRY_VERIFY_WITH_TIMEOUT(root.model().state().isIdle(), 10000);

        // While the model is busy the call is ignored.
        root.view->hide();
        // The state is set by hand, with no scan behind it. A search started by the next show()
        // would replace it, and the test has to set it back to idle itself.
        root.model().setState(ScanModel::State::scanning(0));
        root.view->show();
        QCOMPARE(root.model().state(), ScanModel::State::scanning(0));
        root.model().setState(ScanModel::State::idle());
        root.fixture.drainQueue();
    }

    // Follows the alert through its life with the model's error message as the single source:
    // setting it opens the alert, changing it updates the text, and closing the alert in any of
    // three ways empties it.
    void errorAlert()
    {
        Root root(false);
        QVERIFY(root.show());
        QVERIFY(!root.view->errorAlert());
        // Writing true without an error opens nothing.
        root.view->setErrorPresented(true);
        QVERIFY(!root.view->errorAlert());
        QVERIFY(!root.view->isErrorPresented());

        root.model().setErrorMessage("Scanner antwortet nicht");
        QMessageBox *alert = root.view->errorAlert();
        QVERIFY(alert);
        QVERIFY(root.view->isErrorPresented());
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->windowTitle(), QString("Fehler"));
        QCOMPARE(alert->text(), QString("Scanner antwortet nicht"));
        // Messages are shown as plain text, so markup in one appears literally, as the bold tags
        // around the second message below do.
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(alert->buttons().size(), 1);
        QCOMPARE(alert->buttons().first()->text(), QString("OK"));
        QVERIFY(saveScreenshot(alert, "error-alert"));

        // A new error replaces the text of the alert shown.
        root.model().setErrorMessage("<b>Papierstau</b>");
        QCOMPARE(root.view->errorAlert(), alert);
        QCOMPARE(alert->text(), QString("<b>Papierstau</b>"));

        // The click clears the message and the view's pointer at once, but the box itself may live
        // a little longer, so its end is watched through a guarded pointer.
        QPointer<QMessageBox> gone = alert;
        QTest::mouseClick(alert->buttons().first(), Qt::LeftButton);
        QCOMPARE(root.model().errorMessage(), std::nullopt);
        QVERIFY(!root.view->errorAlert());
        QTRY_VERIFY(!gone);

        // The same text again opens the alert again; Escape closes it just as well.
        root.model().setErrorMessage("<b>Papierstau</b>");
        alert = root.view->errorAlert();
        QVERIFY(alert && alert != gone);
        QTRY_VERIFY(alert->isVisible());
        QTest::keyClick(alert, Qt::Key_Escape);
        QCOMPARE(root.model().errorMessage(), std::nullopt);

        // Clearing the error from elsewhere closes the alert.
        root.model().setErrorMessage("Fehler bei der Gerätesuche");
        gone = root.view->errorAlert();
        root.view->setErrorPresented(false);
        QCOMPARE(root.model().errorMessage(), std::nullopt);
        QVERIFY(!root.view->errorAlert());
        QTRY_VERIFY(!gone);
    }

    void errorSetBeforeTheWindowOpens()
    {
        FrameFixture frame;
        ModelFixture &fixture = frame.scanner;
        fixture.model().setErrorMessage("Scan fehlgeschlagen");
        // Empty factories are enough here: without onboarding no assistant is built, and no sheet
        // flag is raised.
        auto view = std::make_unique<ContentView>(frame.environment(), ViewFactories(), false);
        QVERIFY(view->errorAlert());
        QCOMPARE(view->errorAlert()->text(), QString("Scan fehlgeschlagen"));
        // The alert goes with its window; the error is then cleared as by the button.
        view.reset();
        // The model belongs to the frame, which outlives the view, so it can still be read after
        // the reset.
        QCOMPARE(fixture.model().errorMessage(), std::nullopt);
    }

    // Two kinds times five ways of closing give ten rows, named for example "request, escape" or
    // "tutorial, window goes".
    void sheetFlagFallsHoweverItCloses_data()
    {
        QTest::addColumn<SheetKind>("kind");
        QTest::addColumn<QString>("close");
        for (const auto &[kind, name] : {std::pair{SheetKind::scannerRequest, "request"},
                                         std::pair{SheetKind::stackTutorial, "tutorial"}}) {
            for (const char *close : {"accept", "reject", "escape", "flag", "window goes"})
                QTest::addRow("%s, %s", name, close) << kind << QString(close);
        }
    }

    void sheetFlagFallsHoweverItCloses()
    {
        QFETCH(SheetKind, kind);
        QFETCH(QString, close);
        Root root(false);
        QVERIFY(root.show());
        root.setFlag(kind, true);
        QPointer<QDialog> sheet = root.sheet(kind);
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), kind == SheetKind::scannerRequest
                                          ? QString("scannerRequestView")
                                          : QString("stackTutorialView"));
        QCOMPARE(sheet->parentWidget(), root.view.get());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QTRY_VERIFY(sheet->isVisible());

        // The first three ways close the dialog itself, "flag" closes it from the model's side,
        // and the last destroys the view with the sheet as its child.
        if (close == "accept")
            sheet->accept();
        else if (close == "reject")
            sheet->reject();
        else if (close == "escape")
            QTest::keyClick(sheet, Qt::Key_Escape);
        else if (close == "flag")
            root.setFlag(kind, false);
        else
            root.view.reset();

        QVERIFY(!root.flag(kind));
        // The view is gone only in the "window goes" case. There the sheet was deleted together
        // with its parent, so its pointer is checked without waiting.
        if (root.view) {
            QVERIFY(!root.sheet(kind));
            QTRY_VERIFY(!sheet);
            // Raised again: a new sheet.
            root.setFlag(kind, true);
            QVERIFY(root.sheet(kind));
            QCOMPARE(root.sheetsMade, 2);
        } else {
            QVERIFY(!sheet);
        }
    }

    void reopenedBeforeTheOldSheetIsGone()
    {
        Root root(false);
        QVERIFY(root.show());
        root.model().setShowStackTutorial(true);
        QDialog *first = root.view->stackTutorialSheet();
        // No event loop runs between this and the next raise, so the closed sheet's clean-up can
        // still be pending when the second one opens.
        first->accept();
        // Raised again before the closed sheet is deleted: the new one stays up after that.
        root.model().setShowStackTutorial(true);
        QPointer<QDialog> second = root.view->stackTutorialSheet();
        QVERIFY(second && second != first);
        QTest::qWait(0);
        // Deferred deletions are delivered explicitly here. If the end of the first sheet lowered
        // the flag or cleared the view's pointer without checking whose it was, the second sheet
        // would be lost at this point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(root.model().showStackTutorial());
        QCOMPARE(root.view->stackTutorialSheet(), second.data());
    }

    void oneSheetAtATime()
    {
        Root root(true);
        QVERIFY(root.show());
        // Also over the setup assistant.
        root.model().setShowScannerRequest(true);
        root.model().setShowStackTutorial(true);
        QVERIFY(root.view->scannerRequestSheet());
        QVERIFY(!root.view->stackTutorialSheet());
        // Two flags are up but one sheet was built: the second is not even created while the first
        // is open.
        QCOMPARE(root.sheetsMade, 1);
        root.view->scannerRequestSheet()->reject();
        QVERIFY(!root.model().showScannerRequest());
        // The waiting flag gets its sheet once the first has closed.
        QVERIFY(root.view->stackTutorialSheet());
        QVERIFY(root.model().showStackTutorial());
        root.view->stackTutorialSheet()->accept();
        QVERIFY(!root.model().showStackTutorial());
        QCOMPARE(root.sheetsMade, 2);
    }

    void documentsPageOffersTheTutorialOnce()
    {
        Root root(false);
        // Root's fixture stores true under this key when it is constructed, so the preference can
        // be cleared only afterwards. A new UserDefaults reaches the same stored values.
        UserDefaults().setBool("tutorial.stack.hidden", false);
        // The page was built before the preference changed; it is read on each showing.
        root.state.setPage(Page::settings);
        root.state.setPage(Page::documents);
        QVERIFY(root.show());
        // The offer comes after a delay, so directly after exposure the flag must still be down.
        QVERIFY(!root.model().showStackTutorial());
        QTRY_VERIFY(root.model().showStackTutorial());
        QDialog *sheet = root.view->stackTutorialSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QString("stackTutorialView"));
        sheet->accept();
        QVERIFY(!root.model().showStackTutorial());
        // Once a run: showing the page again offers nothing.
        root.state.setPage(Page::settings);
        root.state.setPage(Page::documents);
        // Waits 200 ms past the page's own delay, so a second offer would have had time to appear.
        QTest::qWait(DocumentsPage::tutorialDelayMs + 200);
        QVERIFY(!root.model().showStackTutorial());
        QCOMPARE(root.sheetsMade, 1);
        UserDefaults().setBool("tutorial.stack.hidden", true);
    }

    void tint_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("light") << false << QColor(0x007AFF);
        QTest::newRow("dark") << true << QColor(0x0A84FF);
    }

    void tint()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        Root root(false);
        // The second colour is the window background. The last check of this test expects it back
        // unchanged from the tinted content.
        QPalette palette(dark ? Qt::white : Qt::black, dark ? QColor(0x1E1E1E) : QColor(0xECECEC));
        root.view->setPalette(palette);
        QCOMPARE(root.view->rootContent()->palette().color(QPalette::Highlight), accent);
        // The scanner menu sits deeper in the main view, so this shows that the accent is
        // inherited and not set on the outermost widget alone.
        QCOMPARE(root.view->mainView()->scannerMenu()->palette().color(QPalette::Highlight),
                 accent);
        // The alert and the sheets hang around the tinted content, not inside it.
        QVERIFY(root.view->palette().color(QPalette::Highlight) != accent);
        // Everything else still comes from the window.
        QCOMPARE(root.view->rootContent()->palette().color(QPalette::Window),
                 palette.color(QPalette::Window));
    }

    void screenshot()
    {
        Root root(false);
        root.fixture.sane->setDevices({ModelFixture::saneDevice("fake:0", "DS-410")});
        QVERIFY(root.show());
        QTRY_VERIFY_WITH_TIMEOUT(root.model().state().isIdle(), 10000);
        root.fixture.drainQueue();
        QCOMPARE(root.view->size(), QSize(960, 560));
        // The search's outcome reached the toolbar, which made room for the device's name.
        ScannerMenu *menu = root.view->mainView()->scannerMenu();
        QCOMPARE(menu->labelText(), QString("Acme DS-410"));
        // The menu gets its new size from a later layout pass, so the size is waited for while the
        // label is already right.
        QTRY_COMPARE(menu->size(), menu->sizeHint());
        QVERIFY(saveScreenshot(root.view.get(), "main-window"));
    }
};

// Supplies a main() that creates the application object and runs the private slots. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestContentView)
#include "test_content_view.moc"
