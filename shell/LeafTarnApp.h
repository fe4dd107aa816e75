#pragma once

#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/MainWindow.h"

#include <QObject>
#include <QPointer>
#include <memory>

class FolderBrowser;
class MainViewState;
class QMenuBar;
class SaveHistory;
class ScanModel;
class ServiceConfiguration;
class UpdateManager;

// The application: owns the shared models for the life of the process, builds the main window,
// the preview window and the menus, and follows the delegate's activation rules.
class LeafTarnApp : public QObject {
    Q_OBJECT
public:
    explicit LeafTarnApp(QObject *parent = nullptr);
    // Windows first, then the models; the scanner worker is joined before this returns.
    ~LeafTarnApp() override;

    // Builds the scenes: the main window when "ui.openWindowAtLaunch" is on.
    void launch();

    ScanModel *model();
    FolderBrowser *browser();
    SaveHistory *history();
    MainViewState *viewState();
    const ServiceConfiguration &serviceConfiguration();
    // The one update manager; made at its first use, which starts its check loop.
    UpdateManager *updateManager();
    AppDelegate *delegate() { return &m_delegate; }
    UserDefaults *defaults() { return &m_defaults; }
    MainWindow *mainWindow() const { return m_main; }

    // Brings the main window up and the program to the front.
    void openMainWindow();
    // A later launch of the program arrived.
    void reopen();
    // The page preview "preview", made on first use.
    void openPreviewWindow();

private:
    MainWindow *ensureMainWindow();
    QWidget *makeRoot(QWidget *parent);
    void fillMenus(QMenuBar *bar);

    UserDefaults m_defaults;
    AppDelegate m_delegate;
    std::unique_ptr<ServiceConfiguration> m_configuration;
    std::unique_ptr<UpdateManager> m_updates;
    std::unique_ptr<SaveHistory> m_history;
    std::unique_ptr<ScanModel> m_model;
    std::unique_ptr<FolderBrowser> m_browser;
    std::unique_ptr<MainViewState> m_viewState;
    QPointer<MainWindow> m_main;
    QPointer<QWidget> m_preview;
};
