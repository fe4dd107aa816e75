#include <QProcess>
#include <QTest>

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
        // Up and listening once a second launch can hand over to it.
        QProcess second;
        bool handedOver = false;
        for (int attempt = 0; attempt < 50 && !handedOver; ++attempt) {
            QTest::qWait(200);
            QVERIFY2(first.state() == QProcess::Running, first.readAll().constData());
            second.start(LEAFTARN_PROGRAM, {});
            QVERIFY(second.waitForFinished(15000));
            handedOver = second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0 &&
                         first.state() == QProcess::Running;
        }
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
