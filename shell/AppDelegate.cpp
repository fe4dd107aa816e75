/*
 * Decides whether the program counts as regular or accessory by watching its windows through an
 * application-wide event filter. A main window that becomes active makes it regular; one that has
 * really closed takes the previews with it and then makes it accessory. Launching and reopening
 * settle the policy from the window list instead. The policy is only stored and announced by
 * signal here.
 */
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

bool AppDelegate::isMainWindow(const QWidget *window)
{
    return window && window->objectName().startsWith("main");
}

bool AppDelegate::isPreviewWindow(const QWidget *window)
{
    return window && window->objectName().startsWith("preview");
}

QList<QWidget *> AppDelegate::windows() const
{
    return m_windows ? m_windows() : QApplication::topLevelWidgets();
}

void AppDelegate::setActivationPolicy(ActivationPolicy policy)
{
    // The signal goes out on a real change only, so callers may set the same policy repeatedly.
    if (m_policy == policy)
        return;
    m_policy = policy;
    emit activationPolicyChanged(policy);
}

void AppDelegate::applicationDidFinishLaunching(const std::function<void()> &startUpdateManager)
{
    if (startUpdateManager)
        startUpdateManager();
    if (!m_observing) {
        qApp->installEventFilter(this);
        m_observing = true;
    }
    // Put off to the next turn, so a main window shown during launch is already counted.
    QTimer::singleShot(0, this, &AppDelegate::applyInitialActivationPolicy);
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of all objects on this thread. Child widgets receive
    // WindowActivate as well, hence the isWindow test.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Close) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow()) {
            if (event->type() == QEvent::WindowActivate) {
                mainWindowDidBecomeKey(widget);
            } else if (isMainWindow(widget)) {
                // A close can still be refused by the window: act once it is really gone.
                QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(widget)] {
                    // A deleted window arrives as null, which mainWindowWillClose merely compares
                    // with others.
                    if (!window || !window->isVisible())
                        mainWindowWillClose(window);
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::mainWindowDidBecomeKey(QWidget *window)
{
    if (isMainWindow(window) && m_policy != ActivationPolicy::regular)
        setActivationPolicy(ActivationPolicy::regular);
}

void AppDelegate::mainWindowWillClose(QWidget *window)
{
    QList<QWidget *> previews;
    // Collected before any is closed, since closing can change the list being walked.
    for (QWidget *w : windows())
        if (w != window && isPreviewWindow(w))
            previews.append(w);
    for (QWidget *preview : previews)
        preview->close();
    QTimer::singleShot(0, this, [this] { setActivationPolicy(ActivationPolicy::accessory); });
}

void AppDelegate::applyInitialActivationPolicy()
{
    for (QWidget *w : windows()) {
        if (isMainWindow(w) && w->isVisible()) {
            setActivationPolicy(ActivationPolicy::regular);
            // The policy starts as regular, so the call above may emit nothing; this signal is
            // sent regardless.
            emit activateRequested();
            return;
        }
    }
    setActivationPolicy(ActivationPolicy::accessory);
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return true;
    // The first main window found is shown, even if hidden. Without one nothing happens; creating
    // it is left to the caller.
    for (QWidget *w : windows()) {
        if (isMainWindow(w)) {
            setActivationPolicy(ActivationPolicy::regular);
            w->show();
            w->raise();
            w->activateWindow();
            return true;
        }
    }
    return true;
}
