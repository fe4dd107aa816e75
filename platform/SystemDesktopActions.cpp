/*
 * Opens URLs through a replaceable opener and reveals items through an asynchronous D-Bus call to
 * the file manager. A missing bus or an error reply both lead to openFolderOf(). A reveal of a
 * valid item ends in revealFinished, which comes before reveal() returns if the bus is not
 * connected and otherwise once the reply is in.
 */
#include "platform/SystemDesktopActions.h"

#include "platform/UrlOpener.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

SystemDesktopActions::SystemDesktopActions(QObject *parent)
    : SystemDesktopActions(QDBusConnection::sessionBus(), UrlOpener::open, parent)
{
}

SystemDesktopActions::SystemDesktopActions(QDBusConnection bus, Opener opener, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_opener(std::move(opener))
{
}

void SystemDesktopActions::open(const QUrl &url)
{
    if (url.isValid())
        m_opener(url);
}

void SystemDesktopActions::reveal(const QUrl &item)
{
    if (!item.isValid())
        return;
    if (!m_bus.isConnected()) {
        openFolderOf(item);
        return;
    }
    // The service name doubles as the interface name. ShowItems takes a list of URIs and a startup
    // ID, left empty here.
    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath,
                                                       fileManagerService, "ShowItems");
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, item](QDBusPendingCallWatcher *finished) {
                // Deleted later because the watcher is still emitting this signal.
                finished->deleteLater();
                if (finished->isError()) {
                    openFolderOf(item);
                    return;
                }
                emit revealFinished(item, true);
            });
}

void SystemDesktopActions::openFolderOf(const QUrl &item)
{
    // Empty for a URL that is not a local file, in which case the opener is skipped. For
    // "/home/a/b.pdf" it is given "/home/a".
    const QString path = item.toLocalFile();
    if (!path.isEmpty())
        m_opener(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    emit revealFinished(item, false);
}
