#pragma once

class QSaveFile;

namespace SaveFile {

// Opens file for writing without Qt's write buffer. Buffered, a write that fails only when the
// buffer is flushed (disk full, file size limit) goes unnoticed and commit() still replaces the
// target with the cut-off file; unbuffered, the failing write() returns -1 and commit() refuses.
bool openForWriting(QSaveFile &file);

} // namespace SaveFile
