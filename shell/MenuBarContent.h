#pragma once

#include "shell/MenuBarStatus.h"
#include "workspace/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class ElidedLabel;
class QAction;
class QCheckBox;
class QLabel;
class QToolButton;
class SaveHistoryList;
class StartupSettings;

// The tray item's panel: brand header, a waiting update, the scanner with its paper sensor and
// the unsaved documents, the last saved files, the quick actions and the start-up settings with
// the quit menu. It keeps nothing of its own but its login checkbox; everything else follows
// the models as they change.
class MenuBarContent : public QWidget {
    Q_OBJECT

public:
    // What the panel asks of the application.
    struct Actions {
        std::function<void()> openMainWindow;
        // Closes the panel.
        std::function<void()> dismiss;
        // Ends the program at once.
        std::function<void()> quit;
    };

    static constexpr int panelWidth = 400;

    // Uses the environment's model, history, desktop and updates (no update is offered
    // without them); they and startup must outlive the panel. startAtLogin is the login
    // checkbox's first value.
    MenuBarContent(const ViewEnvironment &environment, StartupSettings *startup, Actions actions,
                   bool startAtLogin, QWidget *parent = nullptr);

    // The actions, as the buttons run them.
    void installUpdate();
    void clearHistory();
    void openMain();
    void scanNewDocument();
    void setStartAtLogin(bool on);

    MenuBarStatus::Dot dot() const { return m_dot; }
    SaveHistoryList *historyList() const { return m_historyList; }
    QAction *quitItem() const { return m_quitItem; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeUpdateRow();
    QWidget *makeStatusSection();
    QWidget *makeHistorySection();
    QWidget *makeControls(bool startAtLogin);
    QWidget *makeSettingsSection(bool startAtLogin);

    void refreshUpdate();
    void refreshStatus();
    void refreshHistory();
    void refreshQuit();
    void applyColours();

    ViewEnvironment m_env;
    StartupSettings *const m_startup;
    Actions m_actions;
    MenuBarStatus::Dot m_dot = MenuBarStatus::Dot::red;

    QLabel *m_headerSymbol = nullptr;
    QWidget *m_updateRow = nullptr;
    QWidget *m_updateDivider = nullptr;
    QLabel *m_updateSymbol = nullptr;
    QLabel *m_updateText = nullptr;
    QLabel *m_dotView = nullptr;
    ElidedLabel *m_scannerTitle = nullptr;
    QWidget *m_paperLine = nullptr;
    QLabel *m_paperSymbol = nullptr;
    QLabel *m_paperText = nullptr;
    QWidget *m_documentsLine = nullptr;
    QLabel *m_documentsSymbol = nullptr;
    QLabel *m_documentsText = nullptr;
    QToolButton *m_clear = nullptr;
    SaveHistoryList *m_historyList = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_scan = nullptr;
    QToolButton *m_rescan = nullptr;
    QCheckBox *m_startAtLogin = nullptr;
    QCheckBox *m_openWindowAtLaunch = nullptr;
    QToolButton *m_quitMenu = nullptr;
    QAction *m_quitItem = nullptr;
};
