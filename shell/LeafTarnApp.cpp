/*
 * Puts the program together: shared services, windows, menus and the tray item. Services are
 * created by their accessors on first use and then kept, so one accessor can call another and the
 * order of creation follows from need. launch creates the tray item, opens the main window if
 * wanted and hands over to the delegate. The main and preview windows are made on demand and work
 * on the same model and view state.
 */
#include "shell/LeafTarnApp.h"

#include "engine/ImageCaptureScanner.h"
#include "engine/ScanModel.h"
#include "engine/sane/SaneScanner.h"
#include "kit/ServiceConfiguration.h"
#include "kit/TarnApp.h"
#include "kit/UpdateManager.h"
#include "kit/views/UpdateWindow.h"
#include "platform/AppBundle.h"
#include "platform/SystemDesktopActions.h"
#include "shell/MainWindow.h"
#include "shell/MenuBarExtra.h"
#include "shell/ScannerRequestView.h"
#include "shell/SetupWizard.h"
#include "shell/StackTutorialView.h"
#include "workspace/ContentView.h"
#include "workspace/FolderBrowser.h"
#include "workspace/MainViewState.h"
#include "workspace/PagePreview.h"
#include "workspace/SaveHistory.h"
#include "workspace/ViewCommands.h"

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

LeafTarnApp::LeafTarnApp(ScanModel::DriverFactory drivers, QObject *parent)
    : QObject(parent), m_drivers(std::move(drivers))
{
}

LeafTarnApp::~LeafTarnApp()
{
    // Users go before what they use: the tray item and the windows hold pointers to the browser
    // and the model. The history, the update manager and the settings are members, so they still
    // exist while the model is destroyed here.
    m_menuBar.reset();
    delete m_preview;
    delete m_main;
    m_browser.reset();
    m_model.reset();
}

const ServiceConfiguration &LeafTarnApp::serviceConfiguration()
{
    // Kept in a member, because callers receive a reference to it.
    if (!m_configuration)
        m_configuration = std::make_unique<ServiceConfiguration>(
            TarnApp::leaf, "LEAF", ServiceConfiguration::productionServer(),
            ServiceConfiguration::productionPublicKey());
    return *m_configuration;
}

UpdateManager *LeafTarnApp::updateManager()
{
    if (!m_updates) {
        m_updates = std::make_unique<UpdateManager>(serviceConfiguration(), AppBundle::main());
        // Inside the branch, so the manager is handed to the update window once, on creation.
        UpdateWindow::serve(m_updates.get());
    }
    return m_updates.get();
}

SaveHistory *LeafTarnApp::history()
{
    if (!m_history)
        m_history = std::make_unique<SaveHistory>(&m_defaults);
    return m_history.get();
}

ScanModel *LeafTarnApp::model()
{
    // The wiring below must happen once per model; without this return, later calls would register
    // the update hook and the history again.
    if (m_model)
        return m_model.get();
    // Built on the scanner queue: SANE first, then the system scanner service, whose device
    // changes start a silent search here on the GUI thread.
    QPointer<LeafTarnApp> app(this);
    // Captures a guarded pointer instead of this, since the function and the device callback
    // inside it may run when the application object is gone.
    auto drivers = [app]() -> std::vector<std::shared_ptr<ScannerDriver>> {
        auto sane = std::make_shared<SaneScanner>();
        auto system = std::make_shared<ImageCaptureScanner>();
        if (app)
            system->setOnDevicesChanged(app.data(), [app] {
                // m_model is tested as well: it is null until the construction below has finished,
                // and again once the destructor has reset it.
                if (app && app->m_model)
                    app->m_model->refreshDevices(true);
            });
        return {sane, system};
    };
    // A factory given to the constructor replaces the built-in pair of drivers altogether.
    m_model = std::make_unique<ScanModel>(m_drivers ? m_drivers : drivers, &m_defaults);
    m_model->setBringToFront([this] { openMainWindow(); });
    // The hook answers true only when the confirming button was clicked. Stop is the default
    // button, and dismissing the box also counts as stop.
    m_model->registerUpdateHook(*updateManager(), [this](const UpdateQuestion &question) {
        QMessageBox box(QMessageBox::Warning, question.message, question.message,
                        QMessageBox::NoButton, m_main);
        box.setInformativeText(question.informativeText);
        QPushButton *stop = box.addButton(question.defaultButton, QMessageBox::RejectRole);
        QPushButton *goOn = box.addButton(question.confirmButton, QMessageBox::AcceptRole);
        box.setDefaultButton(stop);
        box.exec();
        return box.clickedButton() == goOn;
    });
    history()->attach(*m_model);
    return m_model.get();
}

FolderBrowser *LeafTarnApp::browser()
{
    if (!m_browser)
        m_browser = std::make_unique<FolderBrowser>();
    return m_browser.get();
}

SystemDesktopActions *LeafTarnApp::desktop()
{
    if (!m_desktop)
        m_desktop = std::make_unique<SystemDesktopActions>();
    return m_desktop.get();
}

MainViewState *LeafTarnApp::viewState()
{
    if (!m_viewState)
        m_viewState = std::make_unique<MainViewState>();
    return m_viewState.get();
}

// Filling this in creates whatever services do not exist yet. The browser is left out; makeRoot
// adds it for the main view, while the tray item does without.
ViewEnvironment LeafTarnApp::sharedEnvironment()
{
    ViewEnvironment environment;
    environment.model = model();
    environment.state = viewState();
    environment.desktop = desktop();
    environment.history = history();
    environment.updates = updateManager();
    environment.openPreview = [this] { openPreviewWindow(); };
    return environment;
}

QWidget *LeafTarnApp::makeRoot(QWidget *parent)
{
    // Onboarding follows "setup.done" each time the root is built, so a window opened again
    // after the assistant was finished shows the main view.
    const bool onboarding = !m_defaults.boolValue(SetupWizard::doneKey, false);
    ViewEnvironment environment = sharedEnvironment();
    environment.browser = browser();
    ViewFactories factories;
    factories.setupAssistant =
        SetupWizard::maker({model(), browser(), viewState(), &m_defaults, {}});
    // This dialog and the next are built anew on each call, with the parent passed in.
    factories.scannerRequest = [this](QWidget *p) -> QDialog * {
        return new ScannerRequestView(model(), &m_defaults, serviceConfiguration(), p);
    };
    factories.stackTutorial = [this](QWidget *p) -> QDialog * {
        return new StackTutorialView(&m_defaults, p);
    };
    return new ContentView(environment, factories, onboarding, parent);
}

MainWindow *LeafTarnApp::ensureMainWindow()
{
    if (!m_main) {
        // The window receives a function rather than a finished widget, so it can have its content
        // built again later.
        m_main = new MainWindow([this](QWidget *parent) { return makeRoot(parent); });
        fillMenus(m_main->menuBar());
        // Without a tray, closing the window ends the program: never with unsaved documents
        // unless the user says so.
        m_main->setCloseGuard([this] {
            // True lets the window close. The question below appears only if there is no tray, a
            // model exists and it still holds documents.
            if (QSystemTrayIcon::isSystemTrayAvailable() || !m_model ||
                m_model->documents().isEmpty())
                return true;
            QMessageBox box(QMessageBox::Question, "Ungespeicherte Dokumente",
                            "Beim Schließen des Fensters wird LeafTarn beendet und ungesicherte "
                            "Dokumente gehen verloren.",
                            QMessageBox::NoButton, m_main);
            QPushButton *close = box.addButton("Beenden", QMessageBox::DestructiveRole);
            // Cancelling is the default, so Enter keeps the window open. Only a click on the other
            // button makes the guard answer true.
            box.setDefaultButton(box.addButton("Abbrechen", QMessageBox::RejectRole));
            box.exec();
            return box.clickedButton() == close;
        });
    }
    return m_main;
}

void LeafTarnApp::fillMenus(QMenuBar *bar)
{
    QMenu *app = bar->addMenu("LeafTarn");
    app->setObjectName("appMenu");
    QAction *updates = app->addAction(QString::fromUtf8("Nach Updates suchen …"));
    updates->setObjectName("checkForUpdatesAction");
    connect(updates, &QAction::triggered, this, [this] { updateManager()->showWindow(); });
    app->addSeparator();
    // The tray panel's switches, where there is no tray to hold them.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && m_menuBar) {
        m_menuBar->startupSettings()->addActions(app);
        app->addSeparator();
    }
    QAction *quit = app->addAction("LeafTarn beenden");
    quit->setObjectName("quitAction");
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    connect(quit, &QAction::triggered, this, &LeafTarnApp::quit);

    // The page and panel commands work on the shared state; the menu owns them.
    QMenu *view = bar->addMenu("Ansicht");
    view->setObjectName("viewMenu");
    (new ViewCommands(viewState(), view))->addTo(view);

    QMenu *window = bar->addMenu("Fenster");
    window->setObjectName("windowMenu");
    QAction *preview = window->addAction(QString::fromUtf8("Großansicht"));
    preview->setObjectName("previewAction");
    preview->setShortcut(QKeySequence("Ctrl+Alt+P"));
    connect(preview, &QAction::triggered, this, &LeafTarnApp::openPreviewWindow);

    QMenu *help = bar->addMenu("Hilfe");
    help->setObjectName("helpMenu");
    QAction *tutorial = help->addAction(QString::fromUtf8("Erst alles scannen, dann trennen …"));
    tutorial->setObjectName("stackTutorialAction");
    // Sets a flag on the shared model; no dialog is opened at this point.
    connect(tutorial, &QAction::triggered, this, [this] { model()->setShowStackTutorial(true); });
}

void LeafTarnApp::launch()
{
    // With a tray the program goes on after its last window closes. Without one that ends it,
    // which is why the main window has a close guard.
    QApplication::setQuitOnLastWindowClosed(!QSystemTrayIcon::isSystemTrayAvailable());
    // The main window may not exist when the delegate asks for activation, as it is not always
    // opened at launch.
    connect(&m_delegate, &AppDelegate::activateRequested, this, [this] {
        if (m_main)
            m_main->activateWindow();
    });
    // The tray item is there for the whole run; its label follows the model from now on.
    m_menuBar = std::make_unique<MenuBarExtra>(
        sharedEnvironment(), &m_defaults, [this] { openMainWindow(); }, [this] { quit(); });
    // Without a tray the window is the program's only face: it opens at launch.
    const bool openWindow = m_defaults.boolValue("ui.openWindowAtLaunch", true) ||
                            !QSystemTrayIcon::isSystemTrayAvailable();
    // Presented before the delegate takes over, so its check on the next turn finds the window and
    // settles on regular. With no window opened, it settles on accessory.
    if (openWindow)
        ensureMainWindow()->present();
    // The update manager usually exists already, as the tray item's environment asked for it; the
    // call then just returns it.
    m_delegate.applicationDidFinishLaunching([this] { updateManager(); });
}

void LeafTarnApp::quit()
{
    // Ends every event loop at once, also a dialog's, and closes no window first, so nothing
    // is asked on the way out.
    QCoreApplication::exit(0);
}

void LeafTarnApp::openMainWindow()
{
    ensureMainWindow()->present();
    // Set here directly, without waiting for the window's activation event. It has no effect if
    // the policy is regular already.
    m_delegate.setActivationPolicy(AppDelegate::ActivationPolicy::regular);
}

void LeafTarnApp::reopen()
{
    bool visible = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        visible |= w->isVisible() && w->isWindow();
    // The delegate can only show a main window that exists, so one that was never created is made
    // here. If just the preview is on screen, visible is true and the delegate leaves everything
    // as it is.
    if (!visible && !m_main) {
        openMainWindow();
        return;
    }
    // With a window on screen nothing changes; else the delegate brings the main window up.
    m_delegate.applicationShouldHandleReopen(visible);
}

void LeafTarnApp::openPreviewWindow()
{
    // Built once. Closing only hides it, so a later call shows the same widget with its size and
    // position.
    if (!m_preview) {
        auto *window = new QWidget(nullptr, Qt::Window);
        // AppDelegate recognises the preview by this name and closes it together with the main
        // window.
        window->setObjectName("preview");
        window->setWindowTitle(QString::fromUtf8("Großansicht"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *preview = new PagePreview(model(), window);
        layout->addWidget(preview);
        // Its title follows the page shown.
        connect(model(), &ScanModel::previewIndexChanged, window,
                [window, preview] { window->setWindowTitle(preview->title()); });
        // window is the context of both connections, so they end when it is deleted and the
        // captured pointers are not used afterwards.
        connect(model(), &ScanModel::documentsChanged, window,
                [window, preview] { window->setWindowTitle(preview->title()); });
        // Default size from the screen: three quarters of the height wide, plus the controls.
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a screen a frame of 1440 by 900 is assumed.
        const QRect frame = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
        const qreal height = frame.height() - 40;
        // For a frame of 1440 by 900 the height is 860 and the width 860 * 0.75 + 60 = 705, below
        // the limit of 1360. A frame only 600 wide would cut it to 520.
        const qreal width = std::min(height * 0.75 + 60, qreal(frame.width() - 80));
        window->resize(int(width), int(height));
        m_preview = window;
    }
    // Runs on every call, so a preview that is hidden or behind other windows comes to the front.
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}
