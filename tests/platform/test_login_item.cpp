/*
 * Checks that LoginItem writes, replaces and removes the desktop entry that starts the program at
 * login, and that a failed write leaves the former entry in place. The tests point XDG_CONFIG_HOME
 * at a temporary folder and clear its autostart subfolder before each case. A written entry is
 * checked by desktop-file-validate and by undoing the escaping of its Exec line, which must give
 * back the original path.
 */
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Undoes the string-value escaping, then the Exec quoting, of a single quoted argument.
QString unquote(QString value)
{
    // Writing escapes for Exec first and for the string value second, so reading goes the other
    // way round. A backslash in the path stands as four in the file: this line makes them two, and
    // the loop below one.
    value.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (!value.startsWith(u'"') || !value.endsWith(u'"'))
        return {};
    value = value.mid(1, value.size() - 2);
    QString out;
    // A backslash lets the next character through as it is, and a doubled percent sign becomes a
    // single one.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size())
            ++i;
        else if (value[i] == u'%' && i + 1 < value.size() && value[i + 1] == u'%')
            ++i;
        out += value[i];
    }
    return out;
}

// Gives a null string when the file or the line is missing; unquote then returns null too, and the
// comparison with a path fails.
QString execLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    return {};
}

} // namespace

class TestLoginItem : public QObject {
    Q_OBJECT
private:
    // One folder serves all tests of the class, which is why init() clears it.
    QTemporaryDir m_config;

private slots:
    void init()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QDir(m_config.path() + "/autostart").removeRecursively();
    }

    void writesValidEntryAndRemovesIt_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("plain") << "/opt/LeafTarn.app/bin/leaftarn";
        QTest::newRow("blank") << "/home/a b/LeafTarn.app/bin/leaftarn";
        // Holds the characters that need a backslash inside quotes (double quote, backtick,
        // dollar, backslash) and %f, which would be a field code if the percent sign were not
        // doubled.
        QTest::newRow("reserved") << "/tmp/x\"y`z$HOME\\w%f;&|<>'~*?#()/leaftarn";
        QTest::newRow("umlaut") << QString::fromUtf8("/home/jürgen/Programme/leaftarn");
    }
    void writesValidEntryAndRemovesIt()
    {
        QFETCH(QString, executable);
        const LoginItem item(executable);
        QVERIFY(!item.isEnabled());
        // No value means success; otherwise enable() and disable() return an error text.
        QCOMPARE(item.enable(), std::nullopt);
        QVERIFY(item.isEnabled());
        const QString path = m_config.path() + "/autostart/leaftarn.desktop";
        QCOMPARE(LoginItem::entryPath(), path);

        QProcess validate;
        validate.start("desktop-file-validate", {path});
        QVERIFY(validate.waitForFinished());
        QCOMPARE(validate.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(validate.readAllStandardOutput()), QString());

        QCOMPARE(unquote(execLine(path)), executable);
        // Writing again replaces the entry.
        QCOMPARE(item.enable(), std::nullopt);
        QCOMPARE(unquote(execLine(path)), executable);

        QCOMPARE(item.disable(), std::nullopt);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!item.isEnabled());
        // Removing an entry that is already gone counts as success.
        QCOMPARE(item.disable(), std::nullopt);
    }

    void refusesPathThatCannotStandInEntry()
    {
        // A line break would end the Exec line in the middle of the path.
        const LoginItem item("/tmp/a\nb");
        QVERIFY(item.enable().has_value());
        QVERIFY(!item.isEnabled());
    }

    // The file size limit holds for every user, so the write fails also where folder
    // permissions would not stop it.
    void reportsFailedWriteAndKeepsOldEntry()
    {
        const LoginItem old("/old/leaftarn");
        QCOMPARE(old.enable(), std::nullopt);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing beyond the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write fails with an error instead.
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved;
        // Lowers the soft limit alone; the hard one stays, so the old value can be set again.
        none.rlim_cur = 0;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &none), 0);
        const auto error = LoginItem("/new/leaftarn").enable();
        // Restored before the checks, because a failing one returns at once and the limit would
        // then hold for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QCOMPARE(unquote(execLine(LoginItem::entryPath())), QString("/old/leaftarn"));
        // The failed attempt must not leave a half-written file beside the entry either.
        QCOMPARE(QDir(m_config.path() + "/autostart").entryList(QDir::Files),
                 QStringList{QFileInfo(LoginItem::entryPath()).fileName()});
    }

    void reportsFolderThatIsAFile()
    {
        // A plain file stands where the folder belongs, so the folder cannot be created.
        QFile blocker(m_config.path() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto error = LoginItem("/opt/leaftarn").enable();
        QVERIFY(error.has_value());
        QVERIFY(error->contains("autostart"));
        QVERIFY(blocker.remove());
    }
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "test_login_item.moc"
