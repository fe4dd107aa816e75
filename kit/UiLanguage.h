#pragma once

#include <QString>
#include <QStringList>

// The kit's language, "de" or "en": German unless the running bundle declares a German and an
// English localisation and the user's first preferred one is not German. Read anew each time.
QString uiLanguage();
// The same rule over given localisations and those ordered by the user's preferences.
QString uiLanguage(const QStringList &localizations, const QStringList &preferredLocalizations);

// One of a kit text's two literals, by uiLanguage().
QString localizedText(const QString &german, const QString &english);
