/*
 * Loads arbitrary bytes as a profile file and, if they decode, matches the profiles against one
 * fixed device; the match itself is not judged.
 */
#include "engine/ScannerProfiles.h"

#include <QTemporaryFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // loadFile opens the file by name, so the buffered bytes have to be written out first.
    file.flush();
    const auto profiles = ScannerProfiles::loadFile(file.fileName());
    if (profiles) {
        const ScannerDevice device{ScannerBackendKind::sane, "fujitsu:1", "F", "fi-7160", ""};
        ScannerProfiles::firstMatch(*profiles, device);
    }
    return 0;
}
