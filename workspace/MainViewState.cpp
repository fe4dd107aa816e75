/*
 * Restores the two stored choices, then stores each assignment before comparing it with the
 * current value.
 */
#include "workspace/MainViewState.h"

namespace {
const QString pageKey = QStringLiteral("ui.page");
const QString panelKey = QStringLiteral("ui.panel");
} // namespace

MainViewState::MainViewState(QObject *parent) : QObject(parent)
{
    // Read in the body because m_defaults is declared after both members and is not yet built
    // while they are initialised.
    m_page = pageFromRaw(m_defaults.stringValue(pageKey)).value_or(defaultPage);
    m_panel = sidePanelFromRaw(m_defaults.stringValue(panelKey)).value_or(defaultPanel);
}

void MainViewState::setPage(Page page)
{
    m_defaults.setString(pageKey, rawValue(page));
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged(page);
}

void MainViewState::setPanel(SidePanel panel)
{
    m_defaults.setString(panelKey, rawValue(panel));
    if (panel == m_panel)
        return;
    m_panel = panel;
    emit panelChanged(panel);
}
