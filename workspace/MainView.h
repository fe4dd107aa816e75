#pragma once

#include "workspace/Page.h"
#include "workspace/SidePanel.h"
#include "workspace/ViewEnvironment.h"
#include "workspace/ViewFactories.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class PanelSwitch;
class QHBoxLayout;
class QToolBar;
class ScannerMenu;

// The main window's content after the setup assistant: the toolbar (brand, update badge,
// scanner menu, panel switch), then the page (documents, settings or setup assistant) and,
// unless hidden or on the setup page, the side panel (storage or history) 340 points wide.
// Page and panel come from the shared state, so every writer of "ui.page" and "ui.panel" is
// seen at once. The window title names the page.
class MainView : public QWidget {
    Q_OBJECT

public:
    MainView(const ViewEnvironment &environment, ViewFactories factories,
             QWidget *parent = nullptr);

    static constexpr int minimumPageWidth = 520;
    static constexpr int sidePanelWidth = 340;

    QToolBar *toolBar() const { return m_toolBar; }
    ScannerMenu *scannerMenu() const { return m_scannerMenu; }
    PanelSwitch *panelSwitch() const { return m_panelSwitch; }
    // The page and the side panel as shown; null where nothing is shown.
    QWidget *pageContent() const { return m_page; }
    QWidget *sidePanelContent() const { return m_sidePanel; }
    // The panel beside the page: none on the setup page, whatever is stored.
    SidePanel shownPanel() const;
    // The title of the window: the page's name.
    QString title() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolBar *buildToolBar();
    void showPage();
    void showPanel();
    void applyTitle();

    ViewEnvironment m_environment;
    MainViewState *m_state;
    ViewFactories m_factories;
    QToolBar *m_toolBar = nullptr;
    ScannerMenu *m_scannerMenu = nullptr;
    PanelSwitch *m_panelSwitch = nullptr;
    QWidget *m_pageArea = nullptr;
    QWidget *m_panelDivider = nullptr;
    QWidget *m_panelArea = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_sidePanel;
    std::optional<SidePanel> m_builtPanel;
};
