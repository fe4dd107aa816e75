#pragma once

#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"
#include "workspace/ViewEnvironment.h"

#include <QObject>
#include <QPointer>
#include <memory>

class FolderBrowser;
class MenuBarExtra;
class SystemDesktopActions;
class ViewCommands;
class MainViewState;
class QMenuBar;
class SaveHistory;
class ServiceConfiguration;
class UpdateManager;

// The application: owns the shared models for the life of the process, builds the main window,
// the preview window and the menus, and follows the delegate's activation rules.
class LeafTarnApp : public QObject {
    Q_OBJECT
public:
    // Without drivers the model gets the real hub: SANE first, then the system scanner service.
    explicit LeafTarnApp(ScanModel::DriverFactory drivers = {}, QObject *parent = nullptr);
    // Windows first, then the models; the scanner worker is joined before this returns.
    ~LeafTarnApp() override;

    // Builds the scenes: the main window when "ui.openWindowAtLaunch" is on.
    void launch();

    ScanModel *model();
    FolderBrowser *browser();
    SaveHistory *history();
    MainViewState *viewState();
    SystemDesktopActions *desktop();
    const ServiceConfiguration &serviceConfiguration();
    // The one update manager; made at its first use, which starts its check loop.
    UpdateManager *updateManager();
    AppDelegate *delegate() { return &m_delegate; }
    UserDefaults *defaults() { return &m_defaults; }
    MainWindow *mainWindow() const { return m_main; }
    MenuBarExtra *menuBarExtra() const { return m_menuBar.get(); }

    // Brings the main window up and the program to the front.
    void openMainWindow();
    // Ends the program without a question; unsaved documents are lost.
    void quit();
    // A later launch of the program arrived.
    void reopen();
    // The page preview "preview", made on first use.
    void openPreviewWindow();

private:
    MainWindow *ensureMainWindow();
    // The shared objects of every view but the folder browser, which only the main window's
    // root needs.
    ViewEnvironment sharedEnvironment();
    QWidget *makeRoot(QWidget *parent);
    void fillMenus(QMenuBar *bar);

    ScanModel::DriverFactory m_drivers;
    UserDefaults m_defaults;
    AppDelegate m_delegate;
    std::unique_ptr<ServiceConfiguration> m_configuration;
    std::unique_ptr<UpdateManager> m_updates;
    std::unique_ptr<SaveHistory> m_history;
    std::unique_ptr<ScanModel> m_model;
    std::unique_ptr<FolderBrowser> m_browser;
    std::unique_ptr<MainViewState> m_viewState;
    std::unique_ptr<SystemDesktopActions> m_desktop;
    std::unique_ptr<MenuBarExtra> m_menuBar;
    QPointer<MainWindow> m_main;
    QPointer<QWidget> m_preview;
};
