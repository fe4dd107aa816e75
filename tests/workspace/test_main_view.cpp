/*
 * Tests the main view as a whole: its toolbar with brand, update badge, scanner menu and panel
 * switch, the page, and the side panel that may stand beside it. Many tests build a Window from a
 * stored page and panel, then act through clicks, shortcuts, menu commands or the state object.
 * Afterwards the state, the stored values, the titles and the widgets have to agree. A label takes
 * the place of the setup assistant, and its maker records the arguments it was given. Tests that
 * send key sequences first call show(), because shortcuts need an active window.
 */
#include "kit/views/TarnWordmark.h"
#include "kit/views/UpdateBadge.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UpdateFixture.h"
#include "tests/workspace/FrameFixture.h"
#include "workspace/MainView.h"
#include "workspace/PageHeader.h"
#include "workspace/PanelSwitch.h"
#include "workspace/ScannerMenu.h"
#include "workspace/SegmentBar.h"
#include "workspace/SegmentButton.h"
#include "workspace/TitleBarBrand.h"
#include "workspace/ViewCommands.h"
#include "workspace/ViewHelpers.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace {

// A maker for the setup assistant that builds a labelled stand-in and notes what it was asked
// for.
struct RecordingFactories {
    // Empty until the maker has run, which lets a test tell "not called" from "called with false".
    std::optional<bool> setupOnboarding;
    // Kept so that a test can call the close action itself, as the assistant would.
    ViewFactories::Close setupClose;

    // The maker captures this, so the object must stay at its address for as long as a view may
    // call the returned factories.
    ViewFactories factories()
    {
        ViewFactories f;
        f.setupAssistant = [this](bool onboarding, ViewFactories::Close close, QWidget *parent) {
            setupOnboarding = onboarding;
            setupClose = std::move(close);
            // The parent owns the label. Its object name is what the tests expect viewName() to
            // report for the setup page.
            auto *view = new QLabel("setupAssistant", parent);
            view->setObjectName("setupAssistant");
            return view;
        };
        return f;
    }
};

// Expects raw to name a known panel, because an unknown name leaves no value to take. The callers
// pass "storage", "history" or "none".
SidePanel panelOf(const QString &raw)
{
    return sidePanelFromRaw(raw).value();
}

} // namespace

class TestMainView : public QObject {
    Q_OBJECT

    // A main window as the application builds it: the view commands in its View menu and the
    // main view as its content.
    struct Window {
        // Member order matters here. Destruction runs backwards, so the QMainWindow, together with
        // the view and commands it owns, goes before the makers and the frame they refer to.
        FrameFixture frame;
        // Borrowed from the frame. It is initialised from frame.state, so it has to be declared
        // after the frame.
        MainViewState *state;
        RecordingFactories makers;
        QMainWindow window;
        // Not owned through this pointer: the window deletes its central widget, and the commands
        // are its child.
        MainView *view = nullptr;
        ViewCommands *commands = nullptr;

        // Takes the page and panel as the raw strings found in the settings, so a test can also
        // start from misspelt or empty values.
        Window(const QString &page, const QString &panel)
            : frame(page, panel), state(frame.state.get())
        {
            commands = new ViewCommands(state, &window);
            commands->addTo(window.menuBar()->addMenu("Darstellung"));
            view = new MainView(frame.environment(), makers.factories());
            window.setCentralWidget(view);
            window.resize(960, 560);
        }

        // Waits until the window is active, because key sequences trigger shortcuts just in an
        // active window. Returns false if that does not happen in time, so callers wrap it in
        // QVERIFY.
        bool show()
        {
            window.show();
            window.activateWindow();
            return QTest::qWaitForWindowActive(&window);
        }

        // Searches the whole object tree below the window and gives null if no action has that
        // object name. Callers use the result unchecked, so the names must match exactly.
        QAction *command(const QString &name) const { return window.findChild<QAction *>(name); }
        SegmentButton *segment(const QString &name) const
        {
            return view->panelSwitch()->findChild<SegmentButton *>(name);
        }
        // Reads through a new UserDefaults, so the check covers what was really stored and not
        // just what the state holds in memory.
        QString storedPanel() const { return UserDefaults().stringValue("ui.panel"); }
    };

private slots:
    // Choosing the panel that is shown hides it and stores "none"; choosing another one switches
    // to it directly. From "history", for example, Ctrl+Alt+B stores "storage" while Ctrl+Alt+H
    // stores "none". Clicks and shortcuts must give the same result for each starting panel.
    void panelSwitchAndShortcuts_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        const struct {
            const char *panel, *input, *stored;
        } rows[] = {
            {"storage", "click storage", "none"},    {"storage", "click history", "history"},
            {"storage", "Ctrl+Alt+B", "none"},       {"storage", "Ctrl+Alt+H", "history"},
            {"history", "click storage", "storage"}, {"history", "click history", "none"},
            {"history", "Ctrl+Alt+B", "storage"},    {"history", "Ctrl+Alt+H", "none"},
            {"none", "click storage", "storage"},    {"none", "click history", "history"},
            {"none", "Ctrl+Alt+B", "storage"},       {"none", "Ctrl+Alt+H", "history"},
        };
        // The row name is built from its inputs, as in "storage, click history", so a failure
        // tells which combination broke.
        for (const auto &row : rows)
            QTest::addRow("%s, %s", row.panel, row.input) << row.panel << row.input << row.stored;
    }

    void panelSwitchAndShortcuts()
    {
        QFETCH(QString, panel);
        QFETCH(QString, input);
        QFETCH(QString, stored);
        // Starts on the documents page because the setup page hides the switch that the click rows
        // need.
        Window w("documents", panel);
        QVERIFY(w.show());
        QAction *storage = w.command("toggleStorage");
        QAction *history = w.command("toggleHistory");
        // The command text names what triggering it would do, so the panel that is shown reads
        // "ausblenden" and the other reads "einblenden".
        QCOMPARE(storage->text(), panel == "storage" ? "Ablage ausblenden" : "Ablage einblenden");
        QCOMPARE(history->text(),
                 panel == "history" ? "Historie ausblenden" : "Historie einblenden");

        // Inputs that are not one of the two clicks are taken as key sequences and sent to the
        // window.
        if (input == "click storage")
            QTest::mouseClick(w.segment("storageSegment"), Qt::LeftButton);
        else if (input == "click history")
            QTest::mouseClick(w.segment("historySegment"), Qt::LeftButton);
        else
            QTest::keySequence(&w.window, QKeySequence(input));

        QCOMPARE(w.storedPanel(), stored);
        QCOMPARE(w.state->panel(), panelOf(stored));
        QCOMPARE(storage->text(), stored == "storage" ? "Ablage ausblenden" : "Ablage einblenden");
        QCOMPARE(history->text(),
                 stored == "history" ? "Historie ausblenden" : "Historie einblenden");
        // The switch draws the shown panel's segment, or none, selected.
        QCOMPARE(w.segment("storageSegment")->isSelected(), stored == "storage");
        QCOMPARE(w.segment("historySegment")->isSelected(), stored == "history");
        // And the view shows that panel beside the page, or none.
        QWidget *shown = w.view->sidePanelContent();
        // With no panel there must be neither content nor a visible area, so no empty strip is
        // left beside the page.
        if (stored == "none") {
            QVERIFY(!shown);
            QVERIFY(!w.view->findChild<QWidget *>("panelArea")->isVisible());
        } else {
            QVERIFY(shown);
            // The view name follows from the stored value: "history" gives "historyPanel".
            QCOMPARE(viewName(shown), stored + "Panel");
            QVERIFY(shown->isVisible());
        }
    }

    // Checks the View menu item by item, in order. The expected texts depend on the starting
    // panel: with storage shown, its command offers to hide it and the history command offers to
    // show it.
    void commandItems()
    {
        Window w("documents", "storage");
        const QList<QAction *> &items = w.commands->items();
        QCOMPARE(items.size(), 7);
        const QStringList titles{"Dokumente", "Einstellungen",     "Einrichtungsassistent …",
                                 "",          "Ablage ausblenden", "Historie einblenden",
                                 ""};
        const QList<QKeySequence> keys{
            QKeySequence("Ctrl+1"),     QKeySequence("Ctrl+2"),     {}, {},
            QKeySequence("Ctrl+Alt+B"), QKeySequence("Ctrl+Alt+H"), {}};
        // Indexes 3 and 6 are separators. Their text and shortcut are empty, so they can go
        // through the same comparisons as the real commands.
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(items[i]->isSeparator(), i == 3 || i == 6);
            QCOMPARE(items[i]->text(), titles[i]);
            QCOMPARE(items[i]->shortcut(), keys[i]);
            // The panel commands show their state by changing their text, so none of the items
            // carries a tick.
            QVERIFY(!items[i]->isCheckable());
            QVERIFY(items[i]->isEnabled());
        }
        // The switch names the same shortcuts in its help texts.
        QCOMPARE(w.segment("storageSegment")->toolTip(),
                 QString("Ablage ein- und ausblenden (Strg+Alt+B)"));
        QCOMPARE(w.segment("historySegment")->toolTip(),
                 QString("Zuletzt gespeicherte Dokumente ein- und ausblenden (Strg+Alt+H)"));
    }

    // An input is either a key sequence or the object name of a command. Unlike the panel
    // commands, a page command does not toggle: Ctrl+2 on the settings page stays there.
    void pageCommands_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("documents, Ctrl+2") << "documents"
                                           << "Ctrl+2"
                                           << "settings"
                                           << "Einstellungen";
        QTest::newRow("settings, Ctrl+2") << "settings"
                                          << "Ctrl+2"
                                          << "settings"
                                          << "Einstellungen";
        QTest::newRow("settings, Ctrl+1") << "settings"
                                          << "Ctrl+1"
                                          << "documents"
                                          << "Dokumente";
        QTest::newRow("documents, setup item") << "documents"
                                               << "showSetup"
                                               << "setup"
                                               << "Einrichtungsassistent";
        QTest::newRow("setup, Ctrl+1") << "setup"
                                       << "Ctrl+1"
                                       << "documents"
                                       << "Dokumente";
    }

    void pageCommands()
    {
        QFETCH(QString, from);
        QFETCH(QString, input);
        QFETCH(QString, page);
        QFETCH(QString, title);
        Window w(from, "storage");
        QVERIFY(w.show());
        // The setup command has no shortcut, so it is looked up by name and triggered directly.
        if (input.startsWith("Ctrl"))
            QTest::keySequence(&w.window, QKeySequence(input));
        else
            w.command(input)->trigger();
        QCOMPARE(UserDefaults().stringValue("ui.page"), page);
        // A page's view is named after its stored value, so "settings" gives "settingsPage". Setup
        // is the exception, as its view comes from the maker in RecordingFactories.
        QCOMPARE(viewName(w.view->pageContent()),
                 page == "setup" ? QString("setupAssistant") : page + "Page");
        QCOMPARE(w.window.windowTitle(), title);
        QCOMPARE(w.view->title(), title);
    }

    // Maps what the settings hold at the start to what the view must show. Page and panel are
    // resolved separately, with documents and storage as the fallbacks.
    void pagesAndPanelsAsStored_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("side"); // empty: no side panel
        QTest::addColumn<QString>("title");
        QTest::newRow("documents, storage") << "documents"
                                            << "storage"
                                            << "documentsPage"
                                            << "storagePanel"
                                            << "Dokumente";
        QTest::newRow("settings, history") << "settings"
                                           << "history"
                                           << "settingsPage"
                                           << "historyPanel"
                                           << "Einstellungen";
        QTest::newRow("documents, none") << "documents"
                                         << "none"
                                         << "documentsPage"
                                         << ""
                                         << "Dokumente";
        // The setup page shows no side panel, even though history is stored.
        QTest::newRow("setup, history") << "setup"
                                        << "history"
                                        << "setupAssistant"
                                        << ""
                                        << "Einrichtungsassistent";
        // Names have to match exactly: the capital letter in "Settings" is enough to make it
        // unknown, just like the misspelt panel name.
        QTest::newRow("bad page, bad panel") << "Settings"
                                             << "histroy"
                                             << "documentsPage"
                                             << "storagePanel"
                                             << "Dokumente";
        QTest::newRow("empty page, empty panel") << ""
                                                 << ""
                                                 << "documentsPage"
                                                 << "storagePanel"
                                                 << "Dokumente";
    }

    void pagesAndPanelsAsStored()
    {
        QFETCH(QString, page);
        QFETCH(QString, panel);
        QFETCH(QString, content);
        QFETCH(QString, side);
        QFETCH(QString, title);
        Window w(page, panel);
        QVERIFY(w.show());
        QCOMPARE(viewName(w.view->pageContent()), content);
        QCOMPARE(w.window.windowTitle(), title);
        QWidget *pageArea = w.view->findChild<QWidget *>("pageArea");
        QWidget *panelArea = w.view->findChild<QWidget *>("panelArea");
        if (side.isEmpty()) {
            QVERIFY(!w.view->sidePanelContent());
            QVERIFY(!panelArea->isVisible());
            // Without a side panel the divider takes no room either, so the page fills the full
            // width.
            QCOMPARE(pageArea->width(), w.view->width());
        } else {
            QCOMPARE(viewName(w.view->sidePanelContent()), side);
            // At the window's least width the page keeps 520 points, the panel 340, and the
            // divider one between them.
            QCOMPARE(panelArea->width(), 340);
            QVERIFY(pageArea->width() >= 520);
            // In a view 960 points wide this leaves 960 - 1 - 340 = 619 for the page, well above
            // its minimum of 520.
            QCOMPARE(pageArea->width() + 1 + panelArea->width(), w.view->width());
        }
        // No panel switch on the setup page; the scanner menu is always there.
        QCOMPARE(w.view->panelSwitch()->isVisible(), content != "setupAssistant");
        QVERIFY(w.view->scannerMenu()->isVisible());
        // Reading the stored values writes nothing back.
        QCOMPARE(UserDefaults().stringValue("ui.page"), page);
        QCOMPARE(UserDefaults().stringValue("ui.panel"), panel);
    }

    void setupPageHidesThePanelAndKeepsIt()
    {
        Window w("documents", "history");
        QVERIFY(w.show());
        w.state->setPage(Page::setup);
        // Comparing with an optional proves two things at once: the maker ran, and it was told
        // that this is not onboarding.
        QCOMPARE(w.makers.setupOnboarding, std::optional(false));
        // Its close action does nothing: the assistant switches the page itself.
        QVERIFY(w.makers.setupClose);
        w.makers.setupClose();
        QCOMPARE(w.state->page(), Page::setup);
        QVERIFY(!w.view->sidePanelContent());
        QVERIFY(!w.view->panelSwitch()->isVisible());
        // The panel is hidden by the page alone. The state still holds history, which is how it
        // can come back below.
        QCOMPARE(w.state->panel(), SidePanel::history);

        w.state->setPage(Page::documents);
        QWidget *history = w.view->sidePanelContent();
        QCOMPARE(viewName(history), QString("historyPanel"));
        QVERIFY(w.view->panelSwitch()->isVisible());
        // Between pages that both show it, the panel is not built again.
        w.state->setPage(Page::settings);
        QCOMPARE(viewName(w.view->pageContent()), QString("settingsPage"));
        // Compares the pointers, not the names, so a panel rebuilt with the same name would fail
        // here.
        QCOMPARE(w.view->sidePanelContent(), history);
    }

    void pageMayAskForItsOwnSwitch()
    {
        // The setup page's own button switches the page while it is handling a click.
        Window w("setup", "storage");
        QVERIFY(w.show());
        // A QPointer turns null once its widget is deleted, which makes the moment of deletion
        // visible to the test.
        QPointer<QWidget> setup = w.view->pageContent();
        w.state->setPage(Page::documents);
        // The old page must outlive the call that replaces it. If it were deleted at once, a click
        // handler inside it would return into a destroyed object. It is hidden right away and goes
        // when the event loop runs.
        QVERIFY(setup);
        QVERIFY(!setup->isVisible());
        QTRY_VERIFY(!setup);
    }

    void toolbarOrder()
    {
        Window w("documents", "storage");
        QVERIFY(w.show());
        QToolBar *bar = w.view->toolBar();
        QVERIFY(!bar->isMovable());
        auto *brand = bar->findChild<TitleBarBrand *>();
        QVERIFY(brand);
        auto *menu = w.view->scannerMenu();
        auto *switcher = w.view->panelSwitch();
        // Brand at the leading edge, scanner menu then switch at the trailing edge.
        const auto x = [&](QWidget *widget) { return widget->mapTo(bar, QPoint()).x(); };
        // Positions are mapped into the toolbar first, since x() is relative to the direct parent
        // and the widgets may sit in nested containers.
        QVERIFY(x(brand) < 20);
        // Asks for a gap of at least 10 points between the menu and the switch.
        QVERIFY(x(menu) + menu->width() + 10 <= x(switcher));
        QVERIFY(x(switcher) + switcher->width() >= bar->width() - 20);
        // Without an update manager the badge stays hidden and takes no room.
        auto *badge = bar->findChild<UpdateBadge *>();
        QVERIFY(badge && !badge->isVisible());
    }

    void updateBadgeComesFirst()
    {
        // Declared before the view so that it is destroyed after it, because the environment
        // carries a pointer to its manager.
        UpdateFixture updates;
        FrameFixture frame;
        ViewEnvironment environment = frame.environment();
        environment.updates = &updates.manager();
        MainView view(environment, {});
        view.resize(960, 560);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *row = view.toolBar()->findChild<QWidget *>("primaryActions")->layout();
        // A hidden widget keeps its item in the layout, so the badge counts here before it is
        // shown.
        QCOMPARE(row->count(), 3);
        auto *badge = qobject_cast<UpdateBadge *>(row->itemAt(0)->widget());
        QVERIFY(badge);
        QCOMPARE(row->itemAt(1)->widget(), view.scannerMenu());
        QCOMPARE(row->itemAt(2)->widget(), view.panelSwitch());
        // Absent while no newer release is known; there once the check has found one.
        QVERIFY(!badge->isVisible());
        // Offering a release is not enough for the badge to appear; the check has to run and find
        // it.
        updates.offer(updates.manifestFor(updates.package()));
        QVERIFY(updates.checkNow());
        QVERIFY(badge->isVisible());
        // The toolbar makes room for it; the scanner menu keeps its whole label.
        QTRY_COMPARE(badge->size(), badge->sizeHint());
        QCOMPARE(view.scannerMenu()->size(), view.scannerMenu()->sizeHint());
        // Both edges are mapped into the view, so they can be compared: the badge must end before
        // the scanner menu begins.
        QVERIFY(badge->mapTo(&view, QPoint()).x() + badge->width() <=
                view.scannerMenu()->mapTo(&view, QPoint()).x());
        QVERIFY(saveScreenshot(&view, "main-view-update"));
    }

    void brand()
    {
        TitleBarBrand brand;
        QCOMPARE(brand.toolTip(),
                 "LeafTarn v" + appVersion() + " by Velmorant GmbH – TARN: Tidy and ready now");
        // The test runs outside a bundle: the version reads "?".
        QVERIFY(brand.toolTip().startsWith("LeafTarn v? by "));
        // A fixed width keeps the toolbar from stretching or squeezing the brand.
        QCOMPARE(brand.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        // No layout manages the brand when it stands alone, so it is given its preferred size by
        // hand. The positions below are measured against that size.
        brand.resize(brand.sizeHint());
        brand.show();
        QVERIFY(QTest::qWaitForWindowExposed(&brand));
        QCOMPARE(brand.wordmark()->size(), brand.wordmark()->sizeHint());
        // The wordmark starts right after the symbol and the spacing that follows it.
        QCOMPARE(brand.wordmark()->x(), TitleBarBrand::symbolSide + TitleBarBrand::spacing);
        // Lifted 2 points from the middle.
        const int middle = (brand.height() - brand.wordmark()->height()) / 2;
        // With a brand 30 points high and a wordmark of 20, for example, the middle is (30 - 20) /
        // 2 = 5 and the wordmark sits at 3.
        QCOMPARE(brand.wordmark()->y(), middle - 2);
    }

    // Checks labels, height and spacing of the two segments, then how far the clickable area
    // reaches.
    void segmentLooks()
    {
        Window w("documents", "storage");
        QVERIFY(w.show());
        SegmentButton *storage = w.segment("storageSegment");
        SegmentButton *history = w.segment("historySegment");
        QCOMPARE(storage->label(), Label({"Ablage", "folder"}));
        QCOMPARE(history->label(), Label({"Historie", "clock"}));
        QCOMPARE(storage->height(), SegmentButton::segmentHeight);
        // Segments sit 3 points inside the plate, 2 points apart.
        QCOMPARE(storage->pos(), QPoint(3, 3));
        // If the storage segment were 80 points wide, for example, the history segment would start
        // at 3 + 80 + 2 = 85.
        QCOMPARE(history->x(), storage->x() + storage->width() + 2);
        // A click anywhere in the padded frame counts, up to its corner.
        QTest::mouseClick(history, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(w.state->panel(), SidePanel::history);
    }

    // Saves one picture for each of three states of the same window: documents with storage,
    // documents with history, and settings with history.
    void screenshot()
    {
        FrameFixture frame("documents", "storage");
        frame.scanner.selectDevice(ModelFixture::saneDevice("fake:0", "DS-410"));
        MainViewState &state = *frame.state;
        // Two documents of the sample pages that come with the program.
        const auto sample = [](const QString &name) {
            // LEAFTARN_SOURCE_DIR has to be a string literal, because it is joined to the path at
            // compile time. QImage does not report a file it cannot load; it just stays null.
            return ScannedPage(QImage(QString(LEAFTARN_SOURCE_DIR "/resources/samples/") + name),
                               200);
        };
        frame.model().insertDocument({sample("1_brief-1.png"), sample("1_brief-2.png")}, 0,
                                     QDateTime::currentDateTime());
        frame.model().insertDocument({sample("3_rechnung-1.jpg")}, 1, QDateTime::currentDateTime());
        // Catches a sample image that did not load, which would otherwise show up just as a blank
        // page in the picture.
        QVERIFY(!frame.model().allPages().first().image.isNull());
        ViewFactories factories;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Here the view sits inside a plain widget instead of a QMainWindow. The title check below
        // shows that it still sets the title of the window around it.
        auto *view = new MainView(frame.environment(), factories, &window);
        column->addWidget(view);
        window.resize(960, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Dokumente"));
        QVERIFY(qobject_cast<DocumentsPage *>(view->pageContent()));
        // Thumbnails are drawn off the main thread; give them a moment.
        QTest::qWait(500);
        QVERIFY(saveScreenshot(&window, "main-view"));
        // The state alone drives the change; the picture follows at once, so the view has to react
        // to it synchronously.
        state.setPanel(SidePanel::history);
        QVERIFY(saveScreenshot(&window, "main-view-history"));
        state.setPage(Page::settings);
        QVERIFY(saveScreenshot(&window, "main-view-settings"));
    }
};

QTEST_MAIN(TestMainView)
#include "test_main_view.moc"
