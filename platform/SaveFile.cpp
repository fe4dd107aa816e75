/*
 * Holds the open mode that LoginItem uses for its entry.
 */
#include "platform/SaveFile.h"

#include <QSaveFile>

namespace SaveFile {

bool openForWriting(QSaveFile &file)
{
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

} // namespace SaveFile
