/*
 * Composes the sentences that the update feature shows, in German or English. localizedText()
 * chooses the language at each call, while names, versions and error texts are inserted as given.
 */
#include "kit/UpdateText.h"

#include "kit/UiLanguage.h"

#include <QLocale>
#include <QRegularExpression>

namespace UpdateText {

QString checkFailed(const QString &message)
{
    return localizedText("Prüfen nicht möglich: ", "Could not check: ") + message;
}

// The closing bracket serves both languages: "HTTP 503" ends the English sentence as "returned an
// unexpected answer (HTTP 503)."
QString unexpectedAnswer(const QString &answer)
{
    return QString(serviceName) +
           localizedText(" antwortet nicht wie erwartet (", " returned an unexpected answer (") +
           answer + ").";
}

QString updateFailed(const QString &message)
{
    return localizedText("Update fehlgeschlagen: ", "Update failed: ") + message;
}

QString isAvailable(const QString &name, const QString &version)
{
    return name + " " + version + localizedText(" ist da", " is available");
}

QString isUpToDate(const QString &name)
{
    return name + localizedText(" ist aktuell", " is up to date");
}

QString installed(const QString &version)
{
    return localizedText("Installiert: ", "Installed: ") + version;
}

QString lastChecked(const QDateTime &time)
{
    const QLocale locale = QLocale::system();
    // The long date without its weekday and with the month abbreviated.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // "dddd, MMMM d, yyyy" becomes "MMM d, yyyy"; the single d of the day stays, as the expression
    // needs four. trimmed() below removes the space left over where the weekday stands last.
    pattern.remove(QRegularExpression("d{4}[,.]?\\s*")).replace("MMMM", "MMM");
    const QString date = locale.toString(time.date(), pattern.trimmed());
    const QString clock = locale.toString(time.time(), QLocale::ShortFormat);
    return localizedText("Zuletzt geprüft: ", "Last checked: ") + date + ", " + clock;
}

} // namespace UpdateText
