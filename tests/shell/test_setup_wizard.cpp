/*
 * Drives the setup assistant and its parts through real widgets and checks what they show, what
 * they store and what they do to the model. Tests of the whole assistant go through a shared
 * harness that owns a fixture model, a folder browser and the view state, and that records close
 * calls and folder chooser requests. Tests of a single step or building block create that widget
 * directly over a model fixture. User defaults and one environment variable outlive a single test,
 * so the harness resets the keys it depends on and a scope guard clears the variable. Showing the
 * assistant returns it to its initial step, so tests show it first and pick the step afterwards.
 */
#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "shell/Box.h"
#include "shell/DoneStep.h"
#include "shell/FolderStep.h"
#include "shell/LeafTarnLogo.h"
#include "shell/LinkButton.h"
#include "shell/OptionsStep.h"
#include "shell/ProminentButton.h"
#include "shell/Row.h"
#include "shell/ScannerStep.h"
#include "shell/SetupWizard.h"
#include "shell/ShellStyle.h"
#include "shell/StepHeader.h"
#include "shell/StepList.h"
#include "shell/StepRow.h"
#include "shell/WelcomeView.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/workspace/FrameFixture.h"
#include "workspace/ContentView.h"
#include "workspace/FolderBrowser.h"
#include "workspace/MainView.h"
#include "workspace/MainViewState.h"
#include "workspace/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

// Qt Test keeps data columns in type-erased storage, so a type used with addColumn and QFETCH has
// to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(SetupStep)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Builds a device from the values that tests vary most, with the SANE backend and the name
// "test:0" as defaults. Devices that must count as different ones need a name of their own.
ScannerDevice device(const QString &vendor, const QString &model, const QString &type,
                     ScannerBackendKind backend = ScannerBackendKind::sane,
                     const QString &name = "test:0")
{
    // The aggregate wants backend and name first, while the helper takes them last. The four
    // strings share one type, so a swapped pair would compile and only show up as wrong texts.
    return ScannerDevice{backend, name, vendor, model, type};
}

// Sets or clears the start-step variable for as long as it lives.
struct StepVariable {
    // Null and an empty string are different inputs: null removes the variable, an empty string
    // goes through qputenv like any other value. The startup code reads the variable when an
    // assistant is built and again when it is shown, so the guard must exist before that.
    explicit StepVariable(const std::optional<QString> &value)
    {
        if (value)
            qputenv(SetupWizard::stepVariable, value->toUtf8());
        else
            qunsetenv(SetupWizard::stepVariable);
    }
    // The variable is removed whatever it held before, not restored. Two guards must therefore not
    // overlap, or the inner one would end the outer one's setting early.
    ~StepVariable() { qunsetenv(SetupWizard::stepVariable); }
};

// An assistant over a fixture model, the standard user defaults and a storage root of its
// own, at the main window's least size. The folder chooser answers with `chosen`.
struct Assistant {
    // Members are destroyed in reverse order, so the directory goes last, after the browser and
    // the assistant that work on it.
    QTemporaryDir root;
    ModelFixture fixture;
    UserDefaults defaults;
    std::unique_ptr<FolderBrowser> browser;
    MainViewState view;
    // Counts how often the close action ran, so that a test can tell one call from none or from
    // two.
    int closes = 0;
    // Optional hook that runs inside the close action. Tests use it to look at the stored values
    // at that very moment or to delete the assistant from within.
    std::function<void()> onClose;
    // The start folder handed to the chooser, one entry for each time it was opened.
    QList<QUrl> chooserStarts;
    // Null stands for a cancelled chooser, which is the state a new harness begins in.
    std::optional<QUrl> chosen;
    // Declared last so that it is destroyed first, while the model, browser, view state and
    // defaults it was given pointers to are still alive.
    std::unique_ptr<SetupWizard> wizard;

    // Brings the stored values into a known state before anything reads them. The assistant is
    // created but not shown, so a test can still prepare devices or model states that influence
    // what showing does.
    explicit Assistant(bool onboarding = true)
    {
        // Has to be stored before the browser is created, because the browser takes its root
        // folder from this key when it is constructed.
        defaults.setString("browser.root", root.path());
        // An earlier test may have finished the assistant and left the flag set. Without the
        // removal, a later check that it is still unset would fail.
        defaults.remove(SetupWizard::doneKey);
        browser = std::make_unique<FolderBrowser>();
        // Starts on a page other than documents, so that the switch made by finishing or
        // cancelling is a real change that the tests can see.
        view.setPage(Page::settings);
        SetupWizard::Environment env{&fixture.model(), browser.get(), &view, &defaults,
                                     [this](QWidget *, const QUrl &start) {
                                         chooserStarts.append(start);
                                         return chosen;
                                     }};
        wizard = std::make_unique<SetupWizard>(
            onboarding,
            [this] {
                // Counted before the hook runs, so the number is right even when the hook deletes
                // the assistant.
                ++closes;
                if (onClose)
                    onClose();
            },
            env);
        // The size is set before the first show, so that each test lays out at the least size of
        // the main window.
        wizard->resize(960, 560);
    }
    ScanModel &model() { return fixture.model(); }
    bool show()
    {
        wizard->show();
        return QTest::qWaitForWindowExposed(wizard.get());
    }
    // Shows the assistant and waits for the search it starts to end.
    bool showAndSettle()
    {
        // Idle also describes the model before any search has begun, so the recorded listDevices
        // call is required as well. If the window is not exposed, the short circuit skips both
        // waits and returns false.
        return show() && QTest::qWaitFor([this] { return model().state().isIdle(); }) &&
               QTest::qWaitFor([this] { return fixture.sane->calls().contains("listDevices"); });
    }
    // Finds a control by type and object name, and gives null when either does not match. Renaming
    // an object in a step therefore breaks the tests that look it up.
    template <typename T> T *find(const QString &name) const
    {
        return wizard->findChild<T *>(name);
    }
    // Asks whether the widget would be visible if the assistant were, so the answer does not
    // depend on the window itself being on screen. A null widget counts as not visible.
    bool visible(QWidget *widget) const { return widget && widget->isVisibleTo(wizard.get()); }
    // Reads the flag with false as the fallback, so a removed key and a stored false look the
    // same.
    bool done() { return defaults.boolValue(SetupWizard::doneKey, false); }
    // Reads the page from the store rather than from the view state, which lets a test check
    // separately that the switch was also saved.
    QString storedPage() { return defaults.stringValue("ui.page"); }
    // Counts the searches that reached the SANE backend. Calls to the system backend are not part
    // of the number.
    int listings() const { return int(fixture.sane->calls().count("listDevices")); }
    // The texts of a picker's entries.
    static QStringList entries(const QComboBox *picker)
    {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts.append(picker->itemText(i));
        return texts;
    }
    // Rows of the box currently on screen, in order.
    static QList<Row *> rows(const Box *box)
    {
        QList<Row *> list;
        // An entry that is not a Row becomes null instead of being dropped, so an index in the
        // result is still the position in the box.
        for (QWidget *w : box->content())
            list.append(qobject_cast<Row *>(w));
        return list;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each row runs the test body anew, with its own widgets and model.
class TestSetupWizard : public QObject {
    Q_OBJECT
private slots:
    // Pins down that a step's raw value is its position in the list, counted from 0. The
    // navigation test turns typed digits into steps this way, and the step list test uses the raw
    // value as an index. Values just outside, -1 and 5, must give null rather than the nearest
    // step.
    void stepRecord()
    {
        QCOMPARE(allSetupSteps().size(), 5);
        const QStringList names{"welcome", "scanner", "folder", "options", "done"};
        const QStringList titles{"Willkommen", "Scanner", "Ablage", "Scan", "Fertig"};
        for (int i = 0; i < 5; ++i) {
            const SetupStep step = allSetupSteps().at(i);
            QCOMPARE(rawValue(step), i);
            QCOMPARE(setupStepFromRaw(i), step);
            QCOMPARE(caseName(step), names.at(i));
            QCOMPARE(title(step), titles.at(i));
        }
        QCOMPARE(setupStepFromRaw(-1), std::nullopt);
        QCOMPARE(setupStepFromRaw(5), std::nullopt);
    }

    // A variable that holds the exact case name of a step wins in both modes. Anything else falls
    // back to the same step as an unset variable: welcome during onboarding, scanner on the setup
    // page.
    void startStep_data()
    {
        QTest::addColumn<std::optional<QString>>("variable");
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<SetupStep>("expected");
        // A named optional gives the stream operator the exact column type. Qt Test rejects a
        // value whose type differs from its column, so a bare std::nullopt would not do.
        const std::optional<QString> unset;
        QTest::newRow("unset, onboarding") << unset << true << SetupStep::welcome;
        QTest::newRow("unset, setup page") << unset << false << SetupStep::scanner;
        for (SetupStep step : allSetupSteps()) {
            const QString name = caseName(step);
            QTest::addRow("%s, onboarding", qPrintable(name))
                << std::optional(name) << true << step;
            QTest::addRow("%s, setup page", qPrintable(name))
                << std::optional(name) << false << step;
        }
        // The comparison is exact: no change of case, no trimming, and neither the raw number nor
        // the displayed title is accepted. "3" is the raw value of the options step, yet on the
        // setup page it leads to scanner.
        QTest::newRow("capital first letter")
            << std::optional<QString>("Options") << true << SetupStep::welcome;
        QTest::newRow("capital, setup page")
            << std::optional<QString>("Done") << false << SetupStep::scanner;
        QTest::newRow("blank before")
            << std::optional<QString>(" folder") << true << SetupStep::welcome;
        QTest::newRow("blank after")
            << std::optional<QString>("folder ") << false << SetupStep::scanner;
        QTest::newRow("empty") << std::optional<QString>("") << true << SetupStep::welcome;
        QTest::newRow("raw value") << std::optional<QString>("3") << false << SetupStep::scanner;
        QTest::newRow("title") << std::optional<QString>("Fertig") << true << SetupStep::welcome;
    }
    void startStep()
    {
        QFETCH(std::optional<QString>, variable);
        QFETCH(bool, onboarding);
        QFETCH(SetupStep, expected);
        // Has to come before both the static query and the construction below, since each of them
        // looks at the variable.
        const StepVariable set(variable);
        QCOMPARE(SetupWizard::initialStep(onboarding), expected);
        Assistant a(onboarding);
        // Checked before and after showing, because construction and showing each set the initial
        // step and have to agree.
        QCOMPARE(a.wizard->step(), expected);
        QVERIFY(a.show());
        QCOMPARE(a.wizard->step(), expected);
        // The welcome screen stands alone; every other step has the list and the bar.
        const bool welcome = expected == SetupStep::welcome;
        QCOMPARE(a.visible(a.wizard->welcomeView()), welcome);
        QCOMPARE(a.visible(a.wizard->stepList()), !welcome);
        QCOMPARE(a.visible(a.wizard->nextButton()), !welcome);
    }

    // Each time the assistant comes on screen it starts again at the initial step.
    void startsAfreshWhenShownAgain()
    {
        // Takes one assistant through three showings. It is moved to options and hidden, comes
        // back at done while the variable says so, and comes back at scanner once the variable is
        // gone. The step it was left on plays no part.
        Assistant a(false);
        QVERIFY(a.show());
        a.wizard->setStep(SetupStep::options);
        a.wizard->hide();
        {
            // The inner block ends the guard before the last show, so that this show sees an unset
            // variable again.
            const StepVariable set(QStringLiteral("done"));
            QVERIFY(a.show());
            QCOMPARE(a.wizard->step(), SetupStep::done);
            a.wizard->hide();
        }
        QVERIFY(a.show());
        QCOMPARE(a.wizard->step(), SetupStep::scanner);
    }

    // The cancel link belongs to onboarding and disappears on the last step, where finishing takes
    // its place. The back button is missing on scanner in both modes, so the buttons offer no way
    // back to the welcome screen.
    void footer_data()
    {
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<SetupStep>("step");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("next");
        QTest::newRow("scanner, onboarding")
            << true << SetupStep::scanner << true << false << "Weiter";
        QTest::newRow("folder, onboarding")
            << true << SetupStep::folder << true << true << "Weiter";
        QTest::newRow("options, onboarding")
            << true << SetupStep::options << true << true << "Weiter";
        QTest::newRow("done, onboarding") << true << SetupStep::done << false << true << "Fertig";
        QTest::newRow("scanner, setup page")
            << false << SetupStep::scanner << false << false << "Weiter";
        QTest::newRow("folder, setup page")
            << false << SetupStep::folder << false << true << "Weiter";
        QTest::newRow("done, setup page") << false << SetupStep::done << false << true << "Fertig";
    }
    void footer()
    {
        QFETCH(bool, onboarding);
        QFETCH(SetupStep, step);
        QFETCH(bool, cancel);
        QFETCH(bool, back);
        QFETCH(QString, next);
        Assistant a(onboarding);
        QVERIFY(a.show());
        // Done after showing, because showing would put the assistant back on its initial step.
        a.wizard->setStep(step);
        QCOMPARE(a.visible(a.wizard->cancelButton()), cancel);
        // The text is compared in rows where the button is hidden too, since hiding it does not
        // change its label.
        QCOMPARE(a.wizard->cancelButton()->text(), QString("Abbrechen – selbst einrichten"));
        QCOMPARE(a.visible(a.wizard->backButton()), back);
        QCOMPARE(a.wizard->backButton()->text(), QString("Zurück"));
        QCOMPARE(a.wizard->nextButton()->text(), next);
        // None is ever disabled, also without a scanner.
        QVERIFY(a.model().selectedDevice() == std::nullopt);
        QVERIFY(a.wizard->nextButton()->isEnabled());
        QVERIFY(a.wizard->backButton()->isEnabled());
        // The brand line heads the list only during onboarding.
        QCOMPARE(a.wizard->stepList()->showsBrand(), onboarding);
        QCOMPARE(a.wizard->stepList()->step(), step);
    }

    // Sequences of button presses from the first step: w = start on the welcome screen,
    // n = "Weiter", b = "Zurück", 1…4 and 0 = clicks on the step list's rows.
    void navigation_data()
    {
        // The first step depends on the mode, so onboarding rows begin with "w" and setup page
        // rows do not. For example, "wnnb" goes from welcome to scanner, folder, options and back
        // to folder, while "3bnb" jumps to options and then visits folder, options and folder.
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<SetupStep>("expected");
        QTest::newRow("start") << true << "w" << SetupStep::scanner;
        QTest::newRow("start and go through") << true << "wnnn" << SetupStep::done;
        QTest::newRow("forth and back") << true << "wnnb" << SetupStep::folder;
        QTest::newRow("back to the scanner step") << true << "wnnbb" << SetupStep::scanner;
        QTest::newRow("setup page forward") << false << "nn" << SetupStep::options;
        QTest::newRow("jump ahead in the list") << false << "4" << SetupStep::done;
        QTest::newRow("jump back in the list") << false << "nnn1" << SetupStep::scanner;
        QTest::newRow("welcome row does nothing") << false << "n0" << SetupStep::folder;
        QTest::newRow("welcome row, onboarding") << true << "wnn0" << SetupStep::options;
        QTest::newRow("list then buttons") << false << "3bnb" << SetupStep::folder;
    }
    void navigation()
    {
        QFETCH(bool, onboarding);
        QFETCH(QString, presses);
        QFETCH(SetupStep, expected);
        Assistant a(onboarding);
        QVERIFY(a.show());
        // Each press acts on the state the previous one left, so the order of the letters matters
        // and only the step at the end is compared.
        for (QChar press : presses) {
            if (press == 'w') {
                auto *welcome = qobject_cast<WelcomeView *>(a.wizard->welcomeView());
                QVERIFY(welcome);
                welcome->startButton()->click();
            } else if (press == 'n') {
                // click() also works on a hidden button, so visibility is checked first. Otherwise
                // a sequence could pass that no user is able to perform.
                QVERIFY(a.visible(a.wizard->nextButton()));
                a.wizard->nextButton()->click();
            } else if (press == 'b') {
                QVERIFY(a.visible(a.wizard->backButton()));
                a.wizard->backButton()->click();
            } else {
                // The digit is used as the raw value of a step. The result is dereferenced without
                // a check, so a sequence may contain only the listed letters and the digits 0 to
                // 4.
                const SetupStep step = *setupStepFromRaw(press.digitValue());
                StepRow *row = a.wizard->stepList()->row(step);
                // The click lands near the right edge, away from the number and title, to show
                // that the row reacts over its full width. With the row height of 34 that the
                // layout test expects, 17 is the vertical middle.
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, 17));
            }
        }
        QCOMPARE(a.wizard->step(), expected);
        // Moving between steps, even onto the last one, must neither close the assistant nor mark
        // the setup as done.
        QCOMPARE(a.closes, 0);
        QVERIFY(!a.done());
    }

    void moveStaysInRange()
    {
        {
            // A move that would leave the range is dropped as a whole, not cut to the nearest end.
            // From done, raw value 4, a move of -5 would reach -1 and so changes nothing, where
            // clamping would have led to welcome. A move of -3 then reaches 1, the scanner step.
            Assistant a(true);
            QCOMPARE(a.wizard->step(), SetupStep::welcome);
            a.wizard->move(-1);
            QCOMPARE(a.wizard->step(), SetupStep::welcome);
            a.wizard->move(4);
            QCOMPARE(a.wizard->step(), SetupStep::done);
            a.wizard->move(1);
            QCOMPARE(a.wizard->step(), SetupStep::done);
            a.wizard->move(-5);
            QCOMPARE(a.wizard->step(), SetupStep::done);
            a.wizard->move(-3);
            QCOMPARE(a.wizard->step(), SetupStep::scanner);
        }
    }

    // Return presses the default button on every step; Escape presses none.
    void keys()
    {
        Assistant a(true);
        QVERIFY(a.show());
        // Without an active window there is no focus widget, and the key presses below are sent to
        // that widget.
        a.wizard->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(a.wizard.get()));
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(a.wizard.get(), Qt::Key_Escape);
        QCOMPARE(a.wizard->step(), SetupStep::welcome);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Polled rather than compared at once, so that a button press which takes effect a little
        // later still counts.
        QTRY_COMPARE(a.wizard->step(), SetupStep::scanner);
        for (SetupStep next : {SetupStep::folder, SetupStep::options, SetupStep::done}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // The loop variable is the step that Return will lead to, so after Escape the
            // assistant must still be on the one just before it.
            QCOMPARE(a.wizard->step(), SetupStep(rawValue(next) - 1));
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_COMPARE(a.wizard->step(), next);
        }
        // Also with the focus on a control of the step.
        a.wizard->setStep(SetupStep::options);
        // A check box could take the key for itself. With the focus on it, Enter still has to
        // reach the default button and lead on to done.
        auto *ocr = a.find<QCheckBox>("ocr");
        ocr->setFocus();
        QTest::keyClick(ocr, Qt::Key_Enter);
        QTRY_COMPARE(a.wizard->step(), SetupStep::done);
        QCOMPARE(a.closes, 0);
        // On the last step Escape must not close anything either. The Return that follows is what
        // finishes the assistant and sets the flag.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(a.closes, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(a.closes, 1);
        QVERIFY(a.done());
    }

    // Finishing and cancelling store both values before close runs.
    void closing_data()
    {
        // The column stepAfter records where the assistant stands once it has closed. Finishing on
        // the setup page puts it back on scanner, while finishing during onboarding, cancelling
        // and skipping leave the step as it was.
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<QString>("how");
        QTest::addColumn<SetupStep>("stepAfter");
        QTest::newRow("finish, onboarding") << true << "finish" << SetupStep::done;
        QTest::newRow("finish, setup page") << false << "finish" << SetupStep::scanner;
        QTest::newRow("cancel link on scanner") << true << "cancel scanner" << SetupStep::scanner;
        QTest::newRow("cancel link on options") << true << "cancel options" << SetupStep::options;
        QTest::newRow("skip on welcome") << true << "skip" << SetupStep::welcome;
        QTest::newRow("skip on the setup page") << false << "skip" << SetupStep::welcome;
    }
    void closing()
    {
        QFETCH(bool, onboarding);
        QFETCH(QString, how);
        QFETCH(SetupStep, stepAfter);
        // The skip button sits on the welcome screen, which the setup page does not reach by
        // itself. The variable brings it up there, so that skipping can be tested in both modes.
        const StepVariable set(how == "skip" ? std::optional<QString>("welcome") : std::nullopt);
        Assistant a(onboarding);
        QVERIFY(a.show());
        QCOMPARE(a.storedPage(), QString("settings"));
        // Filled in from within the close action. Checking the values only after the click would
        // not show whether they were stored before or after closing.
        bool storedFirst = false;
        a.onClose = [&] {
            storedFirst =
                a.done() && a.storedPage() == "documents" && a.view.page() == Page::documents;
        };
        if (how == "finish") {
            a.wizard->setStep(SetupStep::done);
            a.wizard->nextButton()->click();
        } else if (how == "skip") {
            qobject_cast<WelcomeView *>(a.wizard->welcomeView())->skipButton()->click();
        } else {
            // The last word of the row's action names the step whose cancel link is pressed.
            a.wizard->setStep(how.endsWith("options") ? SetupStep::options : SetupStep::scanner);
            a.wizard->cancelButton()->click();
        }
        QCOMPARE(a.closes, 1);
        QVERIFY(storedFirst);
        // Harmless to read here, because the hook of this test leaves the assistant alive.
        QCOMPARE(a.wizard->step(), stepAfter);
        // Stored for good, not only in this process's cache.
        QVERIFY(UserDefaults().boolValue(SetupWizard::doneKey, false));
        QCOMPARE(UserDefaults().stringValue("ui.page"), QString("documents"));
    }

    // The close action may take the assistant away at once.
    void closeMayDeleteTheAssistant()
    {
        // Goes through both ways out, finishing and cancelling, because each starts from a
        // different button.
        for (bool finish : {true, false}) {
            Assistant a(true);
            QVERIFY(a.show());
            // Deletes the assistant while the click on one of its own buttons is still being
            // handled. After the close action returns, the assistant's code must therefore not
            // touch its members any more.
            a.onClose = [&] { a.wizard.reset(); };
            a.wizard->setStep(finish ? SetupStep::done : SetupStep::folder);
            (finish ? static_cast<QPushButton *>(a.wizard->nextButton()) : a.wizard->cancelButton())
                ->click();
            QCOMPARE(a.closes, 1);
            QVERIFY(!a.wizard);
            QVERIFY(a.done());
            // Lets pending events run while the harness still exists, so that anything left over
            // from the deleted assistant comes up in this test and not in a later one.
            QTest::qWait(0);
        }
    }

    // Showing the documents page may already take the assistant away; close still runs.
    void pageSwitchMayDeleteTheAssistant()
    {
        Assistant a(false);
        QVERIFY(a.show());
        // The deletion happens one stage earlier than in the test before: during the page switch,
        // with the close action still to come. For the count to reach 1, the action must not
        // depend on the assistant still being there.
        QObject::connect(&a.view, &MainViewState::pageChanged, [&] { a.wizard.reset(); });
        a.wizard->setStep(SetupStep::done);
        a.wizard->nextButton()->click();
        QVERIFY(!a.wizard);
        QCOMPARE(a.closes, 1);
        QVERIFY(a.done());
        QTest::qWait(0);
    }

    // Showing starts a search only when the model is idle and has no devices listed. A known list
    // is kept, and a scan or export in progress is not disturbed.
    void searchOnShow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("searches");
        QTest::newRow("idle, nothing listed") << "idle" << true;
        QTest::newRow("devices listed") << "listed" << false;
        QTest::newRow("scanning") << "scanning" << false;
        QTest::newRow("exporting") << "exporting" << false;
    }
    void searchOnShow()
    {
        QFETCH(QString, before);
        QFETCH(bool, searches);
        Assistant a(true);
        // Gives the search something to find, so that a completed search leaves exactly one device
        // in the model.
        a.fixture.sane->setDevices({device("Noname", "frontend-tester", "virtual device")});
        if (before == "listed")
            a.model().setDevices({device("Acme", "One", "USB")});
        else if (before == "scanning")
            a.model().setState(ScanModel::State::scanning(0));
        else if (before == "exporting")
            a.model().setState(ScanModel::State::exporting());
        // Created after the model was prepared. Otherwise the setDevices or setState calls of the
        // test itself could be counted as a search.
        QSignalSpy states(&a.model(), &ScanModel::stateChanged);
        QVERIFY(a.show());
        // A visible search, also while the welcome screen is shown.
        QVERIFY(a.wizard->welcomeView());
        if (searches) {
            QTRY_VERIFY(!states.isEmpty());
            QCOMPARE(states.size() >= 1, true);
            QTRY_VERIFY(a.model().state().isIdle());
            QCOMPARE(a.listings(), 1);
            QCOMPARE(a.model().devices().size(), 1);
        } else {
            // There is no signal for a search that does not happen, so the test allows some time
            // in which an unwanted one would show itself.
            QTest::qWait(50);
            QCOMPARE(states.size(), 0);
            QCOMPARE(a.listings(), 0);
        }
        // Step changes search no more.
        a.wizard->setStep(SetupStep::scanner);
        a.wizard->setStep(SetupStep::folder);
        QTest::qWait(50);
        QCOMPARE(a.listings(), searches ? 1 : 0);
    }

    void searchStartsVisibly()
    {
        // A search makes two state changes, to searching and back to idle. The fixture has no
        // devices, so the list stays empty and the second showing searches again, which brings the
        // totals to four changes and two listings.
        Assistant a(false);
        QList<ScanModel::State> seen;
        QObject::connect(&a.model(), &ScanModel::stateChanged,
                         [&] { seen.append(a.model().state()); });
        QVERIFY(a.show());
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.first(), ScanModel::State::searching());
        QCOMPARE(seen.last(), ScanModel::State::idle());
        // Shown again: nothing is listed yet, so it searches again.
        a.wizard->hide();
        QVERIFY(a.show());
        QTRY_COMPARE(seen.size(), 4);
        QCOMPARE(a.listings(), 2);
    }

    void scannerStepStates_data()
    {
        // The search button is usable only in the idle state, and the progress sign belongs to
        // searching alone. The text gives the number of devices, with wordings of its own for none
        // and for one, but a running search replaces it even when devices are already listed.
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("devices");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("idle, none") << "idle" << 0 << true << false << "Noch kein Gerät gefunden";
        QTest::newRow("idle, one") << "idle" << 1 << true << false << "1 Gerät gefunden";
        QTest::newRow("idle, three") << "idle" << 3 << true << false << "3 Geräte gefunden";
        QTest::newRow("searching") << "searching" << 2 << false << true << "Suche läuft…";
        QTest::newRow("searching, none") << "searching" << 0 << false << true << "Suche läuft…";
        QTest::newRow("scanning") << "scanning" << 2 << false << false << "2 Geräte gefunden";
        QTest::newRow("exporting")
            << "exporting" << 0 << false << false << "Noch kein Gerät gefunden";
    }
    void scannerStepStates()
    {
        QFETCH(QString, state);
        QFETCH(int, devices);
        QFETCH(bool, enabled);
        QFETCH(bool, progress);
        QFETCH(QString, text);
        ModelFixture fixture;
        ScanModel &model = fixture.model();
        ScannerStep step(&model);
        // The progress check uses isVisible(), which is false for every child of a window that was
        // not shown.
        step.show();
        QList<ScannerDevice> list;
        // Each device gets its own name, such as "acme:0" and "acme:1", so that they do not pass
        // for the same device.
        for (int i = 0; i < devices; ++i)
            list.append(device("Acme", QString("Model %1").arg(i), "USB", ScannerBackendKind::sane,
                               QString("acme:%1").arg(i)));
        model.setDevices(list);
        model.setState(state == "searching"   ? ScanModel::State::searching()
                       : state == "scanning"  ? ScanModel::State::scanning(3)
                       : state == "exporting" ? ScanModel::State::exporting()
                                              : ScanModel::State::idle());
        QCOMPARE(step.searchButton()->isEnabled(), enabled);
        QCOMPARE(step.searchButton()->text(), QString("Erneut suchen"));
        QCOMPARE(step.findChild<QWidget *>("progress")->isVisible(), progress);
        QCOMPARE(step.findChild<QLabel *>("searchText")->text(), text);

        // The box lists the devices as they are, also during a search.
        const QList<Row *> rows = Assistant::rows(step.deviceBox());
        // An empty list still gives one row, the hint that no scanner was found. Two devices give
        // two rows and none gives one.
        QCOMPARE(rows.size(), std::max(devices, 1));
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->isLast(), i == rows.size() - 1);
        if (devices == 0) {
            QCOMPARE(rows[0]->title(), QString("Kein Scanner gefunden"));
            QCOMPARE(rows[0]->subtitle(),
                     QString("Gerät einschalten, Kabel prüfen – bei Netzwerkgeräten kann die "
                             "Suche einen Moment dauern."));
            QCOMPARE(rows[0]->symbol(), QString("exclamationmark.triangle"));
            // The hint row stands for no device, so there must be nothing in it to choose.
            QVERIFY(!rows[0]->trailing());
        } else {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                QCOMPARE(rows[i]->title(), list[i].displayName());
                QCOMPARE(rows[i]->symbol(), QString("scanner"));
            }
        }
    }

    // For SANE the line joins the type and the device name. For a device of the system service a
    // fixed text replaces the name, so "uuid-1" never appears. A missing part takes its separator
    // with it, and with neither part the line is empty.
    void deviceLine_data()
    {
        QTest::addColumn<ScannerDevice>("device");
        QTest::addColumn<QString>("line");
        QTest::newRow("SANE with type")
            << device("Noname", "frontend-tester", "virtual device") << "virtual device · test:0";
        QTest::newRow("SANE without type") << device("Noname", "x", "") << "test:0";
        QTest::newRow("system service over USB")
            << device("Acme", "One", "USB", ScannerBackendKind::imageCapture, "uuid-1")
            << "USB · Scanner-Dienst des Systems";
        QTest::newRow("system service, network")
            << device("Acme", "One", "Netzwerk", ScannerBackendKind::imageCapture, "uuid-1")
            << "Netzwerk · Scanner-Dienst des Systems";
        QTest::newRow("system service without type")
            << device("Acme", "One", "", ScannerBackendKind::imageCapture, "uuid-1")
            << "Scanner-Dienst des Systems";
        QTest::newRow("nothing to say")
            << device("Acme", "One", "", ScannerBackendKind::sane, "") << "";
    }
    void deviceLine()
    {
        QFETCH(ScannerDevice, device);
        QFETCH(QString, line);
        QCOMPARE(ScannerStep::deviceLine(device), line);
    }

    // The mark follows the selected identity: "Ausgewählt" there, "Auswählen" everywhere else.
    void selectionMarks()
    {
        Assistant a(false);
        // The two devices come from different backends, so choosing the second one also shows that
        // the request to open it reaches the matching backend.
        const ScannerDevice first = device("Acme", "One", "USB", ScannerBackendKind::sane, "a:1");
        const ScannerDevice second =
            device("Acme", "Two", "", ScannerBackendKind::imageCapture, "b:2");
        a.fixture.sane->setDevices({first});
        a.fixture.system->setDevices({second});
        // Without a selection every row offers "Auswählen".
        a.model().setDevices({first, second});
        QVERIFY(a.show());
        auto *step = qobject_cast<ScannerStep *>(a.wizard->stepView());
        QVERIFY(step);
        // Reads the box again on each call, because a new selection may replace the rows or their
        // trailing widgets. Pointers kept from before a selection should not be used after it.
        const auto marks = [&] {
            QStringList names;
            for (Row *row : Assistant::rows(step->deviceBox()))
                names.append(row->trailing()->objectName());
            return names;
        };
        QCOMPARE(marks(), QStringList({"choose", "choose"}));
        auto *choose =
            qobject_cast<QPushButton *>(Assistant::rows(step->deviceBox())[1]->trailing());
        QCOMPARE(choose->text(), QString("Auswählen"));
        choose->click();
        // The selection and the marks change within the click itself. Opening the device is only
        // waited for further down, so the display must not depend on it.
        QCOMPARE(a.model().selectedDevice(), second);
        QCOMPARE(marks(), QStringList({"choose", "selected"}));
        QCOMPARE(Assistant::rows(step->deviceBox())[1]
                     ->trailing()
                     ->findChild<QLabel *>("selectedText")
                     ->text(),
                 QString("Ausgewählt"));
        // Choosing a scanner does not move on to the next step; that is left to the buttons.
        QCOMPARE(a.wizard->step(), SetupStep::scanner);
        QTRY_COMPARE(a.fixture.system->openDevice(), second);
        // The identity decides: a changed vendor still counts as the selected device.
        ScannerDevice renamed = first;
        renamed.vendor = "Other";
        a.model().setSelectedDevice(renamed);
        QCOMPARE(marks(), QStringList({"selected", "choose"}));
        QTest::qWait(0);
    }

    void requestAndStatus()
    {
        ModelFixture fixture;
        ScannerStep step(&fixture.model());
        auto *status = step.findChild<QLabel *>("status");
        QCOMPARE(status->text(), QString("Bereit"));
        // Contains markup and a placeholder on purpose. Both have to appear literally, which the
        // plain text format checked below ensures.
        fixture.model().setStatusMessage("<b>%1 Geräte</b>");
        QCOMPARE(status->text(), QString("<b>%1 Geräte</b>"));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        fixture.model().setStatusMessage("");
        // An empty message must not take the label away. isHidden() is the right question here,
        // because the step was never shown and isVisible() would be false in any case.
        QVERIFY(!status->isHidden());
        auto *request = step.findChild<LinkButton *>("requestScanner");
        QCOMPARE(request->text(), QString("Scanner wünschen …"));
        request->click();
        QVERIFY(fixture.model().showScannerRequest());
    }

    void searchButton()
    {
        ModelFixture fixture;
        fixture.sane->setDevices({device("Acme", "One", "USB")});
        ScannerStep step(&fixture.model());
        step.show();
        step.searchButton()->click();
        // The state changes during the click, before any event is processed, so the button is
        // already disabled and a second click cannot start another search.
        QCOMPARE(fixture.model().state(), ScanModel::State::searching());
        QVERIFY(!step.searchButton()->isEnabled());
        QTRY_VERIFY(fixture.model().state().isIdle());
        QVERIFY(step.searchButton()->isEnabled());
        QCOMPARE(step.findChild<QLabel *>("searchText")->text(), QString("1 Gerät gefunden"));
        QCOMPARE(Assistant::rows(step.deviceBox()).size(), 1);
    }

    void folderStep()
    {
        Assistant a(false);
        QVERIFY(a.show());
        a.wizard->setStep(SetupStep::folder);
        auto *step = qobject_cast<FolderStep *>(a.wizard->stepView());
        QVERIFY(step);
        Row *row = step->folderRow();
        // The title is compared with the name of the resolved directory, the subtitle with the
        // path as it was stored, only tidied up. The two can differ where the temporary directory
        // is reached through a link.
        const QString path = QDir(a.root.path()).canonicalPath();
        QCOMPARE(row->title(), QDir(path).dirName());
        QCOMPARE(row->subtitle(), QDir::cleanPath(a.root.path()));
        QVERIFY(row->isLast());
        auto *change = qobject_cast<QPushButton *>(row->trailing());
        QCOMPARE(change->text(), QString("Ändern…"));

        // Cancelled: nothing changes.
        change->click();
        // The chooser opened at the current root. It answered with null, which means cancelled, so
        // the path on display has to stay.
        QCOMPARE(a.chooserStarts, QList<QUrl>({a.browser->rootURL()}));
        QCOMPARE(row->subtitle(), QDir::cleanPath(a.root.path()));

        // Chosen: the root moves, is stored and shows at once.
        QTemporaryDir other;
        // The space in the name would reveal a path that was stored or displayed in its
        // URL-encoded form.
        QDir(other.path()).mkdir("Belege 2024");
        const QString chosen = other.path() + "/Belege 2024";
        a.chosen = QUrl::fromLocalFile(chosen);
        change->click();
        QCOMPARE(a.browser->rootURL().toLocalFile(), chosen);
        QCOMPARE(a.defaults.stringValue("browser.root"), chosen);
        QCOMPARE(row->title(), QString("Belege 2024"));
        QCOMPARE(row->subtitle(), chosen);
        // One opening was cancelled and one was answered, and no other step of the test opened the
        // chooser.
        QCOMPARE(a.chooserStarts.size(), 2);

        // The summary names the new root.
        a.wizard->setStep(SetupStep::done);
        QCOMPARE(qobject_cast<DoneStep *>(a.wizard->stepView())->folderRow()->subtitle(), chosen);
        // The file system root has no directory name of its own, so the path itself serves as the
        // name.
        QCOMPARE(FolderStep::folderName(QUrl::fromLocalFile("/")), QString("/"));
    }

    void optionsOffersTheCapabilities()
    {
        ModelFixture fixture;
        ScanModel &model = fixture.model();
        OptionsStep step(&model);
        // No device is open yet, so the pickers show a standard set of choices with the default
        // settings selected.
        QCOMPARE(Assistant::entries(step.sourcePicker()),
                 QStringList({"Beidseitig", "Vorderseite", "Rückseite"}));
        QCOMPARE(Assistant::entries(step.modePicker()),
                 QStringList({"Farbe", "Graustufen", "Schwarz/Weiß"}));
        QCOMPARE(Assistant::entries(step.resolutionPicker()),
                 QStringList({"150 dpi", "200 dpi", "300 dpi", "400 dpi", "600 dpi"}));
        QCOMPARE(step.sourcePicker()->currentText(), QString("Beidseitig"));
        QCOMPARE(step.modePicker()->currentText(), QString("Farbe"));
        QCOMPARE(step.resolutionPicker()->currentText(), QString("300 dpi"));
        QVERIFY(step.autoCropToggle()->isChecked());
        QVERIFY(step.skipBlankToggle()->isChecked());
        QVERIFY(!step.blankSeparatesToggle()->isChecked());
        QVERIFY(step.ocrToggle()->isChecked());

        // An opened device's lists replace the defaults; refilling writes nothing.
        ScannerCapabilities caps;
        // The order differs from the standard list, with flatbed first, which shows that the
        // picker keeps the order the device reports.
        caps.sources = {ScanSettings::Source::flatbed, ScanSettings::Source::front};
        caps.modes = {ScanSettings::Mode::gray};
        caps.resolutions = {100, 300, 1200};
        model.setCapabilities(caps);
        QCOMPARE(Assistant::entries(step.sourcePicker()),
                 QStringList({"Flachbett", "Vorderseite"}));
        QCOMPARE(Assistant::entries(step.modePicker()), QStringList({"Graustufen"}));
        QCOMPARE(Assistant::entries(step.resolutionPicker()),
                 QStringList({"100 dpi", "300 dpi", "1200 dpi"}));
        // A value the device does not offer selects nothing.
        QCOMPARE(step.sourcePicker()->currentIndex(), -1);
        QCOMPARE(step.resolutionPicker()->currentText(), QString("300 dpi"));
        QVERIFY(!fixture.defaults().contains("scan.settings"));
        QCOMPARE(model.settings(), ScanSettings());

        // Settings changed elsewhere show here, again without a write of the step's own.
        ScanSettings changed;
        changed.resolution = 1200;
        changed.skipBlank = false;
        // Counts settings changes in the model. The one caused by setSettings is expected; a
        // second would mean that the controls wrote back what they had just been given.
        QSignalSpy writes(&model, &ScanModel::settingsChanged);
        model.setSettings(changed);
        QCOMPARE(writes.size(), 1);
        QCOMPARE(step.resolutionPicker()->currentText(), QString("1200 dpi"));
        QVERIFY(!step.skipBlankToggle()->isChecked());
        QCOMPARE(writes.size(), 1);
    }

    void optionsWriteWhatTheUserChanges_data()
    {
        // The index is the picker entry to choose, and -1 marks a check box, which has none. It
        // refers to the standard lists: source 2 is "Rückseite", mode 2 is "Schwarz/Weiß" and
        // resolution 0 is "150 dpi".
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<ScanSettings>("expected");
        QTest::addColumn<bool>("ocr");
        ScanSettings s;
        s.source = ScanSettings::Source::back;
        QTest::newRow("Seiten") << "source" << 2 << s << true;
        // Back to the defaults before each row, so that every expected value differs from them in
        // one setting only and a control that changes a second one is noticed.
        s = {};
        s.mode = ScanSettings::Mode::lineart;
        QTest::newRow("Modus") << "mode" << 2 << s << true;
        s = {};
        s.resolution = 150;
        QTest::newRow("Auflösung") << "resolution" << 0 << s << true;
        s = {};
        s.autoCrop = false;
        QTest::newRow("freistellen") << "autoCrop" << -1 << s << true;
        s = {};
        s.skipBlank = false;
        QTest::newRow("überspringen") << "skipBlank" << -1 << s << true;
        s = {};
        s.blankSeparates = true;
        QTest::newRow("trennt") << "blankSeparates" << -1 << s << true;
        // Text recognition is not part of the scan settings. The expected settings therefore stay
        // at their defaults and only the separate flag changes.
        QTest::newRow("Texterkennung") << "ocr" << -1 << ScanSettings() << false;
    }
    void optionsWriteWhatTheUserChanges()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(ScanSettings, expected);
        QFETCH(bool, ocr);
        ModelFixture fixture;
        ScanModel &model = fixture.model();
        Assistant a(false);
        {
            // The step holds a pointer to the model, so it has to be gone before the fixture
            // replaces the model further down.
            OptionsStep step(&model);
            step.resize(700, 600);
            step.show();
            QVERIFY(QTest::qWaitForWindowExposed(&step));
            // The object name leads to either a picker or a check box. The typed lookup gives null
            // for a check box, and that selects the other branch.
            if (auto *picker = step.findChild<QComboBox *>(control)) {
                // Setting the index from code must not store anything, or each refill of the
                // picker would write settings. Only the activated signal, which Qt sends for a
                // choice made by the user, may do so.
                picker->setCurrentIndex(index);
                QVERIFY(!fixture.defaults().contains("scan.settings"));
                emit picker->activated(index);
            } else {
                auto *toggle = step.findChild<QCheckBox *>(control);
                QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
            }
            QCOMPARE(model.settings(), expected);
            QCOMPARE(model.ocrEnabled(), ocr);
            if (control == "ocr") {
                // The flag has a key of its own, so switching it must leave the settings key
                // absent.
                QVERIFY(!fixture.defaults().contains("scan.settings"));
                // The fallback is true, so a result of false proves that the value was really
                // written.
                QCOMPARE(fixture.defaults().boolValue("scan.ocr", true), false);
            } else {
                QCOMPARE(ScanSettings::fromJson(*fixture.defaults().jsonValue("scan.settings")),
                         expected);
            }
        }
        // Kept after the step is gone, also for a new model over the same store.
        fixture.resetModel();
        QCOMPARE(fixture.model().settings(), expected);
        QCOMPARE(fixture.model().ocrEnabled(), ocr);
    }

    void doneSummary()
    {
        ModelFixture fixture;
        ScanModel &model = fixture.model();
        QTemporaryDir root;
        // Stored before the browser is created, since the browser reads its root folder at that
        // point.
        UserDefaults().setString("browser.root", root.path());
        FolderBrowser browser;
        DoneStep step(&model, &browser);
        QCOMPARE(step.deviceRow()->subtitle(), QString("Kein Gerät ausgewählt"));
        QCOMPARE(step.deviceMark(), QString("exclamationmark.circle.fill"));
        QCOMPARE(step.deviceRow()->trailing()->objectName(),
                 QString("exclamationmark.circle.fill"));
        QCOMPARE(step.folderRow()->subtitle(), QDir::cleanPath(root.path()));
        QCOMPARE(step.ocrRow()->subtitle(), QString("eingeschaltet"));
        QVERIFY(!step.deviceRow()->isLast() && !step.folderRow()->isLast());
        QVERIFY(step.ocrRow()->isLast());
        QCOMPARE(step.deviceRow()->title(), QString("Scanner"));
        QCOMPARE(step.folderRow()->title(), QString("Ablage"));
        QCOMPARE(step.ocrRow()->title(), QString("Texterkennung"));

        // From here on the step is not created again. Each change to the model or the browser has
        // to show up in the existing rows.
        model.setSelectedDevice(device("Acme", "Acme ScanMate", "USB"));
        QCOMPARE(step.deviceRow()->subtitle(), QString("Acme ScanMate"));
        QCOMPARE(step.deviceMark(), QString("checkmark.circle.fill"));
        QTRY_COMPARE(step.deviceRow()->trailing()->objectName(), QString("checkmark.circle.fill"));

        model.setOcrEnabled(false);
        QCOMPARE(step.ocrRow()->subtitle(), QString("ausgeschaltet"));
        // Switched off text recognition still gets the checkmark, since it is a valid choice,
        // unlike a missing device.
        QCOMPARE(step.ocrRow()->trailing()->objectName(), QString("checkmark.circle.fill"));

        QTemporaryDir other;
        // The folder is changed through the browser and not through the step, so the row has to
        // follow the browser's own notification.
        browser.setRoot(QUrl::fromLocalFile(other.path()));
        QCOMPARE(step.folderRow()->subtitle(), QDir::cleanPath(other.path()));

        const auto *header = step.findChild<StepHeader *>();
        QCOMPARE(header->titleLabel()->text(), QString("Fertig"));
        QCOMPARE(header->textLabel()->text(),
                 QString("Papier in den Einzug legen und „Scannen“ drücken (Strg+Umschalt+S) – "
                         "oder die Taste am Gerät. Jeder Scanvorgang wird ein eigenes Dokument."));
        QCOMPARE(step.findChild<QLabel *>("hint")->text(),
                 QString("Den Assistenten findest du jederzeit im Menü „Scanner“ in der "
                         "Titelleiste."));
    }

    void stepListStandings_data()
    {
        using S = StepRow::Standing;
        // The list holds one standing per step in raw value order. Steps before the current one
        // are passed and those behind it are ahead, so with folder current, raw value 2, entries 0
        // and 1 are passed and entries 3 and 4 are ahead.
        QTest::addColumn<SetupStep>("current");
        QTest::addColumn<QList<StepRow::Standing>>("standings");
        QTest::newRow("folder") << SetupStep::folder
                                << QList<S>{S::passed, S::passed, S::current, S::ahead, S::ahead};
        QTest::newRow("done") << SetupStep::done
                              << QList<S>{S::passed, S::passed, S::passed, S::passed, S::current};
        QTest::newRow("scanner") << SetupStep::scanner
                                 << QList<S>{S::passed, S::current, S::ahead, S::ahead, S::ahead};
    }
    void stepListStandings()
    {
        QFETCH(SetupStep, current);
        QFETCH(QList<StepRow::Standing>, standings);
        // Created on another step than two of the rows expect, so the standings have to be worked
        // out again by setStep and not just at construction.
        StepList list(SetupStep::scanner, true);
        list.setStep(current);
        QPalette palette;
        for (SetupStep step : allSetupSteps()) {
            const StepRow *row = list.row(step);
            const StepRow::Standing standing = standings.at(rawValue(step));
            QCOMPARE(row->standing(), standing);
            QCOMPARE(row->text(), title(step));
            QCOMPARE(row->showsCheckmark(), standing == StepRow::Standing::passed);
            // A passed step shows a checkmark and no number; the others show their raw value. With
            // folder current its row reads "2" and options reads "3".
            QCOMPARE(row->indicatorText(), standing == StepRow::Standing::passed
                                               ? QString()
                                               : QString::number(rawValue(step)));
            QCOMPARE(row->titleFont().weight(),
                     standing == StepRow::Standing::current ? QFont::DemiBold : QFont::Normal);
            // Compares two yes-or-no answers, so it fails both when a step ahead lacks the
            // secondary colour and when another step has it.
            QCOMPARE(row->titleColor() == ShellStyle::secondary(row->palette()),
                     standing == StepRow::Standing::ahead);
            // Each indicator has either a fill or an outline. An invalid colour stands for the
            // part that is not drawn.
            QCOMPARE(row->indicatorFill().isValid(), standing != StepRow::Standing::ahead);
            QCOMPARE(row->indicatorOutline().isValid(), standing == StepRow::Standing::ahead);
            // The welcome row is dimmed whatever the current step is, in keeping with clicks on it
            // having no effect.
            QCOMPARE(row->opacity(), step == SetupStep::welcome ? 0.5 : 1.0);
        }
        QCOMPARE(list.row(SetupStep::welcome)->indicatorFill(), ShellStyle::green(palette));
        QCOMPARE(list.row(current)->indicatorFill(), accentColor(palette));
    }

    void stepListLayout()
    {
        // Both variants share the row geometry and differ only in where the first row begins.
        for (bool brand : {true, false}) {
            StepList list(SetupStep::folder, brand);
            list.resize(StepList::listWidth, 500);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            QCOMPARE(list.width(), 200);
            QCOMPARE(list.showsBrand(), brand);
            const StepRow *first = list.row(SetupStep::welcome);
            QCOMPARE(first->x(), 20);
            // The list is 200 wide and the row starts at 20, so a width of 160 leaves 20 on the
            // right as well.
            QCOMPARE(first->width(), 160);
            QCOMPARE(first->height(), 34);
            if (brand)
                QVERIFY(first->y() >= 24 + 18 + 17);
            else
                QCOMPARE(first->y(), 24);
            // Rows 2 points apart, pushed to the top.
            QCOMPARE(list.row(SetupStep::scanner)->y(), first->y() + 36);
            // The list is 500 high, so rows spread over the free space would end further down.
            // Without the brand line the fifth row starts at 24 + 4 × 36 = 168 and ends well above
            // 300.
            QVERIFY(list.row(SetupStep::done)->geometry().bottom() < 300);
            QVERIFY(saveScreenshot(&list, brand ? "step-list-brand" : "step-list"));
        }
    }

    void blocks()
    {
        LeafTarnLogo logo(112);
        QCOMPARE(logo.size(), QSize(112, 112));
        // Both measures scale with the edge length: 47.04 is 0.42 times 112 and 28 is a quarter of
        // it. QCOMPARE allows for rounding in floating point values.
        QCOMPARE(logo.symbolSize(), 47.04);
        QCOMPARE(logo.cornerRadius(), 28.0);

        // Without a symbol the text starts at the leading padding; the last row has no divider.
        Row plain(std::nullopt, "Titel", "Untertitel", true, nullptr);
        plain.resize(400, plain.sizeHint().height());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(!plain.symbolLabel());
        QCOMPARE(plain.titleLabel()->x(), 14);
        QVERIFY(!plain.divider());
        Row symbol(QString("folder"), "Titel", "Untertitel", false, new QPushButton("Ändern…"));
        symbol.resize(400, symbol.sizeHint().height());
        symbol.show();
        QVERIFY(QTest::qWaitForWindowExposed(&symbol));
        QCOMPARE(symbol.symbolLabel()->width(), 24);
        // The title starts after the left padding of 14, the symbol width of 24 and a gap of 12,
        // which makes 50.
        QCOMPARE(symbol.titleLabel()->x(), 14 + 24 + 12);
        QVERIFY(symbol.divider());
        QCOMPARE(symbol.divider()->x(), 14);
        // The divider is indented on the left only and runs to the right edge of the row.
        QCOMPARE(symbol.divider()->width(), 400 - 14);
        // QRect::right() is the last column inside the rectangle, one less than x plus width. A
        // padding of 14 in a width of 400 therefore puts it at 385.
        QCOMPARE(symbol.trailing()->geometry().right(), 400 - 14 - 1);

        // A long path wraps at its slashes instead of widening the row.
        const QString path = QString("/Ablage/Belege-und-Rechnungen-2024").repeated(8);
        Row folder(QString("folder"), "Belege", path, true, new QPushButton("Ändern…"));
        // The row has to return the path exactly as given, whatever it does to the displayed text
        // to make it wrap.
        QCOMPARE(folder.subtitle(), path);
        QVERIFY2(folder.minimumSizeHint().width() < 400,
                 qPrintable(QString::number(folder.minimumSizeHint().width())));
        // A wrapping row has no fixed height, so the height is asked for at the width the row is
        // about to get.
        folder.resize(400, folder.heightForWidth(400));
        folder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&folder));
        QVERIFY(folder.trailing()->geometry().right() < 400);

        // A long header text wraps and the header grows; it is never cut.
        const QString text = QString("Ein langer Satz, der umbrechen muss. ").repeated(12);
        StepHeader header("Titel", text);
        // The same text needs more lines at a width of 300 than at 700, so a header that ignored
        // its width would report equal heights here.
        const int wide = header.heightForWidth(700);
        const int narrow = header.heightForWidth(300);
        QVERIFY(narrow > wide);
        header.resize(300, narrow);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // The label has at least the height its text needs at this width, so no line is cut off.
        QVERIFY(header.textLabel()->height() >= header.textLabel()->heightForWidth(300));
    }

    void welcomeScreen()
    {
        int starts = 0, skips = 0;
        WelcomeView view([&] { ++starts; }, [&] { ++skips; });
        view.resize(960, 560);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.startButton()->text(), QString("Einrichtung starten"));
        QCOMPARE(view.skipButton()->text(), QString("Selbst einrichten"));
        QVERIFY(view.description()->text().contains("auf diesem Computer;"));
        QVERIFY(view.description()->width() <= 560);
        // The width is capped at 560, so the text wraps. The label must be as tall as the wrapped
        // text needs at the width it actually received.
        QVERIFY(view.description()->height() >=
                view.description()->heightForWidth(view.description()->width()));
        QCOMPARE(view.description()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QStringList features;
        // A capsule may hold more than one label; the last one is taken as its text.
        for (const QWidget *capsule : view.findChildren<QWidget *>("feature"))
            features.append(capsule->findChildren<QLabel *>().last()->text());
        QCOMPARE(features, QStringList({"Scannen", "Freistellen", "Texterkennung", "Ablegen"}));
        view.skipButton()->click();
        QCOMPARE(skips, 1);
        view.startButton()->click();
        QCOMPARE(starts, 1);
        // Checked a second time after the start button was pressed, to show that each button calls
        // its own action and not the other's as well.
        QCOMPARE(skips, 1);
    }

    // In the main window: onboarding until the assistant is closed, then the main view, whose
    // setup page shows the assistant again from the scanner step.
    void inTheMainWindow()
    {
        FrameFixture frame("settings");
        UserDefaults defaults;
        // Makes the outcome independent of earlier tests, so that the flag found after cancelling
        // was set by this run.
        defaults.remove(SetupWizard::doneKey);
        ViewFactories factories;
        // The folder chooser is left empty, as nothing in this test asks for another folder.
        factories.setupAssistant = SetupWizard::maker(
            {&frame.model(), frame.browser.get(), frame.state.get(), &defaults, {}});
        ContentView root(frame.environment(), factories, true);
        root.resize(960, 560);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // A QPointer turns null when its object is deleted. That is how the test can later see
        // that the assistant is gone without touching a dangling pointer.
        QPointer<SetupWizard> wizard = qobject_cast<SetupWizard *>(root.rootContent());
        QVERIFY(wizard);
        QVERIFY(wizard->onboarding());
        QCOMPARE(wizard->step(), SetupStep::welcome);
        QVERIFY(saveScreenshot(&root, "setup-in-root-view"));
        auto *welcome = qobject_cast<WelcomeView *>(wizard->welcomeView());
        welcome->startButton()->click();
        QCOMPARE(wizard->step(), SetupStep::scanner);
        wizard->cancelButton()->click();
        QVERIFY(defaults.boolValue(SetupWizard::doneKey, false));
        QVERIFY(!root.onboarding());
        // The flag and the end of onboarding are visible at once, but the deletion may wait for
        // the event loop, so it is polled.
        QTRY_VERIFY(!wizard);
        QVERIFY(root.mainView());
        QCOMPARE(frame.state->page(), Page::documents);

        // Opening the setup page creates an assistant in its other mode: it begins at scanner and
        // has neither a brand line nor a cancel link.
        frame.state->setPage(Page::setup);
        QPointer<SetupWizard> page = qobject_cast<SetupWizard *>(root.mainView()->pageContent());
        QVERIFY(page);
        QVERIFY(!page->onboarding());
        QCOMPARE(page->step(), SetupStep::scanner);
        QVERIFY(!page->stepList()->showsBrand());
        QVERIFY(!page->cancelButton()->isVisibleTo(page));
        QTest::qWait(30);
        QVERIFY(saveScreenshot(&root, "setup-in-main-view"));
        page->setStep(SetupStep::done);
        page->nextButton()->click();
        // Finishing leads to the documents page, and leaving the setup page also deletes its
        // assistant. Opening the page again creates a new one, which starts at scanner although
        // the last one ended on done.
        QCOMPARE(frame.state->page(), Page::documents);
        QTRY_VERIFY(!page);
        frame.state->setPage(Page::setup);
        page = qobject_cast<SetupWizard *>(root.mainView()->pageContent());
        QCOMPARE(page->step(), SetupStep::scanner);
    }

    // The assistant fits the main window's least size on every step.
    void fitsTheLeastWindow()
    {
        for (bool onboarding : {true, false}) {
            const StepVariable set(QStringLiteral("welcome"));
            Assistant a(onboarding);
            QVERIFY(a.show());
            for (SetupStep step : allSetupSteps()) {
                a.wizard->setStep(step);
                // Asked anew for each step, as the steps have contents of different size. One step
                // that needs more than 960 by 560 would force the window to grow, and the message
                // names that step and its size.
                const QSize least = a.wizard->minimumSizeHint();
                QVERIFY2(least.width() <= 960 && least.height() <= 560,
                         qPrintable(caseName(step) +
                                    QString(": %1 x %2").arg(least.width()).arg(least.height())));
            }
        }
    }

    void screenshots()
    {
        Assistant a;
        // One of the devices has no type and the third belongs to the other backend, so the
        // pictures cover the different forms of the device line.
        a.fixture.sane->setDevices(
            {device("Noname", "frontend-tester", "virtual device"),
             device("Acme", "ScanMate", "", ScannerBackendKind::sane, "acme:usb:001")});
        a.fixture.system->setDevices(
            {device("Brother", "ADS-1700W", "Netzwerk", ScannerBackendKind::imageCapture, "id")});
        // Waits for the search so that the pictures show the listed devices and not a search in
        // progress.
        QVERIFY(a.showAndSettle());
        for (SetupStep step : allSetupSteps()) {
            a.wizard->setStep(step);
            // Gives the event loop a moment to lay out and paint the new step before the picture
            // is taken.
            QTest::qWait(30);
            QVERIFY(saveScreenshot(a.wizard.get(), "setup-" + caseName(step)));
        }
        // The empty and the searching scanner step, and the summary without a device.
        a.model().setDevices({});
        a.model().setSelectedDevice(std::nullopt);
        // The state is set by hand and no search is running, so nothing switches it back to idle
        // while the picture is taken.
        a.model().setState(ScanModel::State::searching());
        a.model().setStatusMessage("Suche Scanner…");
        a.wizard->setStep(SetupStep::scanner);
        QTest::qWait(30);
        QVERIFY(saveScreenshot(a.wizard.get(), "setup-scanner-searching"));
        a.model().setState(ScanModel::State::idle());
        a.wizard->setStep(SetupStep::done);
        QTest::qWait(30);
        QVERIFY(saveScreenshot(a.wizard.get(), "setup-done-no-device"));

        // A second harness in setup page mode, with its own model and no devices prepared, so the
        // picture shows the scanner step after a search that found nothing.
        Assistant page(false);
        QVERIFY(page.showAndSettle());
        QTest::qWait(30);
        QVERIFY(saveScreenshot(page.wizard.get(), "setup-page-scanner"));
    }
};

// Generates main() with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestSetupWizard)
#include "test_setup_wizard.moc"
