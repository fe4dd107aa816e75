/*
 * Gives each application its name prefix and accent colour; a new case needs a branch in both
 * switches.
 */
#include "kit/TarnApp.h"

static_assert(sizeof(TarnApp) == 1);

QString TarnApp::prefix() const
{
    switch (m_case) {
    case leaf:
        return QStringLiteral("Leaf");
    }
    return {};
}

Color TarnApp::color() const
{
    switch (m_case) {
    case leaf:
        return Color(0x007AFF, 0x0A84FF);
    }
    return Color(0x007AFF, 0x0A84FF);
}
