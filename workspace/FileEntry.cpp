/*
 * Hashes an entry over the five fields that its equality compares.
 */
#include "workspace/FileEntry.h"

size_t qHash(const FileEntry &entry, size_t seed)
{
    return qHashMulti(seed, entry.url, entry.name, entry.isDirectory, entry.size,
                      entry.modified ? entry.modified->toMSecsSinceEpoch() : -1);
}
