/*
 * Tests how payloads are signed, packed into an envelope and opened again with a public key. An
 * envelope is the base64url payload, a full stop and the base64url signature, which is raw r
 * followed by s, 64 bytes for P-256. The helpers join any payload with any signature, so
 * verifies_data can damage one part at a time and let verifies hand the rows to verifiedPayload.
 * Other tests sign in bulk, open a signature made by the openssl command, and check the decoder
 * and the hash helpers.
 */
#include "kit/OpenSslHandles.h"
#include "kit/Sha256.h"
#include "kit/SignedEnvelope.h"
#include "tests/support/TestKeys.h"
#include "tools/signing/EnvelopeSigner.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <openssl/pem.h>

namespace {

// The three high bytes start at offset 27, a multiple of 3, so they encode as the group -__- with
// both URL-safe letters. The length of 32 leaves two bytes over, so padded base64 ends in one =.
// verifies_data relies on both.
const QByteArray payload = "{\"product\":\"LEAF\",\"bytes\":\"\xfb\xff\xfe\"}";

EnvelopeSigner signer(const char *name = "test-p256-private.pem")
{
    return *EnvelopeSigner::fromPem(TestKeys::bytes(name));
}

QString publicKey(const char *name = "test-p256-public.b64")
{
    return TestKeys::publicKey(name);
}

QString envelopeOf(const QByteArray &bytes, const QByteArray &signature)
{
    return base64URLEncoded(bytes) + "." + base64URLEncoded(signature);
}

// Raw r || s of width bytes each from a DER ECDSA signature.
QByteArray rawFromDer(const QByteArray &der, int width)
{
    // d2i_ECDSA_SIG moves the pointer it is given past what it read, so it gets a pointer of its
    // own.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    EcdsaSigHandle sig(d2i_ECDSA_SIG(nullptr, &p, der.size()));
    if (!sig)
        return {};
    // DER drops leading zeros, so r and s vary in length. Padding on the left restores the width:
    // with width 32, an r of 31 bytes becomes a zero byte and then the 31. The width must fit the
    // curve.
    QByteArray raw(2 * width, '\0');
    auto *out = reinterpret_cast<unsigned char *>(raw.data());
    BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, width);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + width, width);
    return raw;
}

// A P-384 signature in raw form (48 + 48 bytes), which the kit must refuse.
QByteArray p384Signature(const QByteArray &bytes)
{
    const QByteArray pem = TestKeys::bytes("test-p384-private.pem");
    // The BIO reads pem in place without copying it, so pem must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()),
                                                  BIO_free);
    PKeyHandle key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    MdContextHandle context(EVP_MD_CTX_new());
    size_t length = 0;
    EVP_DigestSignInit(context.get(), nullptr, EVP_sha384(), nullptr, key.get());
    // Without an output buffer this reports the largest possible size. The second call sets length
    // to the size really written, and the array is cut to that.
    EVP_DigestSign(context.get(), nullptr, &length,
                   reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    QByteArray der(qsizetype(length), '\0');
    EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(der.data()), &length,
                   reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    der.resize(qsizetype(length));
    return rawFromDer(der, 48);
}

} // namespace

class TestSignedEnvelope : public QObject {
    Q_OBJECT
private slots:
    void verifies_data()
    {
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("opens");

        const QString key = publicKey();
        const QByteArray signature = signer().rawSignature(payload);
        const QString good = envelopeOf(payload, signature);
        const QString payloadPiece = good.section('.', 0, 0);
        const QString signaturePiece = good.section('.', 1, 1);
        // Without a - or _ here, the row with the standard alphabet would leave the payload piece
        // unchanged and prove nothing about it.
        QVERIFY(payloadPiece.contains('-') || payloadPiece.contains('_'));

        QTest::newRow("valid") << good << key << true;
        // Empty pieces are ignored; the number of non-empty ones has to be two.
        QTest::newRow("leading full stop") << "." + good << key << true;
        QTest::newRow("trailing full stop") << good + "." << key << true;
        QTest::newRow("doubled full stop") << payloadPiece + ".." + signaturePiece << key << true;
        QTest::newRow("standard alphabet in the pieces")
            << QString(good).replace('-', '+').replace('_', '/') << key << true;
        const QString padded = QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding));
        QVERIFY(padded.endsWith('='));
        QTest::newRow("padded payload piece") << padded + "." + signaturePiece << key << true;

        QByteArray altered = payload;
        // Flips the lowest bit of the r in product, 0x72 to 0x73, so the text reads psoduct under
        // the old signature.
        altered[3] = altered[3] ^ 0x01;
        QTest::newRow("altered payload") << envelopeOf(altered, signature) << key << false;
        QByteArray badSignature = signature;
        badSignature[40] = badSignature[40] ^ 0x01;
        QTest::newRow("altered signature") << envelopeOf(payload, badSignature) << key << false;
        QTest::newRow("wrong key") << good << publicKey("test-p256-other-public.b64") << false;
        QTest::newRow("signed by the other key")
            << signer("test-p256-other-private.pem").envelope(payload) << key << false;
        // Key and signature belong together here, so the refusal has to come from the curve or the
        // length of 96 bytes, not from a mismatch.
        QTest::newRow("P-384 key and signature") << envelopeOf(payload, p384Signature(payload))
                                                 << publicKey("test-p384-public.b64") << false;
        QTest::newRow("P-384 key") << good << publicKey("test-p384-public.b64") << false;
        QTest::newRow("Ed25519 key") << good << publicKey("test-ed25519-public.b64") << false;

        const QByteArray keyDer = QByteArray::fromBase64(key.toLatin1());
        // A DER parser can stop at the end of the key structure, so a byte after it has to be
        // noticed separately.
        QTest::newRow("key with a trailing byte")
            << good << QString::fromLatin1((keyDer + '\0').toBase64()) << false;
        QTest::newRow("key cut short")
            << good << QString::fromLatin1(keyDer.chopped(1).toBase64()) << false;
        // Keys must use the standard alphabet, unlike the envelope pieces. The row needs a + or /
        // in the test key, or the text would stay as it was and open.
        QTest::newRow("key in URL-safe letters")
            << good << QString(key).replace('+', '-').replace('/', '_') << false;
        QTest::newRow("key without padding") << good << QString(key).remove('=') << false;
        QTest::newRow("key with a line break")
            << good << key.left(64) + "\n" + key.mid(64) << false;
        QTest::newRow("empty key") << good << QString() << false;

        QTest::newRow("payload with a foreign character")
            << payloadPiece.left(4) + "*" + payloadPiece.mid(5) + "." + signaturePiece << key
            << false;
        // Here and in the next row characters are inserted, not replaced: a decoder that skipped
        // them would get the signed payload back and open it.
        QTest::newRow("payload with a blank")
            << payloadPiece.left(4) + " " + payloadPiece.mid(4) + "." + signaturePiece << key
            << false;
        QTest::newRow("padding inside the payload")
            << payloadPiece.left(4) + "==" + payloadPiece.mid(4) + "." + signaturePiece << key
            << false;
        QTest::newRow("signature with a foreign character")
            << payloadPiece + "." + signaturePiece.left(10) + "!" + signaturePiece.mid(11) << key
            << false;
        QTest::newRow("signature of 63 bytes")
            << envelopeOf(payload, signature.left(63)) << key << false;
        // The valid 64 bytes are still in front, so the whole length has to be checked.
        QTest::newRow("signature of 65 bytes")
            << envelopeOf(payload, signature + '\0') << key << false;
        // ECDSA takes r and s only from 1 to n - 1, n being the group order. Zero lies below that
        // range; 32 bytes of 0xff, which is 2^256 - 1, lie above it.
        QTest::newRow("zero signature")
            << envelopeOf(payload, QByteArray(64, '\0')) << key << false;
        QTest::newRow("r and s beyond the group order")
            << envelopeOf(payload, QByteArray(64, '\xff')) << key << false;
        QTest::newRow("one piece") << payloadPiece << key << false;
        QTest::newRow("three pieces") << good + "." + signaturePiece << key << false;
        QTest::newRow("empty") << QString() << key << false;
        QTest::newRow("only full stops") << "..." << key << false;
    }

    void verifies()
    {
        QFETCH(QString, envelope);
        QFETCH(QString, key);
        QFETCH(bool, opens);
        const auto result = verifiedPayload(envelope, key);
        // A failing QCOMPARE returns from the test, so the dereference below is reached only with
        // a value.
        QCOMPARE(result.has_value(), opens);
        if (opens)
            QCOMPARE(*result, payload);
    }

    void freshSignaturesAllVerify()
    {
        const EnvelopeSigner s = signer();
        const QString key = publicKey();
        QSet<QByteArray> seen;
        for (int i = 0; i < 300; ++i) {
            // The upper limit is left out, so lengths run from 1 to 199. fillRange writes whole
            // 32-bit words: of 10 bytes, 8 become random and the last 2 stay zero.
            QByteArray bytes(int(QRandomGenerator::global()->bounded(1, 200)), '\0');
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                                  bytes.size() / 4);
            const QString envelope = s.envelope(bytes);
            QCOMPARE(verifiedPayload(envelope, key), std::optional<QByteArray>(bytes));
            // Payloads of one to three bytes are all zero and may recur, so 300 distinct entries
            // call for signatures that differ even for equal payloads.
            seen.insert(envelope.section('.', 1).toLatin1());
        }
        QCOMPARE(seen.size(), 300);
    }

    void shortRAndSKeepTheirWidth()
    {
        // About one signature in 128 has an r or s below 2^248; find one and open it.
        const EnvelopeSigner s = signer();
        // This works only if signing the same payload again gives a new signature. At one hit in
        // 128, 20000 passes should bring about 156.
        for (int i = 0; i < 20000; ++i) {
            const QByteArray raw = s.rawSignature(payload);
            QCOMPARE(raw.size(), 64);
            // Byte 0 leads r and byte 32 leads s. Without padding such a signature would be
            // shorter than 64 bytes, and a short r would shift s.
            if (raw[0] == '\0' || raw[32] == '\0') {
                QCOMPARE(verifiedPayload(envelopeOf(payload, raw), publicKey()),
                         std::optional<QByteArray>(payload));
                return;
            }
        }
        QFAIL("no short r or s in 20000 signatures");
    }

    void opensWhatTheOpensslCommandSigned()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath("payload.json");
        const QString der = dir.filePath("signature.der");
        QFile file(data);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(payload);
        file.close();
        QProcess openssl;
        openssl.start("openssl", {"dgst", "-sha256", "-sign",
                                  TestKeys::path("test-p256-private.pem"), "-out", der, data});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile signature(der);
        QVERIFY(signature.open(QIODevice::ReadOnly));
        // The command writes DER, while the envelope holds raw r and s of 32 bytes each.
        const QByteArray raw = rawFromDer(signature.readAll(), 32);
        QCOMPARE(verifiedPayload(envelopeOf(payload, raw), publicKey()),
                 std::optional<QByteArray>(payload));
    }

    void decodesBase64URL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("10 characters get two pads")
            << "SGVsbG8gV29y" << QByteArray("Hello Wor") << true;
        // V2 holds 12 bits: the first 8 are W, the other 4 are 0110 and get dropped. Leftover bits
        // need not be zero.
        QTest::newRow("10 characters") << "SGVsbG8gV2" << QByteArray("Hello W") << true;
        QTest::newRow("11 characters") << "SGVsbG8gV29" << QByteArray("Hello Wo") << true;
        // One character past three full groups carries 6 bits, too few for a byte, so no padding
        // can complete it. Y=== fails for the same reason.
        QTest::newRow("13 characters") << "SGVsbG8gV29yb" << QByteArray() << false;
        QTest::newRow("URL-safe letters") << "-__-" << QByteArray("\xfb\xff\xfe") << true;
        QTest::newRow("standard letters") << "+//+" << QByteArray("\xfb\xff\xfe") << true;
        QTest::newRow("with its padding") << "YQ==" << QByteArray("a") << true;
        QTest::newRow("one pad of two") << "YQ=" << QByteArray("a") << true;
        QTest::newRow("three pads") << "Y===" << QByteArray() << false;
        QTest::newRow("pad in the middle") << "YQ==YQ==" << QByteArray() << false;
        QTest::newRow("line break") << "SGVs\nbG8=" << QByteArray() << false;
        QTest::newRow("blank") << "SGVs bG8=" << QByteArray() << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("SGVsbG8ä") << QByteArray() << false;
        // Empty text is valid and gives zero bytes, which differs from no result.
        QTest::newRow("empty") << "" << QByteArray("") << true;
    }

    void decodesBase64URL()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const auto decoded = base64URLDecoded(text);
        QCOMPARE(decoded.has_value(), valid);
        if (valid)
            QCOMPARE(*decoded, bytes);
    }

    void writesDigestsAsHex()
    {
        QByteArray digest(32, '\x42');
        digest[0] = 0;
        digest[1] = 15;
        digest[2] = 16;
        digest[31] = char(255);
        const QStringList hex = hexStrings(digest);
        QCOMPARE(hex.size(), 32);
        QCOMPARE(hex.mid(0, 3), QStringList({"00", "0f", "10"}));
        QCOMPARE(hex.last(), QString("ff"));

        Sha256 pieces;
        pieces.addData("a");
        pieces.addData("bc");
        // result() also starts the hash afresh, so it is read once into abc; the second call below
        // gives the digest of empty input.
        const QByteArray abc = pieces.result();
        QCOMPARE(abc, Sha256::hash("abc"));
        QCOMPARE(hexStrings(abc).join(QString()),
                 QString("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(pieces.result(), Sha256::hash(""));
    }
};

QTEST_GUILESS_MAIN(TestSignedEnvelope)
#include "test_signed_envelope.moc"
