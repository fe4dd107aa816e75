/*
 * Converts panels to their stored names and back. The reverse lookup walks allSidePanels and
 * compares rawValue, so a new panel must be added to both, or its name is not recognised.
 */
#include "workspace/SidePanel.h"

const QList<SidePanel> &allSidePanels()
{
    static const QList<SidePanel> panels{SidePanel::storage, SidePanel::history, SidePanel::none};
    return panels;
}

QString rawValue(SidePanel panel)
{
    switch (panel) {
    case SidePanel::storage:
        return QStringLiteral("storage");
    case SidePanel::history:
        return QStringLiteral("history");
    case SidePanel::none:
        return QStringLiteral("none");
    }
    return {};
}

std::optional<SidePanel> sidePanelFromRaw(const QString &raw)
{
    for (SidePanel panel : allSidePanels()) {
        if (rawValue(panel) == raw)
            return panel;
    }
    return std::nullopt;
}
