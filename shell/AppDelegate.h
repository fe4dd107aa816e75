#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Switches the program between a regular application (its main window is around) and a
// tray-only one, following the main window. Windows are told apart by the prefix of their
// object name: "main" for the main window, "preview" for the page preview.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    enum class ActivationPolicy { regular, accessory };
    Q_ENUM(ActivationPolicy)

    // Windows are the program's top-level widgets unless a test hands its own list.
    using WindowList = std::function<QList<QWidget *>()>;

    explicit AppDelegate(QObject *parent = nullptr);
    void setWindowList(WindowList windows) { m_windows = std::move(windows); }
    // Run once launching has finished: ensure, observe windows, settle the policy next turn.
    void applicationDidFinishLaunching(const std::function<void()> &startUpdateManager);
    // The program was launched again; answers true as the platform expects.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    ActivationPolicy activationPolicy() const { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy);

    static bool isMainWindow(const QWidget *window);
    static bool isPreviewWindow(const QWidget *window);

signals:
    void activationPolicyChanged(AppDelegate::ActivationPolicy policy);
    // The program asks to be brought to the front (activate ignoring other applications).
    void activateRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mainWindowDidBecomeKey(QWidget *window);
    void mainWindowWillClose(QWidget *window);
    void applyInitialActivationPolicy();
    QList<QWidget *> windows() const;

    WindowList m_windows;
    ActivationPolicy m_policy = ActivationPolicy::regular;
    bool m_observing = false;
};
