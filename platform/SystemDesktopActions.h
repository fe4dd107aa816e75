#pragma once

#include "platform/DesktopActions.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>

// The desktop's own handlers: URLs go to UrlOpener; revealing asks the file manager over
// D-Bus (org.freedesktop.FileManager1.ShowItems) and opens the item's folder when no file
// manager answers. GUI thread.
class SystemDesktopActions : public QObject, public DesktopActions {
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl &)>;

    // The session bus and UrlOpener::open.
    explicit SystemDesktopActions(QObject *parent = nullptr);
    // Another bus and opener, for tests.
    SystemDesktopActions(QDBusConnection bus, Opener opener, QObject *parent = nullptr);

    void open(const QUrl &url) override;
    void reveal(const QUrl &item) override;

signals:
    // A reveal is done: shown by the file manager, or its folder handed to the opener.
    void revealFinished(const QUrl &item, bool shownByFileManager);

private:
    void openFolderOf(const QUrl &item);

    QDBusConnection m_bus;
    Opener m_opener;
};
