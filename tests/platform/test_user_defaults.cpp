/*
 * Checks that settings written through one UserDefaults object can be read through another, that
 * JSON values are stored as compact text, and that the settings file lies below XDG_CONFIG_HOME.
 */
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

class TestUserDefaults : public QObject {
    Q_OBJECT
private slots:
    void readsDefaultsAndWrites()
    {
        UserDefaults d;
        // The fallbacks come back only while the keys are absent, so this test needs a store that
        // does not hold them yet.
        QCOMPARE(d.boolValue("scan.ocr", true), true);
        QCOMPARE(d.stringValue("scan.device", "none"), QString("none"));
        QVERIFY(!d.optionalString("scan.device").has_value());
        d.setBool("scan.ocr", false);
        d.setString("scan.device", QString::fromUtf8("sane|test:0 ü"));
        d.sync();
        UserDefaults other;
        QCOMPARE(other.boolValue("scan.ocr", true), false);
        QCOMPARE(other.stringValue("scan.device"), QString::fromUtf8("sane|test:0 ü"));
        other.remove("scan.device");
        QVERIFY(!other.contains("scan.device"));
    }

    void storesCompactJsonText()
    {
        UserDefaults d;
        d.setJson("scan.settings", QJsonObject{{"mode", "Gray"}, {"resolution", 200}});
        d.setJson("history.saved", QJsonArray{1, "a"});
        QCOMPARE(d.stringValue("scan.settings"), QString(R"({"mode":"Gray","resolution":200})"));
        QCOMPARE(d.jsonValue("history.saved")->toArray().size(), 2);
        // Text that does not parse as JSON reads as no value, just like a missing key.
        d.setString("broken", "{not json");
        QVERIFY(!d.jsonValue("broken").has_value());
        QVERIFY(!d.jsonValue("absent").has_value());
    }

    void lives_in_xdg_config_home()
    {
        UserDefaults d;
        d.setBool("setup.done", true);
        d.sync();
        // An unset variable gives an empty string and so a path starting at /LeafTarn; the test
        // run has to set XDG_CONFIG_HOME beforehand.
        const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/LeafTarn/LeafTarn.conf";
        QVERIFY2(QFile::exists(expected), qPrintable(expected));
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "test_user_defaults.moc"
