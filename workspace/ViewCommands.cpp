/*
 * Builds the menu's actions once and turns each trigger into a change of the shared state. The
 * toggles leave the titles alone: the state's panelChanged signal leads to updateTitles(), so the
 * titles also follow a panel switched elsewhere. The order of the calls in the constructor is the
 * order of the menu.
 */
#include "workspace/ViewCommands.h"

#include "workspace/MainViewState.h"

#include <QAction>
#include <QMenu>

ViewCommands::ViewCommands(MainViewState *state, QObject *parent) : QObject(parent), m_state(state)
{
    addItem(QStringLiteral("showDocuments"), QStringLiteral("Dokumente"),
            QKeySequence(Qt::CTRL | Qt::Key_1), &ViewCommands::showDocuments);
    addItem(QStringLiteral("showSettings"), QStringLiteral("Einstellungen"),
            QKeySequence(Qt::CTRL | Qt::Key_2), &ViewCommands::showSettings);
    addItem(QStringLiteral("showSetup"), QStringLiteral("Einrichtungsassistent …"), {},
            &ViewCommands::showSetup);
    addSeparator();
    // Created without a title, since the text depends on the panel shown; updateTitles() fills it
    // in.
    m_storage = addItem(QStringLiteral("toggleStorage"), {}, storageShortcut(),
                        &ViewCommands::toggleStorage);
    m_history = addItem(QStringLiteral("toggleHistory"), {}, historyShortcut(),
                        &ViewCommands::toggleHistory);
    addSeparator();
    // Sets the first titles, as the signal reports only later changes. It must come after both
    // toggles are created, because it uses their pointers.
    updateTitles();
    connect(m_state, &MainViewState::panelChanged, this, &ViewCommands::updateTitles);
}

QAction *ViewCommands::addItem(const QString &objectName, const QString &title,
                               const QKeySequence &shortcut, void (ViewCommands::*action)())
{
    auto *item = new QAction(title, this);
    item->setObjectName(objectName);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, action);
    m_items.append(item);
    return item;
}

void ViewCommands::addSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_items.append(separator);
}

// The menu does not take ownership of the actions, so they go when this object does.
void ViewCommands::addTo(QMenu *menu) const
{
    menu->addActions(m_items);
}

void ViewCommands::showDocuments()
{
    m_state->setPage(Page::documents);
}

void ViewCommands::showSettings()
{
    m_state->setPage(Page::settings);
}

void ViewCommands::showSetup()
{
    m_state->setPage(Page::setup);
}

// The panel is a single value, so the two toggles exclude each other: with the history shown, this
// switches straight to the storage, and a second call gives none.
void ViewCommands::toggleStorage()
{
    m_state->setPanel(m_state->panel() == SidePanel::storage ? SidePanel::none
                                                             : SidePanel::storage);
}

void ViewCommands::toggleHistory()
{
    m_state->setPanel(m_state->panel() == SidePanel::history ? SidePanel::none
                                                             : SidePanel::history);
}

QString ViewCommands::storageTitle(SidePanel panel)
{
    return panel == SidePanel::storage ? QStringLiteral("Ablage ausblenden")
                                       : QStringLiteral("Ablage einblenden");
}

QString ViewCommands::historyTitle(SidePanel panel)
{
    return panel == SidePanel::history ? QStringLiteral("Historie ausblenden")
                                       : QStringLiteral("Historie einblenden");
}

// With the storage panel shown, the titles become "Ablage ausblenden" and "Historie einblenden".
void ViewCommands::updateTitles()
{
    m_storage->setText(storageTitle(m_state->panel()));
    m_history->setText(historyTitle(m_state->panel()));
}
