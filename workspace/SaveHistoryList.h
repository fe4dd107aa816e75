#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class DesktopActions;
class HistoryRow;
class QLabel;
class QVBoxLayout;
class SaveHistory;

// The save history as a column of rows, newest first, or "Noch nichts gespeichert" while it
// is empty. Follows every change of the history at once; shown by the history panel and by the
// tray panel.
class SaveHistoryList : public QWidget {
    Q_OBJECT

public:
    // history and desktop must outlive the list.
    SaveHistoryList(SaveHistory *history, DesktopActions *desktop, QWidget *parent = nullptr);

    // The room between rows; 10 unless told.
    void setSpacing(int spacing);
    QList<HistoryRow *> rows() const { return m_rows; }
    bool showsPlaceholder() const;

private:
    void rebuild();

    QPointer<SaveHistory> m_history;
    DesktopActions *const m_desktop;
    QVBoxLayout *m_layout;
    QLabel *m_placeholder;
    QList<HistoryRow *> m_rows;
};
