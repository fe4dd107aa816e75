/*
 * Checks how the JSON records of the update service are decoded and how a service configuration
 * derives its values. The manifest tests start from one complete manifest and change a single key
 * or a few bytes of its text, so a failing row points at the rule it breaks. Both decoders return
 * an optional and report a failure through a reason string, and the tables require that reason to
 * be empty exactly when decoding succeeds. The last two tests cover the product code, the building
 * of service URLs and the built-in server and public key.
 */
#include "kit/OpenSslHandles.h"
#include "kit/ServiceConfiguration.h"
#include "kit/UpdateAnswer.h"
#include "kit/UpdateManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <openssl/x509.h>

namespace {

// Holds the eleven required keys and the two optional ones. Some rows edit the encoded text by
// searching for 123456 or "v":1, so those values must stay as they are and occur once; otherwise a
// replacement would miss or hit a second place.
QJsonObject completeManifest()
{
    return QJsonObject{{"v", 1},
                       {"product", "LEAF"},
                       {"platform", "linux"},
                       {"version", "1.4"},
                       {"build", "212"},
                       {"bundleId", "de.leaftarn.LeafTarn"},
                       {"minimumSystem", "12.0"},
                       {"url", "https://dienste.leaftarn.de/pakete/LeafTarn-1.4.zip"},
                       {"fileName", "LeafTarn-1.4.zip"},
                       {"size", 123456},
                       {"sha256", QString(64, 'a')},
                       {"notes", "Schneller."},
                       {"published", 1700000000.5}};
}

// The compact form writes no space after a colon. The row "largest v" searches for "v":1 and would
// find nothing in indented output, leaving the text unchanged and the row passing without testing
// its number.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The complete manifest with one key replaced; an undefined value removes it.
QByteArray with(const char *key, const QJsonValue &value)
{
    QJsonObject o = completeManifest();
    // Null is not undefined: it is inserted and the text carries the key with the value null. That
    // gives the "missing" and "null" rows different input.
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return json(o);
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table for
// the slot of the same name; that slot then runs once per row.
class TestUpdateRecords : public QObject {
    Q_OBJECT
private slots:
    void decodesTheManifest()
    {
        const auto m = UpdateManifest::decode(json(completeManifest()));
        QVERIFY(m);
        QCOMPARE(m->v, 1);
        QCOMPARE(m->product, QString("LEAF"));
        QCOMPARE(m->platform, QString("linux"));
        QCOMPARE(m->version, QString("1.4"));
        QCOMPARE(m->build, QString("212"));
        QCOMPARE(m->bundleId, std::optional<QString>("de.leaftarn.LeafTarn"));
        QCOMPARE(m->minimumSystem, std::optional<QString>("12.0"));
        QCOMPARE(m->url, QUrl("https://dienste.leaftarn.de/pakete/LeafTarn-1.4.zip"));
        QCOMPARE(m->fileName, QString("LeafTarn-1.4.zip"));
        QCOMPARE(m->size, 123456);
        QCOMPARE(m->sha256, QString(64, 'a'));
        QCOMPARE(m->notes, QString("Schneller."));
        QCOMPARE(m->published, 1700000000.5);
        // Encodes the decoded record and decodes it again. Both sides are optionals, so a second
        // decoding that fails also counts as a difference.
        QCOMPARE(UpdateManifest::decode(json(m->toJson())), m);
    }

    // An empty error column means that the wording is not checked, only that there is some reason.
    // Rows with a text pin the exact German message.
    void manifestCases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("error");

        // Every key here yields two rows, one without it and one with null, and each must name the
        // key. bundleId and minimumSystem are left out because they may be absent;
        // optionalKeysMayBeAbsentOrNull covers them.
        const char *required[] = {"v",        "product", "platform", "version", "build",    "url",
                                  "fileName", "size",    "sha256",   "notes",   "published"};
        for (const char *key : required) {
            QTest::addRow("%s missing", key) << with(key, QJsonValue::Undefined) << false
                                             << QString("Der Schlüssel „%1“ fehlt.").arg(key);
            QTest::addRow("%s null", key)
                << with(key, QJsonValue::Null) << false
                << QString("Der Schlüssel „%1“ hat keinen Wert.").arg(key);
        }
        QTest::newRow("size as a fraction")
            << with("size", 1.5) << false << "Der Wert von „size“ ist keine ganze Zahl.";
        QTest::newRow("size as a string")
            << with("size", "123456") << false << "Der Wert von „size“ ist keine ganze Zahl.";
        QTest::newRow("v as a string") << with("v", "1") << false << "";
        // This is 2^63, one more than a signed 64-bit integer can hold. The digits are placed in
        // the text directly, so the decoder has to notice the overflow itself.
        QTest::newRow("size beyond 64 bits")
            << QByteArray(json(completeManifest())).replace("123456", "9223372036854775808")
            << false << "";
        QTest::newRow("version as a number")
            << with("version", 1.4) << false << "Der Wert von „version“ ist kein Text.";
        QTest::newRow("build as a number") << with("build", 212) << false << "";
        QTest::newRow("published as a string") << with("published", "heute") << false << "";
        QTest::newRow("url as a number") << with("url", 5) << false << "";
        QTest::newRow("url that is no URL") << with("url", "https://dienste leaftarn.de/a b")
                                            << false << "Der Wert von „url“ ist keine URL.";
        QTest::newRow("empty url") << with("url", "") << false << "";
        QTest::newRow("bundleId as a number") << with("bundleId", 5) << false << "";
        // Optional means absent or null; a value of the wrong type still rejects the whole
        // manifest.
        QTest::newRow("minimumSystem as a list")
            << with("minimumSystem", QJsonArray{12}) << false << "";
        QTest::newRow("not JSON") << QByteArray("{\"v\": 1,") << false << "";
        QTest::newRow("a list") << QByteArray("[]") << false << "Die Daten sind kein JSON-Objekt.";
        // The byte 0xFF never occurs in UTF-8. It is put in after encoding because a QString could
        // not carry it into the JSON text.
        QTest::newRow("broken UTF-8")
            << with("notes", "x").replace("\"x\"", "\"\xff\"") << false << "";

        // From here on the rows are valid. An empty build is allowed, whereas an empty url is not.
        QTest::newRow("empty build") << with("build", "") << true << "";
        QTest::newRow("size written as 1e3") << with("size", 1e3) << true << "";
        // 2^63 - 1 still fits. As a double it would round to 2^63, the same as the rejected size
        // above, so integers must not be read by way of double.
        QTest::newRow("largest v")
            << QByteArray(json(completeManifest())).replace("\"v\":1", "\"v\":9223372036854775807")
            << true << "";
        QTest::newRow("published as an integer") << with("published", 17) << true << "";
        QTest::newRow("extra key") << with("channel", "beta") << true << "";
    }

    void manifestCases()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        QString reason;
        const auto m = UpdateManifest::decode(text, &reason);
        QCOMPARE(m.has_value(), valid);
        // A reason must be given on every failure and must stay empty on success.
        QCOMPARE(reason.isEmpty(), valid);
        if (!error.isEmpty())
            QCOMPARE(reason, error);
    }

    // Absent and null must decode to equal records, and toJson leaves an unset key out instead of
    // writing null.
    void optionalKeysMayBeAbsentOrNull()
    {
        QJsonObject o = completeManifest();
        o.remove("bundleId");
        o.remove("minimumSystem");
        const auto absent = UpdateManifest::decode(json(o));
        QVERIFY(absent);
        QVERIFY(!absent->bundleId && !absent->minimumSystem);
        QVERIFY(!absent->toJson().contains("bundleId"));
        QVERIFY(!absent->toJson().contains("minimumSystem"));
        o.insert("bundleId", QJsonValue::Null);
        o.insert("minimumSystem", QJsonValue::Null);
        QCOMPARE(UpdateManifest::decode(json(o)), absent);
    }

    void label_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("label");
        QTest::newRow("with build") << "1.4"
                                    << "212"
                                    << "1.4 (212)";
        QTest::newRow("empty build") << "2.0"
                                     << ""
                                     << "2.0";
        QTest::newRow("build 7") << "2.0"
                                 << "7"
                                 << "2.0 (7)";
        // Only a truly empty build drops the parentheses. A blank is not trimmed, so "2.0" and " "
        // give "2.0 ( )".
        QTest::newRow("blank build") << "2.0"
                                     << " "
                                     << "2.0 ( )";
    }

    void label()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, label);
        // Decoding serves only to get a filled record; version and build are then overwritten, and
        // label() must use the current values.
        UpdateManifest m = *UpdateManifest::decode(json(completeManifest()));
        m.version = version;
        m.build = build;
        QCOMPARE(m.label(), label);
    }

    // A null QString in the manifest column stands for an answer without a manifest; any other
    // text is the expected value.
    void answerCases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("manifest");
        QTest::newRow("nothing offered")
            << QByteArray(R"({"available": false})") << true << false << QString();
        QTest::newRow("manifest null")
            << QByteArray(R"({"available": true, "manifest": null})") << true << true << QString();
        QTest::newRow("manifest") << QByteArray(R"({"available": true, "manifest": "a.b"})") << true
                                  << true << "a.b";
        // Unknown keys are ignored whatever their type, and a manifest is kept even when available
        // is false.
        QTest::newRow("extra keys")
            << QByteArray(R"({"available": false, "message": 3, "manifest": "x"})") << true << false
            << "x";
        QTest::newRow("available missing")
            << QByteArray(R"({"manifest": "a.b"})") << false << false << QString();
        // Only a JSON boolean counts for available: "true", 1 and null are all refused, not
        // converted.
        QTest::newRow("available as a string")
            << QByteArray(R"({"available": "true"})") << false << false << QString();
        QTest::newRow("available as a number")
            << QByteArray(R"({"available": 1})") << false << false << QString();
        QTest::newRow("available null")
            << QByteArray(R"({"available": null})") << false << false << QString();
        QTest::newRow("manifest as an object")
            << QByteArray(R"({"available": true, "manifest": {}})") << false << false << QString();
        QTest::newRow("empty body") << QByteArray() << false << false << QString();
        QTest::newRow("HTML") << QByteArray("<html></html>") << false << false << QString();
    }

    void answerCases()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(bool, available);
        QFETCH(QString, manifest);
        QString reason;
        const auto answer = UpdateAnswer::decode(text, &reason);
        QCOMPARE(answer.has_value(), valid);
        QCOMPARE(reason.isEmpty(), valid);
        // A rejected answer has no value, so the comparisons below must not be reached.
        if (!valid)
            return;
        QCOMPARE(answer->available, available);
        QCOMPARE(answer->manifest.value_or(QString()), manifest);
        // QString treats null and empty as equal, so the line above cannot tell a missing manifest
        // from an empty one. This comparison does.
        QCOMPARE(answer->manifest.has_value(), !manifest.isNull());
    }

    void answerErrorNamesTheKey()
    {
        QString reason;
        QVERIFY(!UpdateAnswer::decode(R"({"manifest": null})", &reason));
        QCOMPARE(reason, QString("Der Schlüssel „available“ fehlt."));
    }

    void serviceConfiguration()
    {
        const ServiceConfiguration c(TarnApp::leaf, "leaf");
        QCOMPARE(c.productCode, QString("LEAF"));
        QVERIFY(c.app == TarnApp::leaf);
        QCOMPARE(c.server, ServiceConfiguration::productionServer());
        QCOMPARE(c.publicKey, ServiceConfiguration::productionPublicKey());
        // Upper case follows the full Unicode rules, where ß becomes two letters: six characters
        // turn into seven. Mapping character by character would leave the ß.
        QCOMPARE(ServiceConfiguration(TarnApp::leaf, QString::fromUtf8("straße")).productCode,
                 QString::fromUtf8("STRASSE"));

        const ServiceConfiguration test(TarnApp::leaf, "LEAF", QUrl("http://127.0.0.1:8080/base"),
                                        "key");
        QCOMPARE(test.server, QUrl("http://127.0.0.1:8080/base"));
        QCOMPARE(test.publicKey, QString("key"));
        // The path is appended to the base. Ordinary relative resolution would replace the last
        // segment and lose "base", giving /api/update/LEAF.
        QCOMPARE(test.serviceUrl("api/update/LEAF"),
                 QUrl("http://127.0.0.1:8080/base/api/update/LEAF"));
        QCOMPARE(c.serviceUrl("api/feedback").path(), QString("/api/feedback"));
    }

    void productionDefaults()
    {
        const QUrl server = ServiceConfiguration::productionServer();
        QCOMPARE(server.scheme(), QString("https"));
        QVERIFY(server.isValid() && !server.host().isEmpty());
        // Comparing addresses requires the function to return a reference to one lasting object,
        // not a fresh copy per call.
        QCOMPARE(&ServiceConfiguration::productionServer(),
                 &ServiceConfiguration::productionServer());

        const QString key = ServiceConfiguration::productionPublicKey();
        // 124 Base64 characters are 31 groups of three bytes, 93 in all; the two padding signs
        // take off two, which leaves the 91 checked below.
        QCOMPARE(key.size(), 124);
        QVERIFY(key.endsWith("=="));
        // By default Qt skips invalid characters. With this option a damaged key yields an empty
        // array, and the size check fails.
        const QByteArray der =
            QByteArray::fromBase64(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        QCOMPARE(der.size(), 91);
        // d2i_PUBKEY moves the pointer it is given past the bytes it has read, so it gets a
        // separate variable; der must stay alive during the call.
        const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
        PKeyHandle pkey(d2i_PUBKEY(nullptr, &p, der.size()));
        QVERIFY(pkey);
        char group[64] = {};
        size_t length = 0;
        // Parsing alone would accept a key on another curve, so the group name is checked as well.
        // prime256v1 is OpenSSL's name for P-256.
        QVERIFY(EVP_PKEY_get_utf8_string_param(pkey.get(), "group", group, sizeof group, &length));
        QCOMPARE(group, "prime256v1");
    }
};

// No widgets are used, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestUpdateRecords)
#include "test_update_records.moc"
