/*
 * Reads an install folder's Info.json and answers questions about the bundle from it. bundleDir()
 * finds the running program's folder, and main(), info() and resourcesDir() build on it, each with
 * its own result when there is no bundle. The constructor parses the file once, and the text
 * getters and localizations() then read only that stored object. preferredLocalizations() matches
 * the declared localisations against the user's languages.
 */
#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace {

QString normalizedTag(const QString &tag)
{
    return tag.toLower().replace('_', '-');
}

QString primaryLanguage(const QString &tag)
{
    const QString t = normalizedTag(tag);
    // Without a hyphen indexOf() gives -1, and left(-1) returns the whole string: "de_AT" and "de"
    // both become "de".
    return t.left(t.indexOf('-'));
}

} // namespace

AppBundle::AppBundle(const QString &dir) : m_path(dir)
{
    // A missing file, broken JSON or a top level that is not an object all leave m_info empty; the
    // path is kept regardless.
    QFile file(dir + "/Info.json");
    if (file.open(QIODevice::ReadOnly))
        m_info = QJsonDocument::fromJson(file.readAll()).object();
}

AppBundle AppBundle::main()
{
    if (const auto dir = bundleDir())
        return AppBundle(*dir);
    return {};
}

std::optional<QString> AppBundle::bundleDir()
{
    // applicationDirPath() needs the application object, so before it exists the program counts as
    // not bundled.
    if (!QCoreApplication::instance())
        return std::nullopt;
    const QDir exeDir(QCoreApplication::applicationDirPath());
    // Resolves ".." and symbolic links; the result is empty when the folder does not exist.
    const QString candidate = QFileInfo(exeDir.absoluteFilePath("..")).canonicalFilePath();
    if (!candidate.isEmpty() && QFileInfo(candidate + "/Info.json").isFile())
        return candidate;
    return std::nullopt;
}

QString AppBundle::resourcesDir()
{
    if (const auto dir = bundleDir())
        return *dir + "/resources";
    return QStringLiteral(LEAFTARN_RESOURCES_DIR);
}

QJsonObject AppBundle::info()
{
    // Each call builds a new AppBundle and so reads the file again.
    return main().infoDictionary();
}

std::optional<QString> AppBundle::text(const char *key) const
{
    const QJsonValue v = m_info.value(QLatin1StringView(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> AppBundle::identifier() const
{
    return text("identifier");
}

std::optional<QString> AppBundle::shortVersion() const
{
    return text("shortVersion");
}

std::optional<QString> AppBundle::build() const
{
    return text("build");
}

QStringList AppBundle::localizations() const
{
    QStringList list;
    const QJsonArray entries = m_info.value("localizations").toArray();
    for (const QJsonValue &v : entries) {
        if (v.isString())
            list << v.toString();
    }
    return list;
}

QStringList AppBundle::preferredLocalizations() const
{
    return preferredLocalizations(localizations(), userLanguages());
}

QStringList AppBundle::preferredLocalizations(const QStringList &localizations,
                                              const QStringList &userLanguages)
{
    // Per preferred language: the localisation of that exact tag, else those of its language.
    QStringList result;
    const auto add = [&result](const QString &l) {
        // A localisation matched by several wanted languages keeps its first, most wanted place.
        if (!result.contains(l))
            result << l;
    };
    // With "en", "en-GB", "de" declared and "en-GB", "de-AT" wanted, the exact match adds "en-GB"
    // and skips plain "en"; "de-AT" has no exact match and adds "de". The result is "en-GB", "de".
    for (const QString &wanted : userLanguages) {
        bool exact = false;
        for (const QString &l : localizations) {
            if (l != "Base" && normalizedTag(l) == normalizedTag(wanted)) {
                add(l);
                exact = true;
            }
        }
        if (exact)
            continue;
        for (const QString &l : localizations) {
            // The empty check keeps an empty entry from matching an empty wanted tag.
            if (l != "Base" && !primaryLanguage(l).isEmpty() &&
                primaryLanguage(l) == primaryLanguage(wanted))
                add(l);
        }
    }
    return result;
}

QStringList AppBundle::userLanguages()
{
    QStringList languages = QLocale::system().uiLanguages();
    // "C" is the locale without a language, so it can select no localisation.
    languages.removeAll("C");
    return languages;
}
