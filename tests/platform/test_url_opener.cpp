/*
 * Starts a small probe program with a URL and checks what the desktop opener it launches receives.
 * The probe finds a shell script named xdg-open first on its PATH; the script records its
 * arguments and environment in a file inside the temporary folder, and the tests read that file
 * back. Both tests share this file, so each run has to delete it before the probe starts.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestUrlOpener : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString opened() const { return m_dir.filePath("opened"); }

    // Runs the probe with a stand-in xdg-open first on its PATH, which writes its argument
    // count, its arguments and its environment to opened(). The probe's exit code.
    int runProbe(const QString &url)
    {
        // A record from an earlier row would otherwise satisfy the wait for a new one, or spoil
        // the check that nothing was opened.
        QFile::remove(opened());
        const QString bin = m_dir.filePath("bin");
        QFile opener(bin + "/xdg-open");
        if (!QFileInfo::exists(opener.fileName())) {
            if (!m_dir.isValid() || !QDir().mkpath(bin) || !opener.open(QIODevice::WriteOnly))
                return -1;
            const QByteArray out = QFile::encodeName(opened());
            opener.write("#!/bin/sh\n{ printf '%s\\n' \"$#\" \"$@\"; env; } > '" + out +
                         ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin + ":" + env.value("PATH"));
        env.insert("LD_LIBRARY_PATH", "/vom/start");
        // Removed here, so it can reach the opener only if the probe sets it and passes it on.
        env.remove("LEAFTARN_NACH_DEM_START");
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(OPENER_PROBE, {url});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit)
            return -1;
        return probe.exitCode();
    }

    QStringList openedLines() const
    {
        QFile file(opened());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split('\n');
    }

private slots:
    void opensWithTheStartEnvironment_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("argument");
        QTest::newRow("web address") << "https://leaftarn.example/paket?v=1.5"
                                     << "https://leaftarn.example/paket?v=1.5";
        QTest::newRow("file with blank and umlaut")
            << "file:///tmp/Gr%C3%BC%C3%9Fe an alle.pdf"
            << "file:///tmp/Gr%C3%BC%C3%9Fe%20an%20alle.pdf";
    }

    void opensWithTheStartEnvironment()
    {
        QFETCH(QString, url);
        QFETCH(QString, argument);
        QCOMPARE(runProbe(url), 0);
        // The probe may end before the opener has written its record, so the file is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(opened()), 20000);
        const QStringList lines = openedLines();
        // A count of 1 shows that the address arrived as one argument, with its blanks as %20.
        QCOMPARE(lines.mid(0, 2), (QStringList{"1", argument}));
        QVERIFY(lines.contains("LD_LIBRARY_PATH=/vom/start"));
        QVERIFY(lines.filter(QRegularExpression("^LEAFTARN_NACH_DEM_START=")).isEmpty());
    }

    void relativeAddressIsNotOpened()
    {
        // Refused before anything is started.
        QCOMPARE(runProbe("--help"), 1);
        QVERIFY(!QFileInfo::exists(opened()));
    }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "test_url_opener.moc"
