/*
 * Runs the swap script with /bin/sh on small bundles in a temporary folder and looks at what is
 * left afterwards; two tests only inspect its text. init lays out an old bundle 1.4 and a new one
 * inside the work folder, and startScript adds the script there and passes it the process id to
 * wait for. The tests then compare the installed version, the backup, the work folder and the
 * marker, which tells which bundle was started.
 */
#include "kit/SwapScript.h"
#include "platform/AppBundle.h"
#include "tests/support/UpdatePackages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace UpdatePackages;

class TestSwapScript : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_old, m_new, m_work, m_marker;

    // A process id that no longer runs.
    static qint64 endedProcess()
    {
        // QProcess reports an id of 0 once the program has ended, so the id is read before that.
        // waitForFinished also collects the process, which frees its id.
        QProcess p;
        p.start("/bin/true");
        p.waitForStarted();
        const qint64 pid = p.processId();
        p.waitForFinished();
        return pid;
    }

    QProcess *startScript(qint64 pid, const QString &newBundle, const QString &backup)
    {
        const QString script = m_work + "/" + SwapScript::fileName;
        // The script lies inside the folder it removes as its last step. Its arguments must keep
        // the order of its header: PID, OLD, NEW, BACKUP, WORK.
        writeFile(script, SwapScript::text("LEAF", "1.5 (3)").toUtf8());
        auto *p = new QProcess(this);
        p->start("/bin/sh", {script, QString::number(pid), m_old, newBundle, backup, m_work});
        return p;
    }

    static QString versionOf(const QString &bundle)
    {
        return AppBundle(bundle).shortVersion().value_or("none");
    }

private slots:
    void init()
    {
        // A folder named after the running test keeps the tests apart, though they share m_dir.
        const QString root = m_dir.path() + "/" + QString(QTest::currentTestFunction());
        m_old = root + "/install/LeafTarn.app";
        m_work = root + "/TarnKit-Update-TEST";
        m_new = m_work + "/neu/LeafTarn.app";
        m_marker = root + "/marker";
        writeBundle(m_old, BundleSpec{.version = "1.4", .build = "212"}, m_marker);
        writeBundle(m_new, BundleSpec{}, m_marker);
    }

    void beginsWithItsHeader()
    {
        const QStringList lines = SwapScript::text("LEAF", "1.5 (3)").split('\n');
        QCOMPARE(lines.value(0), QString("#!/bin/sh"));
        QCOMPARE(lines.value(1), QString("# TarnKit: LEAF-Update auf 1.5 (3)"));
        QCOMPARE(lines.value(2),
                 QString(R"(PID="$1"; OLD="$2"; NEW="$3"; BACKUP="$4"; WORK="$5")"));
        QCOMPARE(lines.value(6), QString("  [ $i -gt 3000 ] && exit 1      # nach 10 Minuten "
                                         "aufgeben, die alte Version bleibt"));
        QCOMPARE(lines.last(), QString(R"(rm -rf "$WORK")"));
        QCOMPARE(SwapScript::backupPath("/opt/apps/LeafTarn.app"),
                 QString("/opt/apps/.LeafTarn.app.vor-update"));
    }

    void controlCharactersCannotLeaveTheComment()
    {
        // The line feed, the carriage return and U+2028 each become one space, hence the two
        // spaces before x. Left in place, the line feed would end the comment and sh would run the
        // rest as a command.
        const QString text =
            SwapScript::text("LE\nAF", QString::fromUtf8("1.5\nrm -rf /\r\u2028x"));
        QCOMPARE(text.split('\n').value(1),
                 QString::fromUtf8("# TarnKit: LE AF-Update auf 1.5 rm -rf /  x"));
        QCOMPARE(text.count('\n'), SwapScript::text("LEAF", "1.5").count('\n'));
    }

    void swapsAndStartsTheNewBundle()
    {
        QProcess *script = startScript(endedProcess(), m_new, SwapScript::backupPath(m_old));
        QVERIFY(script->waitForFinished(20000));
        QCOMPARE(script->exitCode(), 0);
        QCOMPARE(versionOf(m_old), QString("1.5"));
        QVERIFY(!QFileInfo::exists(SwapScript::backupPath(m_old)));
        QVERIFY(!QFileInfo::exists(m_work));
        // The copy has to keep links as links.
        QVERIFY(QFileInfo(m_old + "/lib/libdemo.so").isSymLink());
        // The started bundle may write the marker after the script has ended, so this polls.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QByteArray("1.5"), 20000);
    }

    void waitsForTheProcessToEnd()
    {
        QProcess running;
        running.start("/bin/sleep", {"600"});
        QVERIFY(running.waitForStarted());
        QProcess *script = startScript(running.processId(), m_new, SwapScript::backupPath(m_old));
        // Running into the timeout is the wanted result: the script must still be waiting.
        QVERIFY(!script->waitForFinished(1000));
        QCOMPARE(versionOf(m_old), QString("1.4"));
        running.kill();
        // A killed process keeps its id until its parent collects it, so without this wait the
        // script could still see it as running.
        running.waitForFinished();
        QVERIFY(script->waitForFinished(20000));
        QCOMPARE(versionOf(m_old), QString("1.5"));
    }

    void failedCopyRestoresTheOldBundle()
    {
        QDir(m_new).removeRecursively();
        QProcess *script = startScript(endedProcess(), m_new, SwapScript::backupPath(m_old));
        QVERIFY(script->waitForFinished(20000));
        QCOMPARE(versionOf(m_old), QString("1.4"));
        QVERIFY(QFileInfo::exists(m_old + "/bin/leaftarn"));
        QVERIFY(!QFileInfo::exists(SwapScript::backupPath(m_old)));
        QVERIFY(!QFileInfo::exists(m_work));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QByteArray("1.4"), 20000);
    }

    void oldBundleThatCannotMoveStays()
    {
        // The folder named missing is never created, so moving the old bundle fails. The script
        // still ends with 0 and starts the old version.
        QProcess *script = startScript(endedProcess(), m_new, m_dir.path() + "/missing/backup");
        QVERIFY(script->waitForFinished(20000));
        QCOMPARE(script->exitCode(), 0);
        QCOMPARE(versionOf(m_old), QString("1.4"));
        QVERIFY(!QFileInfo::exists(m_work));
        QTRY_COMPARE_WITH_TIMEOUT(readFile(m_marker), QByteArray("1.4"), 20000);
    }
};

QTEST_GUILESS_MAIN(TestSwapScript)
#include "test_swap_script.moc"
