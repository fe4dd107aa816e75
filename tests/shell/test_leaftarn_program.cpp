#include <QFile>
#include <QProcess>
#include <QTest>
#include <unistd.h>

// The real program, started as a user would, offscreen in the test's own folders.
class TestLeafTarnProgram : public QObject {
    Q_OBJECT
private slots:
    void startsStaysUpAndHandsOverASecondLaunch()
    {
        QProcess first;
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(LEAFTARN_PROGRAM, {});
        QVERIFY(first.waitForStarted());
        // Up once its hand-over socket is there; a launch before that would be a first one too.
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/leaftarn-"
                               + QString::number(getuid()) + ".socket";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || first.state() != QProcess::Running,
                                 60000);
        QVERIFY2(first.state() == QProcess::Running, first.readAll().constData());
        QProcess second;
        second.start(LEAFTARN_PROGRAM, {});
        QVERIFY(second.waitForFinished(30000));
        const bool handedOver = second.exitStatus() == QProcess::NormalExit
                                && second.exitCode() == 0;
        QVERIFY(handedOver);
        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        const QByteArray output = first.readAll();
        QVERIFY2(!output.contains("QThread: Destroyed while thread"), output.constData());
        QVERIFY2(!output.contains("ASSERT"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestLeafTarnProgram)
#include "test_leaftarn_program.moc"
