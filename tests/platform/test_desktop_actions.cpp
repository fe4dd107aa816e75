/*
 * Checks how SystemDesktopActions reveals items and opens URLs, using a private D-Bus daemon in
 * place of the user's session bus. The tests pass in a connection and a callback that records
 * URLs, so no desktop program is started. When a file manager answers on the bus, the item goes to
 * its ShowItems method; when none answers, or there is no bus, the callback gets the folder around
 * the item.
 */
#include "platform/SystemDesktopActions.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bus daemon of our own with no activatable services, so nothing outside the test answers.
class PrivateBus {
public:
    // Writes the configuration, starts the daemon and takes the bus address from the first line it
    // prints. If a step fails, the address stays empty and isUp() returns false.
    PrivateBus()
    {
        const QString config = m_dir.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // With unix:dir= the daemon picks the socket name itself, which is why its address has to
        // be read back.
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=" +
                   m_dir.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        // --nofork keeps the daemon a direct child of this process, so that kill() in the
        // destructor reaches it.
        m_daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Qt keeps named connections in a registry for the whole process, so they are dropped by name
    // here. The daemon has ended before the members go, and with them the folder holding its
    // socket.
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    bool isUp() const { return !m_address.isEmpty(); }
    // Qt returns the existing connection for a name already in use, so names must differ within a
    // test. Later tests can reuse "client" because the destructor has released it.
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

} // namespace

// Stands in for the desktop's file manager on the private bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // One entry per ShowItems call, so the tests see both the number of calls and their URIs.
    QList<QStringList> shown;

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

class TestDesktopActions : public QObject {
    Q_OBJECT

private slots:
    void revealAsksTheFileManager()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        QDBusConnection service = bus.connect("fileManager");
        QVERIFY(service.isConnected());
        FakeFileManager manager;
        // The object is registered before the service name, so whoever finds the name also finds
        // the object.
        QVERIFY(service.registerObject("/org/freedesktop/FileManager1", &manager,
                                       QDBusConnection::ExportScriptableSlots));
        QVERIFY(service.registerService("org.freedesktop.FileManager1"));

        QList<QUrl> opened;
        SystemDesktopActions actions(bus.connect("client"),
                                     [&](const QUrl &url) { opened << url; });
        QSignalSpy finished(&actions, &SystemDesktopActions::revealFinished);
        const QUrl item = QUrl::fromLocalFile("/home/jo/Belege/Rechnung März.pdf");
        actions.reveal(item);
        // The fake file manager lives in this same process; the waiting runs the event loop that
        // delivers its call.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        // The URI arrives percent-encoded as UTF-8: the blank becomes %20 and the "ä" becomes
        // %C3%A4.
        QCOMPARE(manager.shown,
                 QList<QStringList>{{"file:///home/jo/Belege/Rechnung%20M%C3%A4rz.pdf"}});
        QVERIFY(opened.isEmpty());
    }

    void revealWithoutFileManagerOpensTheFolder()
    {
        PrivateBus bus;
        QVERIFY(bus.isUp());
        QList<QUrl> opened;
        SystemDesktopActions actions(bus.connect("client"),
                                     [&](const QUrl &url) { opened << url; });
        QSignalSpy finished(&actions, &SystemDesktopActions::revealFinished);
        // No one owns the file manager's name on this bus, so the call fails and the fallback
        // runs.
        actions.reveal(QUrl::fromLocalFile("/home/jo/Belege/Rechnung.pdf"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile("/home/jo/Belege")});
    }

    void withoutBusOpensTheFolderAndOpenPassesTheUrl()
    {
        QList<QUrl> opened;
        // No connection of this name was ever made, so the object starts out disconnected.
        SystemDesktopActions actions(QDBusConnection("nirgends"),
                                     [&](const QUrl &url) { opened << url; });
        // A folder is revealed by opening its parent, here /home/jo. The check below does not
        // wait, so without a bus the callback must run before reveal returns.
        actions.reveal(QUrl::fromLocalFile("/home/jo/Belege"));
        actions.open(QUrl::fromLocalFile("/home/jo/Belege/Rechnung.pdf"));
        actions.open(QUrl("https://example.invalid/hilfe"));
        // An empty URL must not reach the callback: the four calls leave three entries.
        actions.open(QUrl());
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile("/home/jo"),
                                      QUrl::fromLocalFile("/home/jo/Belege/Rechnung.pdf"),
                                      QUrl("https://example.invalid/hilfe")}));
    }
};

QTEST_GUILESS_MAIN(TestDesktopActions)
#include "test_desktop_actions.moc"
