/*
 * Exercises the tray label, the drop-down panel and the object that opens and closes it, against a
 * scan model fed by fake drivers. A test changes the model, the saved defaults or the login item,
 * then reads the child widgets by object name. What the panel asks of the application lands as
 * words in one log, so the order of requests is checked too. Scans run asynchronously: a gate
 * holds the fake driver after a given page until letGo(), and the QTRY macros spin the event loop
 * until a state arrives. Fixtures have to be created before the widgets that point into them.
 */
#include "engine/ScanModel.h"
#include "platform/LoginItem.h"
#include "shell/MenuBarContent.h"
#include "shell/MenuBarExtra.h"
#include "shell/MenuBarLabel.h"
#include "shell/StartupSettings.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/RecordingDesktopActions.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestPalettes.h"
#include "tests/support/UpdateFixture.h"
#include "workspace/ElidedLabel.h"
#include "workspace/HistoryRow.h"
#include "workspace/SaveHistory.h"
#include "workspace/SaveHistoryList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using State = ScanModel::State;
using Dot = MenuBarStatus::Dot;
// Makes both types usable as columns of Qt Test data tables, where QFETCH and QTEST read them back
// by type. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(ScanModel::State)
Q_DECLARE_METATYPE(MenuBarStatus::Dot)

namespace {

// Queue of n sample pages for the fake driver; zero gives an empty list. With pages(3) and a gate
// at 1, for example, a run stops at scanning(1) and the other two pages follow after letGo().
QList<QImage> pages(int n)
{
    QList<QImage> list;
    for (int i = 0; i < n; ++i)
        list.append(FakeScannerDriver::samplePage());
    return list;
}

// Points the login item's config folder at a folder of the test's own for its lifetime.
class ConfigHome {
public:
    // Keeps the old value before overwriting it. A test has to create this object ahead of its
    // fixture, so that the variable already points to the temporary folder when the LoginItem is
    // built and still does when it is destroyed.
    ConfigHome() : m_old(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", m_old); }
    QString path() const { return m_dir.path(); }
    // A file where the autostart folder belongs: every switch fails.
    void blockAutostart() const
    {
        // The folder has to go first, because a file cannot be opened under a name that a
        // directory holds. With a plain file there, no desktop entry can be created below it. This
        // works for root too, unlike taking away write permission.
        QDir(m_dir.filePath("autostart")).removeRecursively();
        QFile blocker(m_dir.filePath("autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
};

// A panel over the fake drivers, recording what it asks of the application.
struct PanelFixture {
    // Has to stay the first member: the history and the startup settings below take pointers to
    // its defaults and model, and members are built in this order and destroyed in reverse.
    ModelFixture f;
    SaveHistory history{&f.defaults()};
    RecordingDesktopActions desktop;
    StartupSettings startup{&f.model(), &f.defaults(), LoginItem("/opt/LeafTarn.app/bin/leaftarn")};
    // Words appended by the panel's callbacks and by some tests' own connections, in the order in
    // which they happen. Tests compare the whole list, so an extra or misplaced call fails as well
    // as a missing one.
    QStringList log;

    // Bundles pointers into this fixture, so whatever takes the environment must be destroyed
    // before the fixture. The updates pointer may stay null; the update row and screenshot tests
    // pass a manager.
    ViewEnvironment environment(UpdateManager *updates = nullptr)
    {
        ViewEnvironment env;
        env.model = &f.model();
        env.desktop = &desktop;
        env.history = &history;
        env.updates = updates;
        return env;
    }
    // Builds a fresh panel over the shared state. The login item is read at this moment and handed
    // in as the starting value of the box, which is why tests build a second panel to see a
    // change. The callbacks capture this, so the fixture must outlive the panel and must not be
    // moved.
    std::unique_ptr<MenuBarContent> panel(UpdateManager *updates = nullptr)
    {
        return std::make_unique<MenuBarContent>(
            environment(updates), &startup,
            MenuBarContent::Actions{[this] { log << "open"; }, [this] { log << "dismiss"; },
                                    [this] { log << "quit"; }},
            startup.startAtLogin());
    }
    ScanModelProbe &model() { return f.model(); }
};

// Finds a descendant by object name and type. A missing one ends the whole test program through
// qFatal, so callers can use the result unchecked. Changing an object name in the panel therefore
// stops the run here.
template <typename T> T *child(QWidget *panel, const char *name)
{
    auto *found = panel->findChild<T *>(name);
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QString title(QWidget *panel)
{
    return child<ElidedLabel>(panel, "scannerTitle")->text();
}

// Asks whether the widget would be visible if the panel were. isVisible() would give false for a
// panel on which show() was not called, however its rows are set.
bool shown(QWidget *panel, const char *name)
{
    return child<QWidget>(panel, name)->isVisibleTo(panel);
}

// Looks for a QToolButton, so a button of another class under that name ends in qFatal instead of
// returning false.
bool enabled(QWidget *panel, const char *name)
{
    return child<QToolButton>(panel, name)->isEnabled();
}

} // namespace

class TestMenuBar : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no stored keys carry over
    // from one to the next.
    void init() { UpdateFixture::forgetStoredKeys(); }

    void labelFollowsTheModel()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        int opened = 0;
        // The last argument, false, builds the label without a tray icon, so symbol and callback
        // can be tested where no tray exists.
        MenuBarLabel label(
            &m, [&] { ++opened; }, false);
        QCOMPARE(label.trayIcon(), nullptr);
        QCOMPARE(label.symbolName(), QString("scanner"));
        QCOMPARE(opened, 0);

        f.selectDevice(ModelFixture::saneDevice());
        f.sane->setPages(pages(3));
        // Halts the run after its first page, which gives the test a stable scanning(1) to look
        // at.
        f.sane->setGates({1});
        QStringList symbols;
        connect(&label, &MenuBarLabel::symbolNameChanged, this,
                [&] { symbols << label.symbolName(); });
        m.startScan(false);
        // Compared without waiting: startScan() has to reach its first state and call the callback
        // before it returns.
        QCOMPARE(opened, 1);
        QCOMPARE(label.symbolName(), QString("scanner.fill"));
        QTRY_VERIFY(f.sane->halted());
        QTRY_COMPARE(m.state(), State::scanning(1));
        // A document exists by now, but the run still shows busy.
        QCOMPARE(label.symbolName(), QString("scanner.fill"));
        f.sane->letGo();
        QTRY_VERIFY(m.state().isIdle());
        QCOMPARE(opened, 1);
        QCOMPARE(label.symbolName(), QString("doc.viewfinder"));
        // Two entries for a whole run: the step from scanning(0) to scanning(1) leaves the name at
        // scanner.fill and must not emit again. The extra parentheses keep the preprocessor from
        // splitting the braced list at its comma.
        QCOMPARE(symbols, (QStringList{"scanner.fill", "doc.viewfinder"}));

        // Each run opens the window once; a save too shows busy.
        f.sane->setGates({});
        m.startScan(true);
        QTRY_VERIFY(m.state().isIdle());
        QCOMPARE(opened, 2);
        m.setState(State::exporting());
        QCOMPARE(label.symbolName(), QString("scanner.fill"));
        // Searching is not a busy state for the symbol, so the documents left by the two runs
        // decide and the name goes back to doc.viewfinder.
        m.setState(State::searching());
        QCOMPARE(label.symbolName(), QString("doc.viewfinder"));
        m.setState(State::idle());
        m.removeAllDocuments();
        QCOMPARE(label.symbolName(), QString("scanner"));
        // Still two: exporting, searching and idle change the state without asking for the window.
        QCOMPARE(opened, 2);
    }

    void labelWithTrayIcon()
    {
        ModelFixture f;
        // No scan runs in this test, so the window callback can stay empty.
        MenuBarLabel label(&f.model(), {}, true);
        QVERIFY(label.trayIcon());
        QVERIFY(!label.trayIcon()->icon().isNull());
        QSignalSpy clicks(&label, &MenuBarLabel::clicked);
        // Emits the tray icon's own signal, as a click on the desktop would. Of the two reasons
        // used here Trigger is passed on and MiddleClick is not, so two activations give one
        // clicked().
        emit label.trayIcon()->activated(QSystemTrayIcon::Trigger);
        emit label.trayIcon()->activated(QSystemTrayIcon::MiddleClick);
        QCOMPARE(clicks.size(), 1);
    }

    void statusFollowsAScanRun()
    {
        PanelFixture p;
        ScanModelProbe &m = p.model();
        // Built before a device is selected, so the later checks show an existing panel following
        // the model rather than its first reading.
        auto panel = p.panel();
        QCOMPARE(panel->dot(), Dot::red);
        QCOMPARE(title(panel.get()), QString("Kein Scanner gefunden"));
        QVERIFY(!shown(panel.get(), "paperLine"));
        QVERIFY(!shown(panel.get(), "documentsLine"));
        // Without a device just scanning is blocked. Searching again has to stay possible, since
        // that is how a device gets found.
        QVERIFY(!enabled(panel.get(), "scanButton"));
        QVERIFY(enabled(panel.get(), "rescanButton"));
        QVERIFY(enabled(panel.get(), "openButton"));

        p.f.selectDevice(ModelFixture::saneDevice());
        QCOMPARE(panel->dot(), Dot::green);
        QCOMPARE(title(panel.get()), QString("Acme S1"));
        QVERIFY(shown(panel.get(), "paperLine"));
        QCOMPARE(child<QLabel>(panel.get(), "paperText")->text(), QString("Kein Papier im Einzug"));
        QVERIFY(enabled(panel.get(), "scanButton"));

        p.f.sane->setPages(pages(2));
        p.f.sane->setGates({1});
        m.startScan(false);
        QCOMPARE(panel->dot(), Dot::orange);
        // Checked straight after startScan(), before the event loop has run, so the page count is
        // still 0.
        QCOMPARE(title(panel.get()), QString("Scanne… (0 Seiten)"));
        QVERIFY(!enabled(panel.get(), "scanButton"));
        QVERIFY(!enabled(panel.get(), "rescanButton"));
        QTRY_COMPARE(title(panel.get()), QString("Scanne… (1 Seiten)"));
        // The document is in the model from its first page on and counts as unsaved while the run
        // is still going.
        QVERIFY(shown(panel.get(), "documentsLine"));
        QCOMPARE(child<QLabel>(panel.get(), "documentsText")->text(),
                 QString("1 Dokument nicht gespeichert"));
        p.f.sane->letGo();
        QTRY_VERIFY(m.state().isIdle());
        QCOMPARE(title(panel.get()), QString("Acme S1"));
        QVERIFY(enabled(panel.get(), "scanButton"));

        p.f.sane->setGates({});
        // Runs again with the two pages queued above and no gate. Both pages of a run go into one
        // document, so the second run brings the count to 2 and with it the plural text.
        m.startScan(false);
        QTRY_VERIFY(m.state().isIdle());
        QCOMPARE(child<QLabel>(panel.get(), "documentsText")->text(),
                 QString("2 Dokumente nicht gespeichert"));
        m.removeAllDocuments();
        QVERIFY(!shown(panel.get(), "documentsLine"));
    }

    void statusOverStates_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<State>("state");
        QTest::addColumn<Dot>("dot");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("rescan");
        // Without a device, red and the text for no scanner win over the state. With one, the same
        // state gives orange and the device's name. Searching again is blocked in both rows,
        // because a search is already running.
        QTest::newRow("searching, none")
            << false << State::searching() << Dot::red << "Kein Scanner gefunden" << false << false;
        QTest::newRow("searching, selected")
            << true << State::searching() << Dot::orange << "Acme S1" << false << false;
        QTest::newRow("exporting")
            << true << State::exporting() << Dot::orange << "Schreibe PDF…" << false << false;
    }
    void statusOverStates()
    {
        QFETCH(bool, device);
        QFETCH(State, state);
        PanelFixture p;
        if (device)
            p.f.selectDevice(ModelFixture::saneDevice());
        auto panel = p.panel();
        // Set after the panel is built, so the row tests the update on a state change and not the
        // constructor.
        p.model().setState(state);
        QTEST(panel->dot(), "dot");
        QTEST(title(panel.get()), "title");
        QTEST(enabled(panel.get(), "scanButton"), "scan");
        QTEST(enabled(panel.get(), "rescanButton"), "rescan");
        // The paper line depends on the device alone: it shows while exporting as well as while
        // searching.
        QCOMPARE(shown(panel.get(), "paperLine"), device);
    }

    void paperSensor()
    {
        PanelFixture p;
        p.f.selectDevice(ModelFixture::saneDevice());
        auto panel = p.panel();
        auto *text = child<QLabel>(panel.get(), "paperText");
        // Taken with no paper loaded, as the reference: loading must leave this colour and
        // unloading must bring it back. Comparing the two colours with each other keeps the test
        // independent of the palette in use.
        const QColor secondary = text->palette().color(QPalette::WindowText);
        p.model().setPageLoaded(true);
        QCOMPARE(text->text(), QString("Papier eingelegt"));
        QVERIFY(text->palette().color(QPalette::WindowText) != secondary);
        p.model().setPageLoaded(false);
        QCOMPARE(text->text(), QString("Kein Papier im Einzug"));
        QCOMPARE(text->palette().color(QPalette::WindowText), secondary);
        p.model().setSelectedDevice(std::nullopt);
        QVERIFY(!shown(panel.get(), "paperLine"));
    }

    void clearingTheHistory()
    {
        PanelFixture p;
        QTemporaryDir files;
        auto panel = p.panel();
        auto *clear = child<QToolButton>(panel.get(), "clearHistoryButton");
        QVERIFY(!clear->isVisibleTo(panel.get()));
        QVERIFY(panel->historyList()->showsPlaceholder());

        const QString saved = files.filePath("Rechnung.pdf");
        QFile file(saved);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        p.history.record(QUrl::fromLocalFile(saved), 2);
        // No file of this name exists on disk. The list takes the entry all the same, which makes
        // two rows.
        p.history.record(QUrl::fromLocalFile(files.filePath("Brief.pdf")), 1);
        QVERIFY(clear->isVisibleTo(panel.get()));
        QCOMPARE(panel->historyList()->rows().size(), 2);

        // A second view of the same history follows the panel's clearing.
        SaveHistoryList other(&p.history, &p.desktop);
        clear->click();
        QVERIFY(p.history.entries().isEmpty());
        QVERIFY(panel->historyList()->showsPlaceholder());
        QVERIFY(other.showsPlaceholder());
        QVERIFY(!clear->isVisibleTo(panel.get()));
        // The cleared history is stored as an empty JSON array; the key is not removed.
        QCOMPARE(p.f.defaults().rawJson("history.saved"), std::optional<QByteArray>("[]"));
        // Clearing drops the entries of the list, while the saved document itself stays on disk.
        QVERIFY(QFile::exists(saved));
        QCOMPARE(p.log, QStringList{}); // the panel stays open
    }

    void quitItem()
    {
        PanelFixture p;
        auto panel = p.panel();
        auto *menu = child<QToolButton>(panel.get(), "quitMenu");
        QCOMPARE(menu->text(), QString("Beenden"));
        // The button keeps its short text. The wording that depends on unsaved documents sits on
        // the single item of its menu.
        QCOMPARE(menu->menu()->actions(), QList<QAction *>{panel->quitItem()});
        QCOMPARE(panel->quitItem()->text(), QString("LeafTarn beenden"));
        QVERIFY(panel->quitItem()->shortcut().isEmpty());

        p.f.selectDevice(ModelFixture::saneDevice());
        p.f.sane->setPages(pages(1));
        p.model().startScan(false);
        QTRY_VERIFY(p.model().state().isIdle());
        QCOMPARE(panel->quitItem()->text(), QString("Beenden (ungesicherte Dokumente verwerfen)"));
        panel->quitItem()->trigger();
        QCOMPARE(p.log, QStringList{"quit"});
        QCOMPARE(p.model().documents().size(), 1); // nothing asked, nothing saved

        p.model().removeAllDocuments();
        QCOMPARE(panel->quitItem()->text(), QString("LeafTarn beenden"));
    }

    void loginCheckbox()
    {
        ConfigHome home;
        PanelFixture p;
        // The same item that the panel switches, so the test can hold its actual state against
        // what the box shows.
        const LoginItem &item = p.startup.loginItem();
        auto panel = p.panel();
        auto *box = child<QCheckBox>(panel.get(), "startAtLogin");
        QCOMPARE(box->text(), QString("Beim Login starten"));
        QVERIFY(!box->isChecked());

        box->click();
        QVERIFY(item.isEnabled());
        QVERIFY(QFile::exists(home.path() + "/autostart/leaftarn.desktop"));
        QVERIFY(box->isChecked());
        // A panel built anew starts from the item.
        QVERIFY(child<QCheckBox>(p.panel().get(), "startAtLogin")->isChecked());
        // Switches off again before the failing case. The item is then off, and a box that ends up
        // unchecked after the failure agrees with it.
        box->click();
        QVERIFY(!item.isEnabled());
        // Both switches went well, so no message may be set yet. The one checked below then comes
        // from the failed switch.
        QCOMPARE(p.model().errorMessage(), std::nullopt);

        // A failed switch goes to the alert and the box follows the item again.
        home.blockAutostart();
        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(p.model().errorMessage().has_value());
        QVERIFY(p.model().errorMessage()->startsWith("Login-Eintrag fehlgeschlagen: "));
        // Longer than the prefix, so a reason has to follow it. The wording of the reason is left
        // open.
        QVERIFY(p.model().errorMessage()->size() >
                QString("Login-Eintrag fehlgeschlagen: ").size());
    }

    void windowCheckbox()
    {
        PanelFixture p;
        auto panel = p.panel();
        auto *box = child<QCheckBox>(panel.get(), "openWindowAtLaunch");
        QCOMPARE(box->text(), QString("Fenster beim Start"));
        QCOMPARE(box->toolTip(), QString("Hauptfenster beim Programmstart öffnen"));
        QVERIFY(box->isChecked());
        box->click();
        // The second argument is the opposite of the expected value, here and at the end of the
        // test. Falling back to it would fail the comparison, so a value must have been stored.
        QCOMPARE(p.f.defaults().boolValue("ui.openWindowAtLaunch", true), false);
        // The temporary panel lives until the end of this full expression, which covers both the
        // lookup and the read.
        QVERIFY(!child<QCheckBox>(p.panel().get(), "openWindowAtLaunch")->isChecked());
        box->click();
        QCOMPARE(p.f.defaults().boolValue("ui.openWindowAtLaunch", false), true);
    }

    void actionsCloseThePanelFirst()
    {
        PanelFixture p;
        p.f.selectDevice(ModelFixture::saneDevice());
        p.f.sane->setPages(pages(1));
        auto panel = p.panel();
        auto *open = child<QToolButton>(panel.get(), "openButton");
        QCOMPARE(open->text(), QString("Öffnen"));
        QCOMPARE(open->toolTip(), QString("Hauptfenster öffnen (Strg+O)"));
        open->click();
        QCOMPARE(p.log, (QStringList{"dismiss", "open"}));

        p.log.clear();
        auto *scan = child<QToolButton>(panel.get(), "scanButton");
        QCOMPARE(scan->text(), QString("Scannen"));
        QCOMPARE(scan->toolTip(), QString("Neues Dokument scannen (Strg+Umschalt+S)"));
        // The run starts after the window was asked to open.
        connect(&p.model(), &ScanModel::stateChanged, this, [&] {
            // Logs just the start of the run. The page that follows changes the state to
            // scanning(1) and must not add to the list.
            if (p.model().state() == State::scanning(0))
                p.log << "scanning";
        });
        scan->click();
        QCOMPARE(p.log, (QStringList{"dismiss", "open", "scanning"}));
        QTRY_VERIFY(p.model().state().isIdle());
        QCOMPARE(p.model().documents().size(), 1);

        p.log.clear();
        QSignalSpy states(&p.model(), &ScanModel::stateChanged);
        auto *rescan = child<QToolButton>(panel.get(), "rescanButton");
        QCOMPARE(rescan->text(), QString("Neu suchen"));
        QCOMPARE(rescan->toolTip(), QString("Erneut nach Scannern suchen"));
        rescan->click();
        // Compared at once: the search state has to be set before click() returns. The end of the
        // search is then waited for.
        QCOMPARE(p.model().state(), State::searching());
        QTRY_VERIFY(p.model().state().isIdle());
        QCOMPARE(p.log, QStringList{}); // the panel stays open
    }

    void shortcutsActWhileThePanelIsActive()
    {
        PanelFixture p;
        auto panel = p.panel();
        panel->show();
        panel->activateWindow();
        // Qt delivers window shortcuts to the active window, so keys sent before activation could
        // be lost.
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        // Scanning without a device is disabled, and so is its shortcut.
        QTest::keyClick(panel.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // Had Ctrl+Shift+S acted, dismiss and open would already be in the log and this key would
        // add a second pair.
        QTest::keyClick(panel.get(), Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(p.log, (QStringList{"dismiss", "open"}));
        // Gives a late or repeated action time to arrive before the same list is compared again.
        QTest::qWait(200);
        QCOMPARE(p.log, (QStringList{"dismiss", "open"}));
        QCOMPARE(p.model().state(), State::idle());
    }

    void updateRow()
    {
        // Declared before the fixture and the panel, so the manager that the panel points to is
        // destroyed last.
        UpdateFixture u;
        PanelFixture p;
        auto panel = p.panel(&u.manager());
        QVERIFY(!shown(panel.get(), "updateRow"));
        QVERIFY(!shown(panel.get(), "updateDivider"));

        u.offer(u.manifestFor("package", "1.5", "3"));
        QVERIFY(u.checkNow());
        QVERIFY(shown(panel.get(), "updateRow"));
        QVERIFY(shown(panel.get(), "updateDivider"));
        // The version and the number given to manifestFor() come back in the text as 1.5 (3).
        QCOMPARE(child<QLabel>(panel.get(), "updateText")->text(),
                 QString("LeafTarn 1.5 (3) ist da – aktualisieren …"));

        QSignalSpy window(&u.manager(), &UpdateManager::windowRequested);
        connect(&u.manager(), &UpdateManager::windowRequested, this, [&] { p.log << "update"; });
        child<QAbstractButton>(panel.get(), "updateButton")->click();
        QCOMPARE(p.log, (QStringList{"dismiss", "update"}));
        // Lets the manager settle in the available state before the answer is changed for the next
        // check.
        QTRY_COMPARE(u.manager().state().kind, UpdateManager::State::Kind::available);

        // A manifest that is gone withdraws the offer: the check still completes, available()
        // becomes empty, and row and divider disappear together.
        u.answer(404, {});
        QVERIFY(u.checkNow());
        QCOMPARE(u.manager().available(), std::nullopt);
        QVERIFY(!shown(panel.get(), "updateRow"));
        QVERIFY(!shown(panel.get(), "updateDivider"));
    }

    void panelPosition_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("place");
        // The panel is 400 by 500 on a screen of 1920 by 1080. Centred on the icon at x = 1811 it
        // would start at 1611 and reach past the right edge, so it moves to 1920 - 400 = 1520. For
        // y, the icon's 24 pixels plus a gap of 4 give 28.
        const QRect top(1800, 0, 24, 24);
        QTest::newRow("under a top-right icon") << top << QPoint() << QPoint(1520, 28);
        // There is no room below this icon, so the panel goes above it with the same gap: 1056 - 4
        // - 500 = 552. QRect::center() rounds down to 911, and 911 - 200 gives x = 711.
        QTest::newRow("over a bottom icon")
            << QRect(900, 1056, 24, 24) << QPoint() << QPoint(711, 1056 - 4 - 500);
        // Centring gives 11 - 200 = -189, which is held at the left edge, 0.
        QTest::newRow("at the left edge") << QRect(0, 0, 24, 24) << QPoint() << QPoint(0, 28);
        QTest::newRow("no icon, pointer up left") << QRect() << QPoint(100, 50) << QPoint(100, 50);
        // Without an icon the panel is placed at the pointer. Opening right and down from (1900,
        // 1000) it would reach 2300 and 1500, off the screen, so its far corner goes to the
        // pointer instead: 1900 - 400 and 1000 - 500.
        QTest::newRow("no icon, pointer down right")
            << QRect() << QPoint(1900, 1000) << QPoint(1500, 500);
        // The pointer is outside the screen, so the panel falls back to the upper right corner, 4
        // pixels from both edges: 1920 - 400 - 4 = 1516.
        QTest::newRow("no icon, pointer elsewhere")
            << QRect() << QPoint(-500, 20) << QPoint(1516, 4);
    }
    void panelPosition()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, cursor);
        const QRect screen(0, 0, 1920, 1080);
        QTEST(MenuBarExtra::panelPosition(icon, QSize(400, 500), screen, cursor), "place");
    }

    void extraOpensAndClosesThePanel()
    {
        ConfigHome home;
        PanelFixture p;
        MenuBarExtra extra(
            p.environment(), &p.f.defaults(), [&] { p.log << "open"; }, [&] { p.log << "quit"; });
        QCOMPARE(extra.label()->trayIcon(), nullptr); // offscreen there is no tray
        QCOMPARE(extra.panel(), nullptr);

        extra.togglePanel();
        // Turns null when the panel is deleted, which lets the test tell two moments apart: after
        // closing, extra.panel() is null at once, while the object itself may live until the event
        // loop runs, hence the QTRY_VERIFY.
        QPointer<MenuBarContent> panel = extra.panel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(panel->isWindow());
        QCOMPARE(panel->width(), MenuBarContent::panelWidth);
        QVERIFY(!child<QCheckBox>(panel, "startAtLogin")->isChecked());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(area.contains(panel->geometry()));

        extra.togglePanel();
        QCOMPARE(extra.panel(), nullptr);
        QTRY_VERIFY(!panel);

        // Built anew, it reads the login item again.
        QVERIFY(!extra.startupSettings()->loginItem().enable());
        // The item was switched without the panel, so a checked box can come only from a new
        // reading of the item while the panel is built.
        extra.togglePanel();
        panel = extra.panel();
        QVERIFY(child<QCheckBox>(panel, "startAtLogin")->isChecked());
        child<QToolButton>(panel, "openButton")->click();
        // No dismiss entry here: the extra closes its panel itself and passes on just the open
        // request.
        QCOMPARE(p.log, QStringList{"open"});
        QVERIFY(!extra.panel());
        QTRY_VERIFY(!panel);

        // A click outside the popup closed it; the same click on the icon must not reopen it.
        extra.showPanel();
        extra.panel()->close();
        // The first toggle after the popup has closed by itself does nothing, and the next one
        // opens it again. One toggle uses up the memory of that close, so the icon does not stay
        // blocked.
        extra.togglePanel();
        QCOMPARE(extra.panel(), nullptr);
        extra.togglePanel();
        QVERIFY(extra.panel());
    }

    void labelOfTheExtraOpensTheWindowOnAScan()
    {
        PanelFixture p;
        MenuBarExtra extra(p.environment(), &p.f.defaults(), [&] { p.log << "open"; });
        p.f.selectDevice(ModelFixture::saneDevice());
        p.f.sane->setPages(pages(2));
        p.model().startScan(false);
        QTRY_VERIFY(p.model().state().isIdle());
        // The panel was not opened in this test. The request comes from the extra's label, once
        // for the run and not once per page.
        QCOMPARE(p.log, QStringList{"open"});
        QCOMPARE(extra.label()->symbolName(), QString("doc.viewfinder"));
    }

    void applicationMenuSwitches()
    {
        ConfigHome home;
        PanelFixture p;
        QMenu menu;
        p.startup.addActions(&menu);
        QCOMPARE(menu.actions().size(), 2);
        QAction *login = menu.actions().at(0);
        QAction *window = menu.actions().at(1);
        QCOMPARE(login->text(), QString("Beim Login starten"));
        QCOMPARE(window->text(), QString("Fenster beim Start"));
        QVERIFY(login->isCheckable() && window->isCheckable());
        QVERIFY(!login->isChecked());
        QVERIFY(window->isChecked());

        login->trigger();
        QVERIFY(login->isChecked());
        QVERIFY(p.startup.loginItem().isEnabled());
        window->trigger();
        QCOMPARE(p.f.defaults().boolValue("ui.openWindowAtLaunch", true), false);

        // Changes made through the panel show the next time the menu opens.
        auto panel = p.panel();
        child<QCheckBox>(panel.get(), "startAtLogin")->click();
        // The trigger above stored false, so the new panel's box starts unchecked and this click
        // turns the setting on again.
        child<QCheckBox>(panel.get(), "openWindowAtLaunch")->click();
        QVERIFY(!p.startup.loginItem().isEnabled());
        // The menu is not popped up; its signal is emitted by hand. The actions take over the
        // current settings on it, so the changes made in the panel show here.
        emit menu.aboutToShow();
        QVERIFY(!login->isChecked());
        QVERIFY(window->isChecked());

        home.blockAutostart();
        // trigger() flips a checkable action before its handler runs. After the failed switch the
        // check mark has to be taken back to match the item.
        login->trigger();
        QVERIFY(!login->isChecked());
        QVERIFY(p.model().errorMessage()->startsWith("Login-Eintrag fehlgeschlagen: "));
    }

    void screenshots()
    {
        UpdateFixture u;
        PanelFixture p;
        auto empty = p.panel(&u.manager());
        // The panel has not been shown, so adjustSize() gives it the size its contents ask for
        // before the picture is taken. It is called again once rows may have appeared or changed.
        empty->adjustSize();
        QVERIFY(saveScreenshot(empty.get(), "menu-bar-panel-empty"));

        QTemporaryDir files;
        for (const char *name : {"2026_05_03_10_15.pdf", "Steuer/Belege_Maerz.pdf"}) {
            // Creates the Steuer folder for the second name, since QFile does not make missing
            // folders.
            QDir().mkpath(QFileInfo(files.filePath(name)).path());
            QFile file(files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        p.history.record(QUrl::fromLocalFile(files.filePath("Steuer/Belege_Maerz.pdf")), 1);
        p.history.record(QUrl::fromLocalFile(files.filePath("2026_05_03_10_15.pdf")), 3);
        p.f.selectDevice(ModelFixture::saneDevice());
        p.model().setPageLoaded(true);
        p.f.sane->setPages(pages(2));
        p.model().startScan(false);
        QTRY_VERIFY(p.model().state().isIdle());
        u.offer(u.manifestFor("package", "1.5", "3"));
        QVERIFY(u.checkNow());
        auto full = p.panel(&u.manager());
        full->adjustSize();
        QVERIFY(saveScreenshot(full.get(), "menu-bar-panel-full"));

        p.f.sane->setPages(pages(3));
        // Holds the run at scanning(1) while the picture of the same panel is taken. letGo() below
        // then lets it finish, so the later picture shows an idle panel again.
        p.f.sane->setGates({1});
        p.model().startScan(false);
        QTRY_COMPARE(p.model().state(), State::scanning(1));
        full->adjustSize();
        QVERIFY(saveScreenshot(full.get(), "menu-bar-panel-scanning"));
        p.f.sane->letGo();
        QTRY_VERIFY(p.model().state().isIdle());

        QPalette dark = darkWindowPalette();
        for (auto role : {QPalette::Base, QPalette::Button})
            dark.setColor(role, QColor(0x2A, 0x2A, 0x2A));
        for (auto role : {QPalette::Text, QPalette::ButtonText})
            dark.setColor(role, QColor(0xF0, 0xF0, 0xF0));
        dark.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
        // Read before the palette changes, as the reference for the comparison below.
        const QColor lightAccent =
            child<QLabel>(full.get(), "updateText")->palette().color(QPalette::WindowText);
        full->setPalette(dark);
        // The accent follows the palette.
        QVERIFY(child<QLabel>(full.get(), "updateText")->palette().color(QPalette::WindowText) !=
                lightAccent);
        QVERIFY(saveScreenshot(full.get(), "menu-bar-panel-dark"));
    }
};

// Creates the QApplication that widgets need. The include below pulls in moc's output, which a
// Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(TestMenuBar)
#include "test_menu_bar.moc"
