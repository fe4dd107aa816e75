#include "workspace/MainViewState.h"

#include "platform/UserDefaults.h"

namespace {
const QString pageKey = QStringLiteral("ui.page");
const QString panelKey = QStringLiteral("ui.panel");
} // namespace

MainViewState::MainViewState(QObject *parent) : QObject(parent)
{
    const UserDefaults defaults;
    m_page = pageFromRaw(defaults.stringValue(pageKey)).value_or(defaultPage);
    m_panel = sidePanelFromRaw(defaults.stringValue(panelKey)).value_or(defaultPanel);
}

void MainViewState::setPage(Page page)
{
    UserDefaults().setString(pageKey, rawValue(page));
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged(page);
}

void MainViewState::setPanel(SidePanel panel)
{
    UserDefaults().setString(panelKey, rawValue(panel));
    if (panel == m_panel)
        return;
    m_panel = panel;
    emit panelChanged(panel);
}
