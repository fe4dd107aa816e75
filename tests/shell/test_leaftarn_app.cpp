/*
 * Drives the whole application inside the test process, with fake scanners in place of real ones.
 * Each test builds a LeafTarnApp, launches it and then works through its main window, menu actions
 * or model, as a user or a scan would. What the window shows depends on stored settings, so these
 * are reset before each test and changed, where needed, before launch(). Window changes are mostly
 * polled for, since they settle in the event loop.
 */
#include "shell/LeafTarnApp.h"
#include "shell/QtTranslation.h"
#include "shell/SetupWizard.h"
#include "tests/support/FakeScannerDriver.h"
#include "workspace/ContentView.h"
#include "workspace/MainView.h"
#include "workspace/MainViewState.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {

// Each call of the factory makes a fresh driver. A test that has to prepare devices or pages must
// pass a factory that returns its own driver instead.
ScanModel::DriverFactory fakeDrivers()
{
    return [] {
        return std::vector<std::shared_ptr<ScannerDriver>>{std::make_shared<FakeScannerDriver>()};
    };
}

// Null for a missing window as well as for a central widget of another type, so callers check the
// result once.
ContentView *rootOf(MainWindow *window)
{
    return window ? qobject_cast<ContentView *>(window->centralWidget()) : nullptr;
}

// Finds an entry by object name, so a changed text or language does not matter here. The window
// must not be null; an unknown name gives null.
QAction *action(MainWindow *window, const QString &name)
{
    return window->menuBar()->findChild<QAction *>(name);
}

} // namespace

// The application with fake scanners, offscreen: no tray, so the window is the program's face.
class TestLeafTarnApp : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. Clearing removes setup.done, so a test
    // starts in the setup wizard unless it sets the key itself; the tutorial setting has to be
    // written after the clearing.
    void init()
    {
        QSettings("LeafTarn", "LeafTarn").clear();
        UserDefaults().setBool("tutorial.stack.hidden", true);
    }

    void rootFollowsSetupDoneEachTimeTheWindowOpens()
    {
        LeafTarnApp app(fakeDrivers());
        app.launch();
        MainWindow *main = app.mainWindow();
        QVERIFY(main);
        QTRY_VERIFY(main->isVisible());
        QVERIFY(main->minimumWidth() >= 960 && main->minimumHeight() >= 560);
        ContentView *root = rootOf(main);
        QVERIFY(root);
        QVERIFY(root->onboarding());
        auto *wizard = qobject_cast<SetupWizard *>(root->rootContent());
        QVERIFY(wizard);

        // Cancelling the wizard also counts as a finished setup: the flag is stored and the same
        // root switches to the main view.
        wizard->cancel();
        QVERIFY(app.defaults()->boolValue("setup.done", false));
        QTRY_VERIFY(root->mainView());

        main->close();
        QTRY_VERIFY(!main->isVisible());
        app.openMainWindow();
        QTRY_VERIFY(main->isVisible());
        // The MainWindow object is kept, but opening it again gives it a new ContentView, which
        // reads setup.done afresh and skips the wizard.
        QVERIFY(rootOf(main) && rootOf(main) != root);
        QVERIFY(!rootOf(main)->onboarding());
        QVERIFY(rootOf(main)->mainView());
    }

    void menuEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        // An empty key sequence in a row means that the entry must have no shortcut.
        QTest::newRow("updates") << "checkForUpdatesAction"
                                 << QString::fromUtf8("Nach Updates suchen …") << QKeySequence();
        QTest::newRow("quit") << "quitAction"
                              << "LeafTarn beenden" << QKeySequence("Ctrl+Q");
        QTest::newRow("preview") << "previewAction" << QString::fromUtf8("Großansicht")
                                 << QKeySequence("Ctrl+Alt+P");
        QTest::newRow("tutorial") << "stackTutorialAction"
                                  << QString::fromUtf8("Erst alles scannen, dann trennen …")
                                  << QKeySequence();
        // Offscreen there is no tray: the panel's switches are in the LeafTarn menu.
        QTest::newRow("start at login") << "startAtLoginAction"
                                        << "Beim Login starten" << QKeySequence();
        QTest::newRow("window at start") << "openWindowAtLaunchAction"
                                         << "Fenster beim Start" << QKeySequence();
    }
    void menuEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        LeafTarnApp app(fakeDrivers());
        app.launch();
        QAction *entry = action(app.mainWindow(), name);
        QVERIFY(entry);
        QCOMPARE(entry->text(), text);
        QCOMPARE(entry->shortcut(), shortcut);
    }

    void viewCommandsSwitchTheSharedPage()
    {
        LeafTarnApp app(fakeDrivers());
        // Set before launch(), since the window chooses between wizard and main view when it
        // opens.
        app.defaults()->setBool("setup.done", true);
        app.launch();
        QAction *settings = nullptr;
        // Found by its shortcut, so this also checks that Ctrl+2 belongs to the settings page.
        for (QAction *a : app.mainWindow()->menuBar()->findChildren<QAction *>())
            if (a->shortcut() == QKeySequence("Ctrl+2"))
                settings = a;
        QVERIFY(settings);
        settings->trigger();
        QCOMPARE(app.viewState()->page(), Page::settings);
    }

    void helpOpensTheTutorialAndPreviewOpensOnce()
    {
        LeafTarnApp app(fakeDrivers());
        app.launch();
        action(app.mainWindow(), "stackTutorialAction")->trigger();
        // The menu entry opens the tutorial even though init() has marked it as hidden.
        QVERIFY(app.model()->showStackTutorial());

        action(app.mainWindow(), "previewAction")->trigger();
        // The second trigger must reuse the open preview, so exactly one visible window of that
        // name may be left.
        action(app.mainWindow(), "previewAction")->trigger();
        QWidgetList previews;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "preview" && w->isVisible())
                previews << w;
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->windowTitle().isEmpty(), false);
    }

    // Without a tray, closing the window would end the program: documents are never dropped
    // without a question, and the question can be declined.
    void closingWithDocumentsAsks_data()
    {
        QTest::addColumn<bool>("withDocuments");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no documents") << false << QString() << true;
        QTest::newRow("documents, declined") << true << "Abbrechen" << false;
        QTest::newRow("documents, confirmed") << true << "Beenden" << true;
    }
    void closingWithDocumentsAsks()
    {
        QFETCH(bool, withDocuments);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        // The variable makes the program start with the sample documents. It is set before the
        // application is built and removed after launch(), so that the next row starts without
        // documents again.
        if (withDocuments)
            qputenv("LEAFTARN_TEST_IMAGES", LEAFTARN_SOURCE_DIR "/resources/samples");
        LeafTarnApp app(fakeDrivers());
        app.defaults()->setBool("setup.done", true);
        app.launch();
        qunsetenv("LEAFTARN_TEST_IMAGES");
        MainWindow *main = app.mainWindow();
        QTRY_VERIFY(main->isVisible());
        QCOMPARE(app.model()->documents().isEmpty(), !withDocuments);

        QString asked;
        bool clicked = false;
        // The click is scheduled before close(), because a modal box can run its own event loop
        // inside that call, and the timer still fires there. Without a box the lambda returns
        // early, leaving asked empty and clicked false, as the row without documents expects.
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            asked = box->text();
            // The button is picked by its visible text, so the German labels are part of what is
            // checked.
            for (QAbstractButton *b : box->buttons())
                if (b->text() == answer) {
                    clicked = true;
                    b->click();
                }
        });
        main->close();
        QTest::qWait(200);
        // Declining must leave the window open; confirming, or having nothing to lose, closes it.
        QCOMPARE(main->isVisible(), !closes);
        QCOMPARE(asked.isEmpty(), !withDocuments);
        QCOMPARE(clicked, withDocuments);
        if (withDocuments)
            QVERIFY(asked.contains("ungesicherte Dokumente gehen verloren"));
    }

    // Whatever starts a scan run, the main window comes up for it.
    void aScanOpensTheClosedWindow()
    {
        const ScannerDevice device{ScannerBackendKind::sane, "fake:0", "Acme", "Feeder",
                                   "sheetfed scanner"};
        auto driver = std::make_shared<FakeScannerDriver>();
        driver->setDevices({device});
        QImage page(850, 1100, QImage::Format_RGB888);
        page.fill(Qt::white);
        // 3937 dots per metre are about 100 per inch, so 850 by 1100 pixels make a page of 8.5 by
        // 11 inches.
        page.setDotsPerMeterX(3937);
        page.setDotsPerMeterY(3937);
        driver->setPages({page});
        // The same driver is handed out on each call, so the model sees the device and the page
        // prepared above.
        LeafTarnApp app([driver] { return std::vector<std::shared_ptr<ScannerDriver>>{driver}; });
        app.defaults()->setBool("setup.done", true);
        app.launch();
        MainWindow *main = app.mainWindow();
        QTRY_VERIFY(main->isVisible());
        main->close();
        QTRY_VERIFY(!main->isVisible());

        app.model()->setSelectedDevice(device);
        // The scan is started only after the model has become idle again with the chosen device.
        QTRY_VERIFY(app.model()->state().isIdle());
        app.model()->startScan(false);
        QTRY_VERIFY(main->isVisible());
        // The single prepared page must end up as a single document.
        QTRY_COMPARE(app.model()->documents().size(), 1);
    }

    void qtTextsAreGerman()
    {
        QVERIFY(QtTranslation::install());
        // Built after install(), so that the standard buttons take their texts from the installed
        // translation.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), "Speichern");
    }

    void reopenBringsTheClosedWindowBack()
    {
        LeafTarnApp app(fakeDrivers());
        app.launch();
        MainWindow *main = app.mainWindow();
        QTRY_VERIFY(main->isVisible());
        main->close();
        QTRY_VERIFY(!main->isVisible());
        // The same window object has to come back; main is still the pointer taken before closing.
        app.reopen();
        QTRY_VERIFY(main->isVisible());
    }
};

QTEST_MAIN(TestLeafTarnApp)
#include "test_leaftarn_app.moc"
