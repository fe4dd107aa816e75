/*
 * Checks how AppBundle reads Info.json from a bundle folder, what it answers when the program runs
 * outside any bundle, and that the Info.json made by the build carries the project's version and
 * build number. The reading test is table-driven: a row holds the bytes of the file and the values
 * expected back, and the test writes those bytes into a fresh temporary folder before it builds an
 * AppBundle on it.
 */
#include "platform/AppBundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAppBundle : public QObject {
    Q_OBJECT
private slots:
    void readsItsInformation_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QStringList>("localizations");
        // A null text stands for "missing".
        QTest::newRow("complete")
            << QByteArray(R"({"identifier": "de.leaftarn.LeafTarn", "shortVersion": "1.4",
                             "build": "212", "localizations": ["Base", "de", "en"]})")
            << "de.leaftarn.LeafTarn"
            << "1.4"
            << "212" << QStringList{"Base", "de", "en"};
        // Values of the wrong type count as missing and are not converted: the number 1.4 does not
        // become the text "1.4". In the list, the 3 drops out and its neighbours stay.
        QTest::newRow("mistyped") << QByteArray(
                                         R"({"identifier": 7, "shortVersion": 1.4, "build": null,
                             "localizations": ["de", 3, "en"]})")
                                  << QString() << QString() << QString() << QStringList{"de", "en"};
        QTest::newRow("not an object")
            << QByteArray("[1, 2]") << QString() << QString() << QString() << QStringList{};
        // The null byte array makes the test write no file at all, unlike an empty one.
        QTest::newRow("no Info.json")
            << QByteArray() << QString() << QString() << QString() << QStringList{};
    }

    void readsItsInformation()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, identifier);
        QFETCH(QString, shortVersion);
        QFETCH(QString, build);
        QFETCH(QStringList, localizations);
        QTemporaryDir dir;
        if (!info.isNull()) {
            // The file lives in this block alone, so it is flushed and closed before AppBundle
            // reads the folder.
            QFile file(dir.filePath("Info.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(info);
        }
        const AppBundle bundle(dir.path());
        // QString compares null and empty as equal, so has_value() is checked separately for each
        // text.
        const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
        QCOMPARE(bundle.path(), dir.path());
        QCOMPARE(text(bundle.identifier()), identifier);
        QCOMPARE(bundle.identifier().has_value(), !identifier.isNull());
        QCOMPARE(text(bundle.shortVersion()), shortVersion);
        QCOMPARE(bundle.shortVersion().has_value(), !shortVersion.isNull());
        QCOMPARE(text(bundle.build()), build);
        QCOMPARE(bundle.build().has_value(), !build.isNull());
        QCOMPARE(bundle.localizations(), localizations);
    }

    void testsRunFromNoBundle()
    {
        QVERIFY(!AppBundle::bundleDir());
        QVERIFY(AppBundle::main().infoDictionary().isEmpty());
        QVERIFY(!AppBundle::main().shortVersion());
        QVERIFY(AppBundle::resourcesDir().endsWith("/resources"));
    }

    void buildWritesInfoFromTheProjectVersion()
    {
        // AppBundle takes the folder, so the file name is cut off the path first.
        const AppBundle built(QFileInfo(BUILD_INFO_JSON).path());
        QCOMPARE(built.shortVersion(), std::optional<QString>(PROJECT_VERSION_TEXT));
        QCOMPARE(built.build(), std::optional<QString>(BUILD_NUMBER_TEXT));
        QCOMPARE(built.identifier(), std::optional<QString>("de.leaftarn.LeafTarn"));
        QCOMPARE(built.localizations(), QStringList({"de", "en"}));
    }
};

QTEST_GUILESS_MAIN(TestAppBundle)
#include "test_app_bundle.moc"
