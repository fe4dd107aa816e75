/*
 * Gives one access to two settings kept in different places: starting at login is whatever the
 * login item reports, opening the window is a flag in the user defaults. Neither is cached, so a
 * change made elsewhere shows at the next read, and the menu actions are filled through the same
 * getters.
 */
#include "shell/StartupSettings.h"

#include "platform/UserDefaults.h"
#include "shell/LoginSwitch.h"

#include <QAction>
#include <QMenu>

#include <utility>

StartupSettings::StartupSettings(ScanModel *model, UserDefaults *defaults, LoginItem item)
    : m_model(model), m_defaults(defaults), m_item(std::move(item))
{
}

bool StartupSettings::startAtLogin() const
{
    return m_item.isEnabled();
}

bool StartupSettings::setStartAtLogin(bool on)
{
    return LoginSwitch::setStartAtLogin(on, m_item, *m_model);
}

bool StartupSettings::openWindowAtLaunch() const
{
    // With nothing stored the fallback applies and the window opens.
    return m_defaults->boolValue(openWindowKey, true);
}

void StartupSettings::setOpenWindowAtLaunch(bool on)
{
    m_defaults->setBool(openWindowKey, on);
}

// A click flips the check mark before triggered arrives. The login handler then sets it to what
// setStartAtLogin returns, so a switch that failed takes the mark back.
void StartupSettings::addActions(QMenu *menu)
{
    auto *login = menu->addAction(QStringLiteral("Beim Login starten"));
    login->setObjectName(QStringLiteral("startAtLoginAction"));
    login->setCheckable(true);
    auto *window = menu->addAction(QStringLiteral("Fenster beim Start"));
    window->setObjectName(QStringLiteral("openWindowAtLaunchAction"));
    window->setCheckable(true);
    window->setToolTip(QStringLiteral("Hauptfenster beim Programmstart öffnen"));

    const auto read = [this, login, window] {
        login->setChecked(startAtLogin());
        window->setChecked(openWindowAtLaunch());
    };
    read();
    QObject::connect(menu, &QMenu::aboutToShow, login, read);
    // triggered, not toggled: only the user's choice switches anything.
    QObject::connect(login, &QAction::triggered, login,
                     [this, login](bool on) { login->setChecked(setStartAtLogin(on)); });
    QObject::connect(window, &QAction::triggered, window,
                     [this](bool on) { setOpenWindowAtLaunch(on); });
}
