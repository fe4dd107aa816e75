/*
 * Checks who owns a socket path when one or more SingleInstance objects use it. Each test works on
 * a path in its own temporary directory, so runs do not meet. The binary has two roles: main()
 * normally runs the tests, but when started with --hand-over and a path it acts as the second
 * instance and reports the result through its exit code.
 */
#include "shell/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceHandsOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("leaftarn.socket");
        SingleInstance first(path);
        QVERIFY(!first.handOverToRunning(200));
        QVERIFY(first.listen());
        // Attached before the second process starts, so the signal cannot be missed.
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);

        // The second one answers from its own thread of control: a blocking hand-over here
        // would starve the first one's event loop, so it runs in another process.
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), {"--hand-over", path});
        // Waiting here spins the event loop, which lets the first instance answer.
        QTRY_COMPARE(reopened.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
    }

    void listenRefusedWhileAnotherListens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("leaftarn.socket");
        SingleInstance first(path);
        QVERIFY(first.listen());
        SingleInstance second(path);
        QVERIFY(!second.listen());
    }

    void staleSocketIsTakenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("leaftarn.socket");
        QFile stale(path);
        // Opening for writing creates a plain file at the path with nobody listening behind it.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(path);
        QVERIFY(!instance.handOverToRunning(200));
        QVERIFY(instance.listen());
    }

    void socketInRuntimeDir()
    {
        QVERIFY(SingleInstance::defaultSocketPath().startsWith(
            qEnvironmentVariable("XDG_RUNTIME_DIR")));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Handled before QTest sees the arguments, since it would reject this option.
    if (argc == 3 && QByteArray(argv[1]) == "--hand-over") {
        SingleInstance second{QString::fromLocal8Bit(argv[2])};
        return second.handOverToRunning(3000) ? 0 : 1;
    }
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_single_instance.moc"
