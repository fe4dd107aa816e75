#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// An install folder LeafTarn.app/ (bin/, lib/, resources/, Info.json): the one the program runs
// from, or any other one, such as an unpacked update.
class AppBundle {
public:
    // No bundle: empty information.
    AppBundle() = default;
    // The bundle in dir; its information is read once, here.
    explicit AppBundle(const QString &dir);
    // The running program's bundle, or no bundle when it does not run from one.
    static AppBundle main();

    // The running bundle's folder: the folder above the executable's folder when it holds
    // Info.json.
    static std::optional<QString> bundleDir();
    // The running bundle's resources/, or the source tree's resources/ when not run from a bundle.
    static QString resourcesDir();
    // The running bundle's Info.json; empty when there is none or it does not parse.
    static QJsonObject info();

    // The bundle's folder; empty for no bundle.
    const QString &path() const { return m_path; }
    // Info.json; empty when missing or not a JSON object.
    const QJsonObject &infoDictionary() const { return m_info; }
    // Texts of Info.json; nullopt when missing or not a text.
    std::optional<QString> identifier() const;
    std::optional<QString> shortVersion() const;
    std::optional<QString> build() const;
    // The declared localisations in the bundle's order (text entries only).
    QStringList localizations() const;
    // The localisations ordered by the user's preferred languages (those that match one).
    QStringList preferredLocalizations() const;
    static QStringList preferredLocalizations(const QStringList &localizations,
                                              const QStringList &userLanguages);
    // The user's preferred languages, most wanted first (LANGUAGE, then the locale).
    static QStringList userLanguages();

private:
    std::optional<QString> text(const char *key) const;

    QString m_path;
    QJsonObject m_info;
};
