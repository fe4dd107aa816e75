#pragma once

#include "workspace/HistoryEntry.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

class DesktopActions;
class ElidedLabel;
class PlainButton;
class QGraphicsOpacityEffect;
class QLabel;
class QMenu;
class QToolButton;
class SaveHistory;

// One saved file of the save history: its symbol, its name without the ending and below it
// the folder, the page count and the time of the save. A click shows the file in the file
// manager, the context menu also opens it, and the small button at the end removes the entry.
// Whether the file is still there is tested anew whenever the row is drawn.
class HistoryRow : public QWidget {
    Q_OBJECT

public:
    // history and desktop must outlive the row.
    HistoryRow(HistoryEntry entry, SaveHistory *history, DesktopActions *desktop,
               QWidget *parent = nullptr);

    const HistoryEntry &entry() const { return m_entry; }
    // Whether the file was there when the row was last drawn.
    bool filePresent() const { return m_present; }
    bool isHovering() const { return m_hovering; }
    qreal removeButtonOpacity() const;

    // The file's name without its ending: "Rechnung" for ".../Rechnung.pdf".
    static QString nameText(const HistoryEntry &entry);
    // "Rechnungen · 3 Seiten · 3.5.2026, 10:15".
    static QString detailText(const HistoryEntry &entry, const QLocale &locale = QLocale());
    // "Im Dateimanager zeigen: " or "Datei nicht mehr vorhanden: " and the path.
    static QString helpText(const HistoryEntry &entry, bool present);

    void revealInFileManager();
    void openFile();
    void removeEntry();
    // The row's context menu, for parent to show.
    QMenu *makeContextMenu(QWidget *parent);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Tests the file and shows what it finds.
    void refreshPresence();
    void showPresence();
    void showOpacity();

    HistoryEntry m_entry;
    QPointer<SaveHistory> m_history;
    DesktopActions *const m_desktop;
    PlainButton *m_main;
    QLabel *m_icon;
    ElidedLabel *m_name;
    ElidedLabel *m_detail;
    QToolButton *m_remove;
    QGraphicsOpacityEffect *m_removeOpacity;
    bool m_present = false;
    bool m_hovering = false;
    bool m_recheckQueued = false;
};
