#pragma once

#include "platform/UserDefaults.h"
#include "workspace/Page.h"
#include "workspace/SidePanel.h"

#include <QObject>

// The page and the side panel of the main window, kept under "ui.page" and "ui.panel". One
// instance is shared by every view that shows or switches them, so a change from any of them
// is seen by all at once. A stored value that names no case reads as the default.
class MainViewState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Page page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(SidePanel panel READ panel WRITE setPanel NOTIFY panelChanged)

public:
    static constexpr Page defaultPage = Page::documents;
    static constexpr SidePanel defaultPanel = SidePanel::storage;

    // Reads both values from the user defaults.
    explicit MainViewState(QObject *parent = nullptr);

    Page page() const { return m_page; }
    SidePanel panel() const { return m_panel; }
    // Each assignment is stored, also of an unchanged value; the signal tells of a change.
    void setPage(Page page);
    void setPanel(SidePanel panel);

signals:
    void pageChanged(Page page);
    void panelChanged(SidePanel panel);

private:
    Page m_page;
    SidePanel m_panel;
    UserDefaults m_defaults;
};
