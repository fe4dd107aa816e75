/*
 * Maps the error code of a reply to a sentence for the user. Codes with a case here get a German
 * or English text chosen at the time of the call; the rest fall back to Qt's own wording.
 */
#include "kit/NetworkErrorText.h"

#include "kit/UiLanguage.h"

QString networkErrorText(const QNetworkReply &reply, bool cancelledByUser)
{
    switch (reply.error()) {
    // Aborting a reply gives this code whoever asked for it, so the caller has to remember whether
    // the user did; with false the text is the same as for TimeoutError.
    case QNetworkReply::OperationCanceledError:
        return cancelledByUser ? localizedText("Abgebrochen.", "Cancelled.")
                               : localizedText("Zeitüberschreitung bei der Anforderung.",
                                               "The request timed out.");
    case QNetworkReply::TimeoutError:
        return localizedText("Zeitüberschreitung bei der Anforderung.", "The request timed out.");
    case QNetworkReply::ConnectionRefusedError:
        return localizedText("Es konnte keine Verbindung zum Server hergestellt werden.",
                             "Could not connect to the server.");
    case QNetworkReply::HostNotFoundError:
        return localizedText("Es wurde kein Server mit dem angegebenen Hostnamen gefunden.",
                             "A server with the specified hostname could not be found.");
    case QNetworkReply::SslHandshakeFailedError:
        return localizedText("Es ist ein SSL-Fehler aufgetreten. Eine sichere Verbindung zum "
                             "Server kann nicht hergestellt werden.",
                             "An SSL error has occurred and a secure connection to the server "
                             "cannot be made.");
    case QNetworkReply::RemoteHostClosedError:
        return localizedText("Die Netzwerkverbindung wurde unterbrochen.",
                             "The network connection was lost.");
    // errorString() does not go through localizedText, so its language is not tied to the kit's.
    default:
        return reply.errorString();
    }
}
