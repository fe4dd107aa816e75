/*
 * Ties a two-segment bar to the panel held in the MainViewState. Clicks run in one direction:
 * select writes the new panel into the state, and the state's panelChanged then has showSelection
 * mark the segment. A panel changed elsewhere reaches the bar by the same signal.
 */
#include "workspace/PanelSwitch.h"

#include "workspace/MainViewState.h"
#include "workspace/ShortcutText.h"
#include "workspace/ViewCommands.h"

#include <QHBoxLayout>

PanelSwitch::PanelSwitch(MainViewState *state, QWidget *parent)
    : QWidget(parent), m_state(state),
      m_bar(new SegmentBar(
          {QVariant::fromValue(SidePanel::storage), QVariant::fromValue(SidePanel::history)},
          [](const QVariant &item) { return segmentLabel(item.value<SidePanel>()); },
          [this](const QVariant &item) { select(item.value<SidePanel>()); }, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_bar);
    connect(m_state, &MainViewState::panelChanged, this, &PanelSwitch::showSelection);
    // The signal reports later changes only, so the panel already set in the state is shown here.
    showSelection();
}

void PanelSwitch::select(SidePanel tapped)
{
    // With history shown, a click on history gives none, while a click on storage goes straight to
    // storage.
    m_state->setPanel(m_state->panel() == tapped ? SidePanel::none : tapped);
}

SegmentBar::Segment PanelSwitch::segmentLabel(SidePanel item)
{
    if (item == SidePanel::history)
        return {{QStringLiteral("Historie"), QStringLiteral("clock")},
                withShortcut(QStringLiteral("Zuletzt gespeicherte Dokumente ein- und ausblenden"),
                             ViewCommands::historyShortcut()),
                QStringLiteral("historySegment")};
    return {
        {QStringLiteral("Ablage"), QStringLiteral("folder")},
        withShortcut(QStringLiteral("Ablage ein- und ausblenden"), ViewCommands::storageShortcut()),
        QStringLiteral("storageSegment")};
}

void PanelSwitch::showSelection()
{
    const SidePanel panel = m_state->panel();
    // none has no segment of its own, so it becomes an empty selection.
    m_bar->setSelection(panel == SidePanel::none ? std::nullopt
                                                 : std::optional(QVariant::fromValue(panel)));
}
