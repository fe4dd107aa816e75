#pragma once

#include "platform/LoginItem.h"

class QAction;
class QMenu;
class ScanModel;
class UserDefaults;

// The program's two start-up settings: the login item and whether the main window opens at
// launch. The tray panel's checkboxes and, without a tray, the application menu's actions both
// go through here.
class StartupSettings {
public:
    static constexpr const char *openWindowKey = "ui.openWindowAtLaunch";

    // model and defaults must outlive the settings.
    StartupSettings(ScanModel *model, UserDefaults *defaults, LoginItem item);

    const LoginItem &loginItem() const { return m_item; }
    bool startAtLogin() const;
    // Switches the login item unless it already is so and returns what the checkbox shows
    // afterwards; a failure goes to the model's alert and the item's state is read back.
    bool setStartAtLogin(bool on);

    bool openWindowAtLaunch() const;
    void setOpenWindowAtLaunch(bool on);

    // Adds "Beim Login starten" and "Fenster beim Start" as checkable actions, read anew each
    // time the menu opens. The settings must outlive the menu.
    void addActions(QMenu *menu);

private:
    ScanModel *const m_model;
    UserDefaults *const m_defaults;
    LoginItem m_item;
};
