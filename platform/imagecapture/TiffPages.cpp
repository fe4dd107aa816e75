/*
 * Builds a whole little-endian TIFF in memory and writes it out in one go. For each page it
 * appends the pixels as a single strip, then any values too big for the directory, then the
 * directory itself. Offsets count from the start of the buffer, so a position can be recorded as
 * soon as its data is appended, and the link to each directory is patched in afterwards.
 */
#include "platform/imagecapture/TiffPages.h"

#include "platform/SaveFile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QtEndian>

namespace imagecapture {

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Overwrites four bytes that must already be in out; it does not grow the buffer.
void set32(QByteArray &out, qsizetype at, quint32 v)
{
    qToLittleEndian(v, out.data() + at);
}

struct Strip {
    QByteArray data;
    quint16 samples = 1;
    quint16 bits = 8;
    quint16 photometric = 1; // 0 white is zero, 1 black is zero, 2 RGB
};

Strip stripOf(const QImage &image)
{
    Strip s;
    const int w = image.width(), h = image.height();
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        s.bits = 1;
        // With white as zero, a set bit means black, so the buffer starts as an all-white page.
        s.photometric = 0;
        // Rows fill whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes.
        const int rowBytes = (w + 7) / 8;
        s.data.fill(0, qsizetype(rowBytes) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // pixel() resolves colour table and bit order, so both mono formats come out
                // alike, leftmost pixel in the highest bit. For x = 10 the bit is 0x80 >> 2 = 0x20
                // in the row's second byte.
                if (qGray(image.pixel(x, y)) < 128)
                    s.data[y * rowBytes + x / 8] =
                        char(s.data[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
            }
        }
        return s;
    }
    if (image.isGrayscale()) {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        // Copied row by row, because QImage pads its scan lines to four bytes and the strip must
        // not contain that padding.
        for (int y = 0; y < h; ++y)
            s.data.append(reinterpret_cast<const char *>(gray.constScanLine(y)), w);
        return s;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    s.samples = 3;
    s.photometric = 2;
    for (int y = 0; y < h; ++y)
        s.data.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(w) * 3);
    return s;
}

} // namespace

bool writeTiffPages(const QString &path, const QList<QImage> &pages)
{
    if (pages.isEmpty())
        return false;
    QByteArray out("II*\0", 4);
    put32(out, 0); // first IFD, set below
    // Where the offset of the next directory belongs: first in the header, then at the end of the
    // previous directory.
    qsizetype linkAt = 4;
    for (const QImage &page : pages) {
        const Strip s = stripOf(page);
        const quint32 stripAt = quint32(out.size());
        out.append(s.data);
        quint32 bitsAt = 0;
        // Three 16-bit values do not fit an entry's four-byte value field, so they are stored here
        // and the entry holds their offset.
        if (s.samples == 3) {
            bitsAt = quint32(out.size());
            put16(out, 8);
            put16(out, 8);
            put16(out, 8);
        }
        // TIFF wants a directory to begin at an even offset.
        if (out.size() % 2)
            out.append('\0');
        set32(out, linkAt, quint32(out.size()));
        struct Entry {
            quint16 tag, type;
            quint32 count, value;
        };
        // TIFF requires the entries in ascending order of tag.
        const QList<Entry> entries{
            {256, 4, 1, quint32(page.width())},
            {257, 4, 1, quint32(page.height())},
            {258, 3, s.samples, s.samples == 3 ? bitsAt : s.bits},
            {259, 3, 1, 1},
            {262, 3, 1, s.photometric},
            {273, 4, 1, stripAt},
            {277, 3, 1, s.samples},
            {278, 4, 1, quint32(page.height())},
            {279, 4, 1, quint32(s.data.size())},
        };
        put16(out, quint16(entries.size()));
        for (const Entry &e : entries) {
            put16(out, e.tag);
            put16(out, e.type);
            put32(out, e.count);
            // A single 16-bit value occupies the first two bytes of the field; the rest is
            // padding.
            if (e.type == 3 && e.count == 1) {
                put16(out, quint16(e.value));
                put16(out, 0);
            } else {
                put32(out, e.value);
            }
        }
        linkAt = out.size();
        // Zero ends the chain of pages unless the next round overwrites it.
        put32(out, 0);
    }
    QSaveFile file(path);
    if (!SaveFile::openForWriting(file))
        return false;
    // A failed write need not be checked here: QSaveFile remembers it and commit then answers
    // false.
    file.write(out);
    return file.commit();
}

} // namespace imagecapture
