#include "shell/MenuBarExtra.h"

#include "shell/MenuBarLabel.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

// Room between the icon and the panel.
constexpr int gap = 4;
// A click on the icon that closed the panel arrives this soon after the panel closed.
constexpr qint64 sameClickMs = 300;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

} // namespace

MenuBarExtra::MenuBarExtra(const ViewEnvironment &environment, UserDefaults *defaults,
                           std::function<void()> openMainWindow, std::function<void()> quit,
                           QObject *parent)
    : QObject(parent), m_env(environment),
      m_startup(environment.model, defaults, LoginItem(QCoreApplication::applicationFilePath())),
      m_label(new MenuBarLabel(environment.model, openMainWindow,
                               QSystemTrayIcon::isSystemTrayAvailable(), this))
{
    if (!quit)
        quit = [] { QCoreApplication::exit(0); };
    m_actions = {std::move(openMainWindow), [this] { closePanel(); }, std::move(quit)};
    connect(m_label, &MenuBarLabel::clicked, this, &MenuBarExtra::togglePanel);
}

MenuBarExtra::~MenuBarExtra()
{
    delete m_panel;
}

void MenuBarExtra::showPanel()
{
    if (panel()) {
        m_panel->raise();
        m_panel->activateWindow();
        return;
    }
    // The login checkbox starts from the item's state each time the panel is built.
    auto *panel = new MenuBarContent(m_env, &m_startup, m_actions, m_startup.startAtLogin());
    panel->setWindowFlags(onWayland()
                              ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                              : Qt::Popup | Qt::FramelessWindowHint);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->installEventFilter(this);
    m_panel = panel;

    panel->adjustSize();
    const QRect icon = m_label->trayIcon() ? m_label->trayIcon()->geometry() : QRect();
    const QPoint cursor = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(icon.isEmpty() ? cursor : icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    panel->move(panelPosition(icon, panel->size(), area, cursor));
    panel->show();
    panel->activateWindow();
}

void MenuBarExtra::closePanel()
{
    if (!panel())
        return;
    m_closing = true;
    m_panel->close();
    m_closing = false;
}

void MenuBarExtra::togglePanel()
{
    if (panel()) {
        closePanel();
        return;
    }
    // The press on the icon already closed the panel; this click must not reopen it.
    if (m_closedItself.isValid() && m_closedItself.elapsed() < sameClickMs) {
        m_closedItself.invalidate();
        return;
    }
    showPanel();
}

bool MenuBarExtra::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        if (event->type() == QEvent::Close && !m_closing)
            m_closedItself.start();
        // A tool window on Wayland closes itself when the user turns elsewhere, as a popup.
        if (event->type() == QEvent::WindowDeactivate && m_panel->windowType() == Qt::Tool)
            QMetaObject::invokeMethod(m_panel, &QWidget::close, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

QPoint MenuBarExtra::panelPosition(const QRect &icon, const QSize &panel, const QRect &screen,
                                   const QPoint &cursor)
{
    QPoint place;
    if (!icon.isEmpty()) {
        // Under an icon in the upper half of the screen, above one in the lower half.
        const bool below = icon.center().y() < screen.center().y();
        place = {icon.center().x() - panel.width() / 2,
                 below ? icon.bottom() + 1 + gap : icon.top() - gap - panel.height()};
    } else if (screen.contains(cursor)) {
        // Towards the middle of the screen from the pointer.
        place = {cursor.x() < screen.center().x() ? cursor.x() : cursor.x() - panel.width(),
                 cursor.y() < screen.center().y() ? cursor.y() : cursor.y() - panel.height()};
    } else {
        place = {screen.right() + 1 - gap - panel.width(), screen.top() + gap};
    }
    if (screen.isEmpty())
        return place;
    const int x = std::clamp(place.x(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - panel.width()));
    const int y = std::clamp(place.y(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - panel.height()));
    return {x, y};
}
