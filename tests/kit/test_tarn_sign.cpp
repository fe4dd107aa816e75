/*
 * Runs the command named by TARN_SIGN as a separate process and checks its exit codes, its output
 * and the files it leaves. tarnSign passes arguments and standard input, and the results are read
 * back with the kit's own code, such as verifiedPayload for envelopes and BundleSeal for bundles.
 * The output of one command feeds the next: a key from keygen goes to sign, a manifest to answer.
 * The tests share one temporary folder, so their file names must not clash.
 */
#include "kit/BundleSeal.h"
#include "kit/Sha256.h"
#include "kit/SignedEnvelope.h"
#include "kit/UpdateAnswer.h"
#include "kit/UpdateManifest.h"
#include "tests/support/TestKeys.h"
#include "tests/support/UpdatePackages.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exit code is -1 when the program crashed or ran past the time limit. Output is kept in the
// first case and stays empty in the second.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run tarnSign(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(TARN_SIGN, args);
    p.write(input);
    // Ends standard input. A command that reads it to the end, as sign does when no file is named,
    // would otherwise wait for more.
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// QVERIFY leaves with a bare return, so this must return void; a failure marks the test as failed
// but does not stop the caller. The file closes on return, which puts the bytes on disk for the
// next command.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestTarnSign : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void makesKeyPairs()
    {
        const Run made = tarnSign({"keygen", file("new.pem")});
        QCOMPARE(made.exitCode, 0);
        const QString publicKey = QString::fromLatin1(made.out).trimmed();
        // A P-256 public key takes 91 bytes in DER. Base64 writes 4 characters for every 3 bytes
        // begun, so 31 groups make 124.
        QCOMPARE(publicKey.size(), 124);
        // This is mode 0600. Qt reports the rights of the current user next to those of the owner,
        // so both pairs are expected.
        QCOMPARE(QFile(file("new.pem")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(QString::fromLatin1(tarnSign({"public-key", file("new.pem")}).out).trimmed(),
                 publicKey);

        // An existing key is never overwritten.
        QFile key(file("new.pem"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray before = key.readAll();
        QVERIFY(tarnSign({"keygen", file("new.pem")}).exitCode != 0);
        key.seek(0);
        QCOMPARE(key.readAll(), before);

        const Run signedText = tarnSign({"sign", file("new.pem")}, "Hallo");
        QCOMPARE(signedText.exitCode, 0);
        QCOMPARE(verifiedPayload(QString::fromLatin1(signedText.out).trimmed(), publicKey),
                 std::optional<QByteArray>("Hallo"));
    }

    void signsFiles()
    {
        // The length is given because the first byte is zero, where a plain C string would end.
        writeFile(file("payload.bin"), QByteArray("\x00\x01\xfe\xff", 4));
        const Run r =
            tarnSign({"sign", TestKeys::path("test-p256-private.pem"), file("payload.bin")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(verifiedPayload(QString::fromLatin1(r.out).trimmed(),
                                 TestKeys::publicKey("test-p256-public.b64")),
                 std::optional<QByteArray>(QByteArray("\x00\x01\xfe\xff", 4)));
        QVERIFY(tarnSign({"sign", TestKeys::path("test-p384-private.pem"), file("payload.bin")})
                    .exitCode != 0);
    }

    void printsUpdateAnswers()
    {
        const QByteArray package(5000, 'z');
        writeFile(file("LeafTarn-1.5.zip"), package);
        const Run manifest =
            tarnSign({"manifest", "--package", file("LeafTarn-1.5.zip"), "--version", "1.5",
                      "--build", "3", "--url", "https://dienste.leaftarn.de/LeafTarn-1.5.zip",
                      "--notes", "Neu: schneller."});
        QCOMPARE(manifest.exitCode, 0);
        const auto m = UpdateManifest::decode(manifest.out);
        QVERIFY(m);
        // The label joins version and build. File name, size and hash come from the package, and
        // the two options not given stay unset.
        QCOMPARE(m->label(), QString("1.5 (3)"));
        QCOMPARE(m->product, QString("LEAF"));
        QCOMPARE(m->platform, QString(UpdateManifest::platformName));
        QCOMPARE(m->fileName, QString("LeafTarn-1.5.zip"));
        QCOMPARE(m->size, package.size());
        QCOMPARE(m->sha256, hexStrings(Sha256::hash(package)).join(QString()));
        QCOMPARE(m->notes, QString("Neu: schneller."));
        QVERIFY(!m->bundleId && !m->minimumSystem);
        writeFile(file("manifest.json"), manifest.out);

        const Run offer =
            tarnSign({"answer", TestKeys::path("test-p256-private.pem"), file("manifest.json")});
        QCOMPARE(offer.exitCode, 0);
        const auto answer = UpdateAnswer::decode(offer.out);
        QVERIFY(answer && answer->available && answer->manifest);
        const auto payload =
            verifiedPayload(*answer->manifest, TestKeys::publicKey("test-p256-public.b64"));
        // answer has to sign the bytes of the file as they are; the same JSON written anew with
        // other spacing would fail here.
        QCOMPARE(payload, std::optional<QByteArray>(manifest.out));

        const Run none = tarnSign({"answer", TestKeys::path("test-p256-private.pem")});
        QCOMPARE(none.exitCode, 0);
        const auto nothing = UpdateAnswer::decode(none.out);
        QVERIFY(nothing && !nothing->available && !nothing->manifest);
    }

    void sealsBundles()
    {
        const QString app = file("LeafTarn.app");
        UpdatePackages::writeBundle(app, {});
        const Run sealed = tarnSign({"seal", TestKeys::path("test-p256-private.pem"), app});
        QCOMPARE(sealed.exitCode, 0);
        const QString key = TestKeys::publicKey("test-p256-public.b64");
        // check returns no value for an intact bundle and otherwise the reason as text. The steps
        // below change this one sealed bundle in turn, and the link and the deleted file are put
        // back before the next change, so their order matters.
        QCOMPARE(BundleSeal::check(app, key), std::nullopt);
        QCOMPARE(BundleSeal::check(app, TestKeys::publicKey("test-p256-other-public.b64")),
                 std::optional<QString>("Das Siegel ist nicht gültig."));

        QFile::remove(app + "/lib/libdemo.so");
        // The new target exists, seen from the folder of the link, so it is the change of target
        // that gets reported.
        QFile::link("../resources/ScannerProfiles.json", app + "/lib/libdemo.so");
        QCOMPARE(BundleSeal::check(app, key),
                 std::optional<QString>("Datei verändert: lib/libdemo.so"));
        QFile::remove(app + "/lib/libdemo.so");
        QFile::link("libdemo.so.1", app + "/lib/libdemo.so");
        // A new link with the old target passes, so the target counts and not the link's age.
        QCOMPARE(BundleSeal::check(app, key), std::nullopt);
        QFile::remove(app + "/resources/ScannerProfiles.json");
        QCOMPARE(BundleSeal::check(app, key),
                 std::optional<QString>("Datei fehlt: resources/ScannerProfiles.json"));
        UpdatePackages::writeFile(app + "/resources/ScannerProfiles.json", R"({"profiles": []})");
        // Only the mode changes, not the content, and that is enough to count as a changed file.
        QFile::setPermissions(app + "/lib/libdemo.so.1",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(BundleSeal::check(app, key),
                 std::optional<QString>("Datei verändert: lib/libdemo.so.1"));

        // A link that leads out of the bundle must make seal fail.
        QFile::link("/etc/passwd", app + "/aussen");
        QVERIFY(tarnSign({"seal", TestKeys::path("test-p256-private.pem"), app}).exitCode != 0);
    }

    void refusesBadInput()
    {
        // Valid JSON, but with most manifest fields left out. Standard output must stay empty, so
        // that a caller who stores it gets no half-made answer.
        writeFile(file("broken.json"), R"({"v": 1, "product": "LEAF"})");
        const Run broken =
            tarnSign({"answer", TestKeys::path("test-p256-private.pem"), file("broken.json")});
        QVERIFY(broken.exitCode != 0);
        QVERIFY(broken.out.isEmpty());
        QVERIFY(tarnSign({"manifest", "--version", "1"}).exitCode != 0);
        QVERIFY(tarnSign({"frobnicate"}).exitCode != 0);
        QVERIFY(tarnSign({"sign", file("missing.pem")}).exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TestTarnSign)
#include "test_tarn_sign.moc"
