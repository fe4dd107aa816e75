/*
 * Checks how the interface language is chosen between German and English. The rule is tested as a
 * plain function of two lists, the matching of user languages to a bundle's localizations as
 * another, and both together in a probe program started with its own Info.json and LANGUAGE. Using
 * a separate program lets a row choose both inputs, which this process, pinned to German, could
 * not vary.
 */
#include "kit/UiLanguage.h"
#include "platform/AppBundle.h"
#include "tests/support/BundleProbe.h"

#include <QTest>

class TestUiLanguage : public QObject {
    Q_OBJECT

    // Runs the probe from a bundle with this Info.json under LANGUAGE; its output lines.
    QStringList probe(const QByteArray &info, const QString &language,
                      const QByteArray &rewrittenInfo = {})
    {
        return BundleProbe::start(LANGUAGE_PROBE, info, rewrittenInfo, {{"LANGUAGE", language}});
    }

private slots:
    void rule_data()
    {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");
        // Rows using this list have both languages, so the preference decides. Where one of the
        // two is missing, the answer is German whatever the user prefers, even for a bundle with
        // English alone.
        const QStringList both{"Base", "de", "en"};
        QTest::newRow("only German") << QStringList{"Base", "de"} << QStringList{"de"} << "de";
        QTest::newRow("only English") << QStringList{"en"} << QStringList{"en"} << "de";
        QTest::newRow("none") << QStringList{} << QStringList{} << "de";
        QTest::newRow("Base only") << QStringList{"Base"} << QStringList{} << "de";
        // “De” does not count as German here, so the bundle has English only and the answer falls
        // back to German.
        QTest::newRow("prefix is case-sensitive")
            << QStringList{"De", "en"} << QStringList{"en"} << "de";
        QTest::newRow("regional entries count")
            << QStringList{"de-AT", "en-GB"} << QStringList{"en-GB"} << "en";
        QTest::newRow("English first") << both << QStringList{"en", "de"} << "en";
        QTest::newRow("German first") << both << QStringList{"de", "en"} << "de";
        // Unlike localizations, preferences match in capitals too: “DE-at” counts as German.
        QTest::newRow("German in capitals") << both << QStringList{"DE-at"} << "de";
        // With both languages present, a preference that is not German gives English, and so does
        // an empty list.
        QTest::newRow("other language") << both << QStringList{"fr"} << "en";
        QTest::newRow("no preference matched") << both << QStringList{} << "en";
    }

    void rule()
    {
        QFETCH(QStringList, localizations);
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        QCOMPARE(uiLanguage(localizations, preferred), expected);
    }

    void ordersLocalizationsByPreference_data()
    {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QStringList>("userLanguages");
        QTest::addColumn<QStringList>("expected");
        const QStringList both{"Base", "de", "en"};
        // Both British forms lead to “en”, which is listed once, at the place of its first match.
        QTest::newRow("regional English, then German")
            << both << QStringList{"en-GB", "en-Latn-GB", "de"} << QStringList{"en", "de"};
        QTest::newRow("nothing matches") << both << QStringList{"fr-FR", "fr"} << QStringList{};
        QTest::newRow("underscore form") << both << QStringList{"de_CH"} << QStringList{"de"};
        // The full tag is taken over the plain language, and “en” is not added behind it.
        QTest::newRow("exact region wins")
            << QStringList{"en", "en-GB", "de"} << QStringList{"en-GB"} << QStringList{"en-GB"};
        QTest::newRow("Base never preferred")
            << QStringList{"Base"} << QStringList{"Base"} << QStringList{};
    }

    void ordersLocalizationsByPreference()
    {
        QFETCH(QStringList, localizations);
        QFETCH(QStringList, userLanguages);
        QFETCH(QStringList, expected);
        QCOMPARE(AppBundle::preferredLocalizations(localizations, userLanguages), expected);
    }

    void followsTheRunningBundleAndLanguage_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QByteArray both = R"({"localizations": ["de", "en"]})";
        QTest::newRow("English user") << both << "en"
                                      << "en";
        QTest::newRow("German user") << both << "de"
                                     << "de";
        QTest::newRow("Austrian user") << both << "de_AT"
                                       << "de";
        // French matches no localization, so the rule gets an empty preference list and gives
        // English.
        QTest::newRow("French user") << both << "fr"
                                     << "en";
        // LANGUAGE holds a colon-separated list, first choice first.
        QTest::newRow("British, then German") << both << "en_GB:de"
                                              << "en";
        // French drops out in the matching, so “de” is the first preference the rule sees.
        QTest::newRow("French, then German") << both << "fr:de"
                                             << "de";
        QTest::newRow("German-only bundle")
            << QByteArray(R"({"localizations": ["Base", "de"]})") << "en"
            << "de";
        // A string in place of the array counts as no localizations, hence German even for an
        // English user.
        QTest::newRow("localisations not a list")
            << QByteArray(R"({"localizations": "de en"})") << "en"
            << "de";
        QTest::newRow("no bundle") << QByteArray() << "en"
                                   << "de";
    }

    void followsTheRunningBundleAndLanguage()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(probe(info, language), QStringList{expected});
    }

    void readsTheBundleEachTime()
    {
        // The probe gives one line for each state of Info.json; a value kept from the first
        // reading would give “en” twice.
        QCOMPARE(probe(R"({"localizations": ["de", "en"]})", "en", R"({"localizations": ["de"]})"),
                 QStringList({"en", "de"}));
    }

    void thisProcessIsPinnedToGerman()
    {
        // The test runner pins LANGUAGE=de, and a test executable runs from no bundle.
        QCOMPARE(uiLanguage(), QString("de"));
        // The German text comes first. Swapped arguments would still compile and show the wrong
        // language.
        QCOMPARE(localizedText("Deutsch", "English"), QString("Deutsch"));
    }
};

QTEST_GUILESS_MAIN(TestUiLanguage)
#include "test_ui_language.moc"
