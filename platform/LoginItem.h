#pragma once

#include <QString>

#include <optional>

// The program's start at login: an XDG autostart entry in the user's config folder.
class LoginItem {
public:
    // `executable` is the program the entry starts.
    explicit LoginItem(QString executable);

    // $XDG_CONFIG_HOME/autostart/leaftarn.desktop (~/.config when the variable is unset).
    static QString entryPath();

    bool isEnabled() const;
    // Each returns nothing on success, else the German description of the failure; on failure
    // an existing entry is left as it was.
    std::optional<QString> enable() const;
    std::optional<QString> disable() const;

    // The entry's text, Exec quoted per the desktop-entry rules; nothing when the path cannot
    // stand in an entry.
    std::optional<QString> entryText() const;
    // One argument quoted for an Exec key, including the escaping of the string value.
    static std::optional<QString> quotedExecArgument(const QString &argument);

private:
    QString m_executable;
};
