#pragma once

#include "kit/TarnApp.h"
#include "kit/UpdateManager.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class UpdateNotesBox;

// The update window's content: the running version, what the last check found, release notes,
// progress or the last failure, the switch for automatic checks and the buttons for the
// manager's state. Redrawn from the manager on every change; keeps no state of its own.
class UpdateView : public QWidget {
    Q_OBJECT
public:
    enum class Button { cancel, later, updateNow, checkAgain, close };

    static constexpr int width = 440;
    static constexpr int padding = 22;

    explicit UpdateView(UpdateManager *manager, QWidget *parent = nullptr);

    // "LeafTarn" for leaf.
    static QString appName(TarnApp app);
    static QString title(const UpdateManager::State &state,
                         const std::optional<UpdateManifest> &available, TarnApp app);
    // The buttons shown, in their order.
    static QList<Button> buttons(const UpdateManager::State &state, bool holdsRelease);
    static QString buttonText(Button button);

    UpdateManager *manager() const { return m_manager; }
    QPushButton *button(Button button) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyColours();
    void pressDefaultButton();
    // Runs the manager's operation on the next turn of the event loop.
    void runAction(const std::function<void(UpdateManager &)> &operation);

    QPointer<UpdateManager> m_manager;
    QLabel *m_title;
    QLabel *m_installed;
    UpdateNotesBox *m_notes;
    QWidget *m_progressRow;
    QLabel *m_progressLabel;
    QProgressBar *m_progress;
    QWidget *m_failureRow;
    QLabel *m_failureIcon;
    QLabel *m_failureText;
    QCheckBox *m_automatic;
    QLabel *m_lastChecked;
    QList<QPushButton *> m_buttons;
};
