#pragma once

#include <QList>
#include <QString>
#include <optional>

// The side panel beside the page; stored under "ui.panel" by its raw value.
enum class SidePanel { storage, history, none };

// storage, history, none.
const QList<SidePanel> &allSidePanels();
// The case name.
QString rawValue(SidePanel panel);
// Exactly the three raw values; anything else names no panel.
std::optional<SidePanel> sidePanelFromRaw(const QString &raw);
