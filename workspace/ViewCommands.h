#pragma once

#include "workspace/SidePanel.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

class MainViewState;
class QAction;
class QMenu;

// The View menu's commands for the main window's page and side panel: "Dokumente" (Strg+1),
// "Einstellungen" (Strg+2), "Einrichtungsassistent …", then the storage and history toggles
// (Strg+Alt+B, Strg+Alt+H), whose titles follow the shown panel. They change only the shared
// page and panel state.
class ViewCommands : public QObject {
    Q_OBJECT

public:
    // state must outlive the commands.
    explicit ViewCommands(MainViewState *state, QObject *parent = nullptr);

    // The seven entries in menu order, the separators among them; owned by the commands.
    const QList<QAction *> &items() const { return m_items; }
    // Appends the entries to menu, which is where their shortcuts then work.
    void addTo(QMenu *menu) const;

    void showDocuments();
    void showSettings();
    void showSetup();
    // Hides the storage panel when it is shown, else shows it.
    void toggleStorage();
    // Hides the history panel when it is shown, else shows it.
    void toggleHistory();

    static QKeySequence storageShortcut() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B); }
    static QKeySequence historyShortcut() { return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H); }
    static QString storageTitle(SidePanel panel);
    static QString historyTitle(SidePanel panel);

private:
    QAction *addItem(const QString &objectName, const QString &title, const QKeySequence &shortcut,
                     void (ViewCommands::*action)());
    void addSeparator();
    void updateTitles();

    MainViewState *m_state;
    QList<QAction *> m_items;
    QAction *m_storage = nullptr;
    QAction *m_history = nullptr;
};
