#pragma once

#include <QPointer>
#include <QWidget>

class DesktopActions;
class QPushButton;
class SaveHistory;
class SaveHistoryList;

// The history side panel: the heading "Historie" with "Leeren" while there is anything to
// clear, the list of saved files, and a hint on what a click and the small button do.
class HistoryPanel : public QWidget {
    Q_OBJECT

public:
    // history and desktop must outlive the panel.
    HistoryPanel(SaveHistory *history, DesktopActions *desktop, QWidget *parent = nullptr);

    // "Leeren": empties the list; the files stay.
    void clearHistory();
    SaveHistoryList *list() const { return m_list; }

private:
    void showClearButton();

    QPointer<SaveHistory> m_history;
    QPushButton *m_clear;
    SaveHistoryList *m_list;
};
