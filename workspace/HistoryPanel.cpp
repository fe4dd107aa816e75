/*
 * Builds a column of header, scrolling list and hint, and keeps the clear button in step with the
 * history. The panel holds no entries itself: clearing goes to the shared history object, whose
 * entriesChanged signal decides whether the button is shown.
 */
#include "workspace/HistoryPanel.h"

#include "workspace/Divider.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/SaveHistory.h"
#include "workspace/SaveHistoryList.h"
#include "workspace/TextStyles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

HistoryPanel::HistoryPanel(SaveHistory *history, DesktopActions *desktop, QWidget *parent)
    : QWidget(parent), m_history(history), m_clear(new QPushButton(QStringLiteral("Leeren"))),
      m_list(new SaveHistoryList(history, desktop))
{
    setObjectName(QStringLiteral("historyPanel"));

    auto *title = new QLabel(QStringLiteral("Historie"));
    title->setFont(headlineFont(this));
    m_clear->setObjectName(QStringLiteral("clearHistoryButton"));
    m_clear->setFlat(true);
    m_clear->setFont(calloutFont(this));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(QStringLiteral("Historie leeren – die Dateien bleiben erhalten"));
    QPalette clearPalette = m_clear->palette();
    clearPalette.setColor(QPalette::ButtonText, accentColor(clearPalette));
    m_clear->setPalette(clearPalette);
    connect(m_clear, &QPushButton::clicked, this, &HistoryPanel::clearHistory);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_clear);

    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(12, 12, 12, 12);
    stackLayout->setSpacing(10);
    stackLayout->addWidget(m_list);
    // The stretch takes the spare height, so a short list stays at the top.
    stackLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("historyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which matters because there is no horizontal
    // scroll bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(stack);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the automatic background fill on for the widget it is
    // given.
    stack->setAutoFillBackground(false);

    auto *hint = new QLabel(
        QStringLiteral("Klick zeigt die Datei im Dateimanager. ✕ entfernt nur den Eintrag."));
    hint->setObjectName(QStringLiteral("historyHint"));
    hint->setFont(captionFont(this));
    hint->setWordWrap(true);
    hint->setContentsMargins(12, 8, 12, 8);
    setTextColor(hint, foregroundColor(hint->palette(), ForegroundStyle::secondary));

    // The widgets above were made without a parent; adding them to this layout makes the panel
    // their owner.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal));
    column->addWidget(scroll, 1);
    column->addWidget(new Divider(Qt::Horizontal));
    column->addWidget(hint);

    connect(history, &SaveHistory::entriesChanged, this, &HistoryPanel::showClearButton);
    // The signal reports only later changes, so the first state is set by hand. It has to wait
    // until the button sits in the panel's layout, since showing a button without a parent would
    // open it as a window.
    showClearButton();
}

void HistoryPanel::clearHistory()
{
    if (!m_history)
        return;
    // The list is emptied before persist is called. The button is not touched here;
    // showClearButton does that on entriesChanged.
    m_history->setEntries({});
    m_history->persist();
}

void HistoryPanel::showClearButton()
{
    // A history that is already destroyed counts as empty.
    m_clear->setVisible(m_history && !m_history->entries().isEmpty());
}
