/*
 * Chooses between German and English: the parameterless uiLanguage feeds the running bundle's
 * lists to the rule below it, and localizedText asks it on each call.
 */
#include "kit/UiLanguage.h"

#include "platform/AppBundle.h"

#include <algorithm>

QString uiLanguage()
{
    const AppBundle bundle = AppBundle::main();
    return uiLanguage(bundle.localizations(), bundle.preferredLocalizations());
}

QString uiLanguage(const QStringList &localizations, const QStringList &preferredLocalizations)
{
    const auto declares = [&localizations](const QString &prefix) {
        return std::any_of(localizations.begin(), localizations.end(),
                           [&](const QString &l) { return l != "Base" && l.startsWith(prefix); });
    };
    // "de" and "en-GB" together satisfy both tests; with only one of the languages declared, the
    // preferences are not looked at.
    if (!declares("de") || !declares("en"))
        return QStringLiteral("de");
    // Both are declared from here on: no preference gives English, "de-AT" German, "fr" English.
    if (preferredLocalizations.isEmpty())
        return QStringLiteral("en");
    return preferredLocalizations.first().toLower().startsWith("de") ? QStringLiteral("de")
                                                                     : QStringLiteral("en");
}

QString localizedText(const QString &german, const QString &english)
{
    return uiLanguage() == "de" ? german : english;
}
