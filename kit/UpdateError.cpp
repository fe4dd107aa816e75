/*
 * Builds the errors of the update steps and words them for the user. The named factories are the
 * way in, since the constructor is private; they store a kind and up to two texts, from which
 * description() composes the message.
 */
#include "kit/UpdateError.h"

#include "kit/UiLanguage.h"
#include "kit/UpdateText.h"

// m_utf8 calls description(), which reads the other three members, so it must stay declared after
// them. what() therefore keeps the language of the moment of construction, while description()
// picks it anew at each call.
UpdateError::UpdateError(Kind kind, QString first, QString second)
    : m_kind(kind), m_first(std::move(first)), m_second(std::move(second)),
      m_utf8(description().toUtf8())
{
}

UpdateError UpdateError::server(const QString &answer)
{
    return UpdateError(Kind::server, answer);
}

UpdateError UpdateError::tool(const QString &name, const QString &output)
{
    return UpdateError(Kind::tool, name, output);
}

UpdateError UpdateError::invalidSignature()
{
    return UpdateError(Kind::invalidSignature);
}

UpdateError UpdateError::wrongApp()
{
    return UpdateError(Kind::wrongApp);
}

UpdateError UpdateError::damaged()
{
    return UpdateError(Kind::damaged);
}

UpdateError UpdateError::notAnApp()
{
    return UpdateError(Kind::notAnApp);
}

QString UpdateError::description() const
{
    const QString name = UpdateText::serviceName;
    switch (m_kind) {
    case Kind::server:
        return UpdateText::unexpectedAnswer(m_first);
    case Kind::tool:
        // Tool output often ends in a line break; "tar" with "no space\n" becomes "tar: no space".
        return m_first + ": " + m_second.trimmed();
    case Kind::invalidSignature:
        return localizedText("Die Update-Information ist nicht von " + name + " signiert.",
                             "The update information is not signed by " + name + ".");
    case Kind::wrongApp:
        return localizedText("Das Paket gehört zu einer anderen App.",
                             "The package belongs to a different app.");
    case Kind::damaged:
        return localizedText("Das Paket ist beschädigt. Bitte später noch einmal versuchen.",
                             "The package is damaged. Please try again later.");
    case Kind::notAnApp:
        return localizedText("Das Paket enthält keine App.",
                             "The package does not contain an app.");
    }
    // Every kind returns above; this covers a value outside the enum.
    return {};
}
