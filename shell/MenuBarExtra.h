#pragma once

#include "shell/MenuBarContent.h"
#include "shell/StartupSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>

class MenuBarLabel;
class UserDefaults;

// The tray item for the whole run: its label, and its panel, built anew each time it opens and
// shown beside the tray icon. Where the desktop offers no tray the label still follows the model,
// and the start-up settings can go into the application menu instead.
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    // Uses the environment's model, history, desktop and updates (which may be null); they and
    // defaults must outlive the item. quit ends the program at once; when empty, the event loop
    // is left.
    MenuBarExtra(const ViewEnvironment &environment, UserDefaults *defaults,
                 std::function<void()> openMainWindow, std::function<void()> quit = {},
                 QObject *parent = nullptr);
    ~MenuBarExtra() override;

    MenuBarLabel *label() const { return m_label; }
    StartupSettings *startupSettings() { return &m_startup; }

    // The open panel; null while it is closed.
    MenuBarContent *panel() const { return m_panel && m_panel->isVisible() ? m_panel : nullptr; }
    void showPanel();
    void closePanel();
    // A click on the tray icon.
    void togglePanel();

    // Where the panel's top-left corner goes: beside the icon when its place is known, else at
    // the pointer, or the screen's top-right corner when the pointer is elsewhere; always
    // inside the screen's free area.
    static QPoint panelPosition(const QRect &icon, const QSize &panel, const QRect &screen,
                                const QPoint &cursor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewEnvironment m_env;
    MenuBarContent::Actions m_actions;
    StartupSettings m_startup;
    MenuBarLabel *m_label;
    QPointer<MenuBarContent> m_panel;
    // When the panel last closed by itself (a click outside it, maybe on the icon).
    QElapsedTimer m_closedItself;
    bool m_closing = false;
};
