/*
 * Turns the scan model's signals into a tray symbol and a call that brings up the main window.
 * Both signals lead to the same symbol update, which stops early when the name is unchanged; only
 * a state change can also call the window callback. The name is tracked without a tray too, so the
 * tray pointer is checked before use.
 */
#include "shell/MenuBarLabel.h"

#include "engine/ScanModel.h"
#include "platform/SymbolIcons.h"
#include "shell/MenuBarStatus.h"

#include <utility>

MenuBarLabel::MenuBarLabel(ScanModel *model, std::function<void()> openMainWindow, bool withTray,
                           QObject *parent)
    : QObject(parent), m_model(model), m_openMainWindow(std::move(openMainWindow))
{
    if (withTray) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Left and right click count alike; double and middle clicks are ignored.
                    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                        emit clicked();
                });
    }
    // Only changes count, not the state found at the start.
    connect(model, &ScanModel::stateChanged, this, &MenuBarLabel::stateChanged);
    connect(model, &ScanModel::documentsChanged, this, &MenuBarLabel::updateSymbol);
    // Gives the tray its icon before it is shown: m_symbolName starts empty, so the first name
    // counts as a change.
    updateSymbol();
    if (m_tray)
        m_tray->show();
}

void MenuBarLabel::stateChanged()
{
    updateSymbol();
    if (MenuBarStatus::opensMainWindow(m_model->state()) && m_openMainWindow)
        m_openMainWindow();
}

void MenuBarLabel::updateSymbol()
{
    const QString name = MenuBarStatus::symbolName(m_model->state(), m_model->documents().size());
    if (name == m_symbolName)
        return;
    // Stored before the signal, so that a slot calling symbolName() reads the new name.
    m_symbolName = name;
    if (m_tray)
        m_tray->setIcon(symbolIcon(name));
    emit symbolNameChanged();
}
