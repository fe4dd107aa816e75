#include "engine/sane/SaneScanner.h"
#include "platform/ProcessEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList variables{"LD_LIBRARY_PATH", "DYLD_LIBRARY_PATH", "SANE_CONFIG_DIR"};

QStringList current()
{
    QStringList values;
    for (const QString &name : variables)
        values << QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData()));
    return values;
}

// What a child started with the program's start environment sees.
QStringList inChild()
{
    QProcess sh;
    sh.setProcessEnvironment(ProcessEnvironment::atStart());
    sh.start("/bin/sh", {"-c", R"(printf '%s\n%s\n%s' "$LD_LIBRARY_PATH" "$DYLD_LIBRARY_PATH" )"
                               R"("$SANE_CONFIG_DIR")"});
    sh.waitForFinished();
    return QString::fromLocal8Bit(sh.readAllStandardOutput()).split('\n');
}

} // namespace

class TestSaneEnvironment : public QObject {
    Q_OBJECT
private slots:
    void pointsSaneAtThePrivateFolder()
    {
        const QStringList original = current();
        QTemporaryDir bundle;
        QVERIFY(bundle.isValid());

        // No install folder, or one without a private SANE folder: nothing changes.
        SaneScanner::configureEnvironment(std::nullopt);
        QCOMPARE(current(), original);
        QVERIFY(QDir(bundle.path()).mkpath("lib/leaftarn"));
        QVERIFY(QDir(bundle.path()).mkpath("resources"));
        SaneScanner::configureEnvironment(bundle.path());
        QCOMPARE(current(), original);

        // Without resources only the library paths move.
        QTemporaryDir bare;
        QVERIFY(QDir(bare.path()).mkpath("lib/leaftarn/sane"));
        SaneScanner::configureEnvironment(bare.path());
        const QString bareSane = bare.path() + "/lib/leaftarn/sane";
        QCOMPARE(current(), (QStringList{bareSane, bareSane, original[2]}));

        // The whole install: the configuration folder need not exist yet.
        QVERIFY(QDir(bundle.path()).mkpath("lib/leaftarn/sane"));
        SaneScanner::configureEnvironment(bundle.path());
        const QString sane = bundle.path() + "/lib/leaftarn/sane";
        QCOMPARE(current(), (QStringList{sane, sane, bundle.path() + "/resources/sane.d"}));

        // Children get the environment the program was started with.
        QCOMPARE(inChild(), original);
    }
};

QTEST_GUILESS_MAIN(TestSaneEnvironment)
#include "test_sane_environment.moc"
