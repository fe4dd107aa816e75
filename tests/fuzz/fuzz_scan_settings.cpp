#include "engine/ScanSettings.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (const auto s = ScanSettings::fromJson(doc.object())) {
        // A decoded value must survive its own round trip.
        if (!(ScanSettings::fromJson(s->toJson()) == s))
            __builtin_trap();
    }
    return 0;
}
