/*
 * Shows the save history as a column of row widgets with a placeholder label in the same layout.
 * Each entriesChanged throws away the rows and builds them anew from the history's current list,
 * so no row is updated in place and pointers taken from rows() go stale with the next change.
 */
#include "workspace/SaveHistoryList.h"

#include "workspace/ForegroundStyle.h"
#include "workspace/HistoryRow.h"
#include "workspace/SaveHistory.h"
#include "workspace/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

SaveHistoryList::SaveHistoryList(SaveHistory *history, DesktopActions *desktop, QWidget *parent)
    : QWidget(parent), m_history(history), m_desktop(desktop), m_layout(new QVBoxLayout(this)),
      m_placeholder(new QLabel(QStringLiteral("Noch nichts gespeichert")))
{
    setObjectName(QStringLiteral("saveHistoryList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_placeholder->setObjectName(QStringLiteral("historyPlaceholder"));
    m_placeholder->setFont(captionFont(this));
    setTextColor(m_placeholder,
                 foregroundColor(m_placeholder->palette(), ForegroundStyle::secondary));
    m_layout->addWidget(m_placeholder);
    connect(history, &SaveHistory::entriesChanged, this, &SaveHistoryList::rebuild);
    rebuild();
}

void SaveHistoryList::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

bool SaveHistoryList::showsPlaceholder() const
{
    // isHidden looks at the label's own flag; isVisible would also be false while the window
    // around it is not shown.
    return !m_placeholder->isHidden();
}

void SaveHistoryList::rebuild()
{
    // A row may be the one whose button or menu is removing it: let it go once that is done.
    for (HistoryRow *row : std::as_const(m_rows)) {
        // The old row lives on until the event loop deletes it, so it must leave the layout and be
        // hidden now to not stand beside the new ones.
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    const QList<HistoryEntry> entries = m_history ? m_history->entries() : QList<HistoryEntry>();
    m_placeholder->setVisible(entries.isEmpty());
    for (const HistoryEntry &entry : entries) {
        auto *row = new HistoryRow(entry, m_history, m_desktop, this);
        m_layout->addWidget(row);
        m_rows << row;
    }
}
