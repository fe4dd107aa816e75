// Feeds arbitrary bytes to the update answer and manifest decoders, to base64url decoding and
// to envelope verification (with the test key and with the bytes' own tail as the key).
// Seeds: tests/fuzz/corpus/update (libFuzzer adds its finds to the first folder it is given;
// pass a scratch folder first to keep the seeds as they are).

#include "kit/SignedEnvelope.h"
#include "kit/UpdateAnswer.h"
#include "kit/UpdateManifest.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace {

// The test key of tests/keys/test-p256-public.b64.
const QString testKey =
    QStringLiteral("MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEoBoLwHU0D3k+XoS1v9YaxZrBanlC/"
                   "F0n2qmv38nydpq9McOuEjmrI2RcB20LWO3P6/nF8UvxDN44oFfzv2Zkwg==");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    if (const auto answer = UpdateAnswer::decode(bytes); answer && answer->manifest)
        verifiedPayload(*answer->manifest, testKey);
    if (const auto manifest = UpdateManifest::decode(bytes)) {
        const auto again = UpdateManifest::decode(QJsonDocument(manifest->toJson()).toJson());
        if (!again || !(*again == *manifest))
            __builtin_trap();
    }
    base64URLDecoded(text);
    verifiedPayload(text, testKey);
    const qsizetype split = text.lastIndexOf('|');
    if (split >= 0)
        verifiedPayload(text.left(split), text.mid(split + 1));
    return 0;
}
