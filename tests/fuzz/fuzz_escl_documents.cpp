/*
 * Feeds arbitrary bytes to the eSCL capabilities and status parsers, and traps if a parsed platen
 * or feeder input lists its resolutions in descending order anywhere.
 */
#include "platform/imagecapture/EsclCapabilities.h"
#include "platform/imagecapture/EsclStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto caps = imagecapture::EsclCapabilities::parse(xml)) {
        for (const auto *input : {&caps->platen, &caps->adfSimplex, &caps->adfDuplex}) {
            if (*input &&
                !std::is_sorted((*input)->resolutions.begin(), (*input)->resolutions.end()))
                __builtin_trap();
        }
    }
    imagecapture::EsclStatus::parse(xml);
    return 0;
}
