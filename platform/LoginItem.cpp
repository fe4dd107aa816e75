/*
 * Switches the program's start at login by writing or removing one desktop file. The file's
 * existence is the whole state: isEnabled() looks for it, and nothing is cached in the object.
 * enable() goes from quotedExecArgument() through entryText() to an atomic save, so an unusable
 * path is refused before the disk is touched.
 */
#include "LoginItem.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

LoginItem::LoginItem(QString executable) : m_executable(std::move(executable)) {}

QString LoginItem::entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored like an unset one, as the XDG base directory rules demand.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/leaftarn.desktop");
}

bool LoginItem::isEnabled() const
{
    return QFileInfo(entryPath()).isFile();
}

std::optional<QString> LoginItem::quotedExecArgument(const QString &argument)
{
    if (argument.isEmpty())
        return std::nullopt;
    // Two layers of escaping follow: a$b becomes "a\$b" in the loop and "a\\$b" after the final
    // replacement, which must come last to double the loop's backslashes too.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // A control character such as a line break would end the Exec line early.
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        // Inside double quotes, these take a backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A single percent sign starts a field code in Exec, so a literal one is doubled.
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // The Exec value is a string value, whose backslashes are escaped once more.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

std::optional<QString> LoginItem::entryText() const
{
    const auto exec = quotedExecArgument(m_executable);
    if (!exec)
        return std::nullopt;
    // arg() does not rescan the text it inserts, so percent signs in the path survive.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=LeafTarn\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec);
}

std::optional<QString> LoginItem::enable() const
{
    const auto text = entryText();
    if (!text)
        return QStringLiteral("Der Programmpfad kann nicht in einen Autostart-Eintrag "
                              "geschrieben werden.");
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
            .arg(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // existing entry stays whole until then.
    QSaveFile file(path);
    if (!SaveFile::openForWriting(file))
        return file.errorString();
    const QByteArray bytes = text->toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> LoginItem::disable() const
{
    QFile file(entryPath());
    // An entry that is already absent counts as success.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return file.errorString();
}
