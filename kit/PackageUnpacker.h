#pragma once

#include <QString>

// Unpacks an update package (a zip archive) safely: no "..", no absolute paths, no writing
// through links, no links that point out of the folder, no device files or other special
// entries; modes become 0755 (folders and executables) or 0644.
class PackageUnpacker {
public:
    // Unpacks into folder, which must exist. Throws UpdateError: damaged for an unsafe entry,
    // tool("libarchive", …) for an archive that cannot be read or written out.
    static void unpack(const QString &zipPath, const QString &folder);
};
