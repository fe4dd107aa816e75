#include "engine/PDFExporter.h"
#include "engine/CancelFlag.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <fcntl.h>
#include <hpdf_doc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// High enough that small print stays sharp at 100 % zoom; clean paper compresses well at it.
constexpr int jpegQuality = 75;
// The library refuses pages outside this range (points).
constexpr double minPageSide = 3;
constexpr double maxPageSide = HPDF_MAX_PAGE_SIZE;
// The engine reads best at about this resolution; finer scans are reduced to it.
constexpr int recognitionDpi = 300;
// How often the writer looks at the cancel request while it waits for a page's text.
constexpr std::chrono::milliseconds cancelPoll(50);

// Characters 0x80…0x9F of WinAnsiEncoding; 0 where the code is unused.
constexpr char16_t winAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The text in the font's WinAnsi encoding; what it cannot encode becomes "?".
QByteArray toWinAnsi(const QString &text)
{
    QByteArray out;
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        const auto hit = std::find(std::begin(winAnsiHigh), std::end(winAnsiHigh), c);
        out.append(c != 0 && hit != std::end(winAnsiHigh)
                       ? char(0x80 + (hit - std::begin(winAnsiHigh)))
                       : '?');
    }
    return out;
}

bool isLineArt(const QImage &image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

bool isGray(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return true;
    case QImage::Format_Indexed8:
        return image.isGrayscale();
    default:
        return false;
    }
}

// The image as 8-bit gray or 24-bit colour, transparency laid onto white paper.
QImage compactImage(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_RGB888)
        return image;
    if (isGray(image) || isLineArt(image))
        return image.convertToFormat(QImage::Format_Grayscale8);
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

class PdfDocument {
public:
    PdfDocument() : m_doc(HPDF_New(nullptr, nullptr)) {}
    ~PdfDocument()
    {
        if (m_doc)
            HPDF_Free(m_doc);
    }
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;
    HPDF_Doc get() const { return m_doc; }
    bool failed() const { return HPDF_GetError(m_doc) != HPDF_OK; }

private:
    HPDF_Doc m_doc;
};

// The new file, written beside the target under a hidden name and moved over the target only
// when complete; removed again on every other path.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const QString &target) : m_target(target)
    {
        const QFileInfo info(target);
        // Replacing a link replaces the file it points to and keeps the link.
        m_destination = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
        const QString folder = QFileInfo(m_destination).absolutePath();
        struct stat existing {};
        const bool replacing =
            ::stat(QFile::encodeName(m_destination).constData(), &existing) == 0 &&
            S_ISREG(existing.st_mode);
        for (int attempt = 0; attempt < 8; ++attempt) {
            m_temp = folder + "/.leaftarn-" +
                     QString::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
            const int fd = ::open(QFile::encodeName(m_temp).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                if (replacing)
                    ::fchmod(fd, existing.st_mode & 07777);
                ::close(fd);
                m_created = true;
                return;
            }
            if (errno != EEXIST)
                break;
        }
        throw PDFExporter::ExportError("Datei kann nicht angelegt werden: " + m_target);
    }
    ~TemporaryTarget()
    {
        if (m_created && !m_committed)
            ::unlink(QFile::encodeName(m_temp).constData());
    }
    TemporaryTarget(const TemporaryTarget &) = delete;
    TemporaryTarget &operator=(const TemporaryTarget &) = delete;

    QByteArray path() const { return QFile::encodeName(m_temp); }

    // Flushes the new file to disk and moves it over the target.
    void commit()
    {
        const int fd = ::open(path().constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced ||
            ::rename(path().constData(), QFile::encodeName(m_destination).constData()) != 0)
            throw PDFExporter::ExportError("Datei kann nicht geschrieben werden: " + m_target);
        m_committed = true;
        const int dir = ::open(QFile::encodeName(QFileInfo(m_destination).absolutePath()),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    QString m_target, m_destination, m_temp;
    bool m_created = false, m_committed = false;
};

// The page image as an image object of doc: JPEG for colour and gray, CCITT G4 for line art.
// nullptr when it cannot be encoded.
HPDF_Image embedImage(HPDF_Doc doc, const QImage &source)
{
    if (isLineArt(source)) {
        const QImage mono = source.convertToFormat(QImage::Format_Mono);
        // The library's flag is the other way round: false means set bits are black.
        const bool setIsBlack =
            mono.colorCount() < 2 || qGray(mono.color(1)) < qGray(mono.color(0));
        QImage bits = mono;
        if (!setIsBlack)
            bits.invertPixels();
        return HPDF_Image_LoadRaw1BitImageFromMem(doc, bits.constBits(), bits.width(),
                                                  bits.height(), bits.bytesPerLine(), HPDF_FALSE,
                                                  HPDF_TRUE);
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(jpegQuality);
        if (!writer.write(compactImage(source)))
            return nullptr;
    }
    return HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE *>(jpeg.constData()),
                                     HPDF_UINT(jpeg.size()));
}

struct EngineDeleter {
    void operator()(tesseract::TessBaseAPI *engine) const
    {
        engine->End();
        delete engine;
    }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

// German and English LSTM models; nullptr when they cannot be loaded.
Engine loadEngine()
{
    Engine engine(new tesseract::TessBaseAPI);
    engine->SetVariable("debug_file", "/dev/null");
    if (engine->Init(nullptr, "deu+eng", tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

// Debian's engine runs each network layer on an OpenMP team of its own; with a worker per
// core that only makes the threads wait for each other, so this thread's pages run on it
// alone. The runtime comes with the engine's library: looked up, not linked.
void limitEngineThreads()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

// The page as the engine reads it fastest and best: 8-bit gray at no more than
// recognitionDpi. dpi becomes the resolution of the copy.
QImage recognitionImage(const QImage &image, int &dpi)
{
    QImage gray = compactImage(image);
    if (gray.format() != QImage::Format_Grayscale8)
        gray = gray.convertToFormat(QImage::Format_Grayscale8);
    if (dpi > recognitionDpi) {
        const double scale = double(recognitionDpi) / dpi;
        gray = gray.scaled(std::max(1, qRound(gray.width() * scale)),
                           std::max(1, qRound(gray.height() * scale)), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
        dpi = recognitionDpi;
    }
    return gray;
}

bool isSet(const CancelFlag *flag)
{
    return flag && flag->value();
}

// Recognises the pages of one export on worker threads, one per core but no more than there
// are pages, each with an engine of its own that it loads once. The workers take the pages in
// list order; the writer collects each page's lines in turn.
class RecognitionPool {
public:
    RecognitionPool(const QList<ScannedPage> &pages, const CancelFlag *cancel)
        : m_pages(pages), m_cancel(cancel), m_lines(size_t(pages.size()))
    {
        const qsizetype workers =
            std::min<qsizetype>(std::max(1, QThread::idealThreadCount()), pages.size());
        try {
            for (qsizetype i = 0; i < workers; ++i)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            // Fewer threads than asked for; without any, take() recognises on the caller's.
        }
    }
    ~RecognitionPool()
    {
        m_stopping = true;
        for (std::thread &worker : m_workers)
            worker.join();
    }
    RecognitionPool(const RecognitionPool &) = delete;
    RecognitionPool &operator=(const RecognitionPool &) = delete;

    // The lines of page index once it is recognised; nullopt when the export is cancelled
    // first.
    std::optional<QList<PDFExporter::TextLine>> take(qsizetype index)
    {
        if (m_workers.empty()) {
            const ScannedPage &page = m_pages[index];
            auto lines = PDFExporter::recognizeText(page.image, page.dpi, nullptr,
                                                    [this] { return stopped(); });
            return stopped() ? std::nullopt : std::optional(std::move(lines));
        }
        std::unique_lock lock(m_lock);
        while (!m_lines[size_t(index)]) {
            if (isSet(m_cancel))
                return std::nullopt;
            m_ready.wait_for(lock, cancelPoll);
        }
        return std::move(m_lines[size_t(index)]);
    }

private:
    bool stopped() const { return m_stopping || isSet(m_cancel); }

    void work()
    {
        Engine engine;
        bool loaded = false;
        for (;;) {
            const qsizetype index = m_next++;
            if (index >= m_pages.size() || stopped())
                return;
            const ScannedPage &page = m_pages[index];
            QList<PDFExporter::TextLine> lines;
            try {
                if (!loaded) {
                    engine = loadEngine();
                    loaded = true;
                }
                if (engine)
                    lines = PDFExporter::recognizeText(page.image, page.dpi, engine.get(),
                                                       [this] { return stopped(); });
            } catch (const std::exception &) {
                // This page stays without text; the next one gets a fresh engine.
                engine.reset();
                loaded = false;
                lines.clear();
            }
            // Lines cut short by a stop are no page's text.
            if (stopped())
                return;
            {
                std::lock_guard lock(m_lock);
                m_lines[size_t(index)] = std::move(lines);
            }
            m_ready.notify_all();
        }
    }

    const QList<ScannedPage> &m_pages;
    const CancelFlag *const m_cancel;
    std::atomic<qsizetype> m_next = 0;
    std::atomic<bool> m_stopping = false;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::vector<std::optional<QList<PDFExporter::TextLine>>> m_lines;
    std::vector<std::thread> m_workers;
};

} // namespace

QRectF PDFExporter::mediaBox(const QSize &pixels, int dpi)
{
    return QRectF(0, 0, double(pixels.width()) / double(dpi) * 72,
                  double(pixels.height()) / double(dpi) * 72);
}

bool PDFExporter::exportPages(const QList<ScannedPage> &pages, const QString &path, bool ocr,
                              const CancelFlag *cancel)
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const ScannedPage &page = pages[i];
        const QString number = QString::number(i + 1);
        if (page.image.isNull())
            throw ExportError("Seite " + number + " hat kein Bild.");
        if (page.dpi < 1)
            throw ExportError("Seite " + number + " hat keine gültige Auflösung (" +
                              QString::number(page.dpi) + " dpi).");
        const QRectF box = mediaBox(page.image.size(), page.dpi);
        if (std::min(box.width(), box.height()) < minPageSide ||
            std::max(box.width(), box.height()) > maxPageSide)
            throw ExportError("Seite " + number + " ist zu klein oder zu groß für eine PDF-Seite.");
    }

    TemporaryTarget target(path);
    PdfDocument doc;
    if (!doc.get())
        throw ExportError("PDF-Kontext konnte nicht erstellt werden.");
    HPDF_UseUTFEncodings(doc.get());
    HPDF_SetCurrentEncoder(doc.get(), "UTF-8");
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_TEXT | HPDF_COMP_IMAGE);
    HPDF_SetInfoAttr(doc.get(), HPDF_INFO_CREATOR, "LeafTarn");
    if (!pages.isEmpty())
        HPDF_SetInfoAttr(doc.get(), HPDF_INFO_TITLE,
                         QFileInfo(path).completeBaseName().toUtf8().constData());
    if (doc.failed())
        throw ExportError("PDF-Kontext konnte nicht erstellt werden.");

    const ExportError writeFailed("Datei kann nicht geschrieben werden: " + path);
    std::optional<RecognitionPool> recognition;
    if (ocr && !pages.isEmpty())
        recognition.emplace(pages, cancel);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (isSet(cancel))
            return false;
        const ScannedPage &scanned = pages[i];
        const QRectF box = mediaBox(scanned.image.size(), scanned.dpi);
        HPDF_Page page = HPDF_AddPage(doc.get());
        HPDF_Page_SetWidth(page, HPDF_REAL(box.width()));
        HPDF_Page_SetHeight(page, HPDF_REAL(box.height()));
        HPDF_Image image = embedImage(doc.get(), scanned.image);
        if (!image || doc.failed())
            throw writeFailed;
        HPDF_Page_DrawImage(page, image, 0, 0, HPDF_REAL(box.width()), HPDF_REAL(box.height()));
        if (recognition) {
            const auto lines = recognition->take(i);
            if (!lines)
                return false;
            drawTextLayer(*lines, doc.get(), page, box);
        }
        if (doc.failed())
            throw writeFailed;
    }
    recognition.reset();

    // The library always adds itself as producer; the file names only its creator.
    HPDF_Dict_RemoveElement(doc.get()->info, "Producer");
    if (isSet(cancel))
        return false;
    if (HPDF_SaveToFile(doc.get(), target.path().constData()) != HPDF_OK)
        throw writeFailed;
    if (isSet(cancel))
        return false;
    target.commit();
    return true;
}

QList<PDFExporter::TextLine> PDFExporter::recognizeText(const QImage &image, int dpi,
                                                        tesseract::TessBaseAPI *engine,
                                                        const std::function<bool()> &stop)
{
    if (image.isNull() || dpi < 1)
        return {};
    try {
        limitEngineThreads();
        Engine own;
        if (!engine) {
            own = loadEngine();
            engine = own.get();
        }
        if (!engine)
            return {};
        int sourceDpi = dpi;
        const QImage pixels = recognitionImage(image, sourceDpi);
        // Each page is read on its own, whichever pages the engine read before.
        engine->ClearAdaptiveClassifier();
        engine->SetImage(pixels.constBits(), pixels.width(), pixels.height(), 1,
                         int(pixels.bytesPerLine()));
        engine->SetSourceResolution(sourceDpi);
        struct Clearing {
            tesseract::TessBaseAPI *engine;
            ~Clearing() { engine->Clear(); }
        } clearing{engine};

        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void *check, int) {
            return (*static_cast<const std::function<bool()> *>(check))();
        };
        monitor.cancel_this = const_cast<std::function<bool()> *>(&stop);
        if (engine->Recognize(stop ? &monitor : nullptr) != 0 || (stop && stop()))
            return {};

        QList<TextLine> lines;
        std::unique_ptr<tesseract::ResultIterator> it(engine->GetIterator());
        const double w = pixels.width(), h = pixels.height();
        if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                if (it->Empty(tesseract::RIL_TEXTLINE))
                    continue;
                std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!utf8 ||
                    !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                QString text = QString::fromUtf8(utf8.get());
                while (text.endsWith('\n') || text.endsWith('\r'))
                    text.chop(1);
                lines.append({text, QRectF(left / w, (h - bottom) / h, (right - left) / w,
                                           (bottom - top) / h)});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        return lines;
    } catch (const std::exception &) {
        return {};
    }
}

void PDFExporter::drawTextLayer(const QList<TextLine> &lines, HPDF_Doc doc, HPDF_Page page,
                                const QRectF &pageBox)
{
    if (std::all_of(lines.begin(), lines.end(), [](const TextLine &l) { return l.text.isEmpty(); }))
        return;
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    if (!font)
        return;
    HPDF_Page_GSave(page);
    HPDF_Page_SetTextRenderingMode(page, HPDF_INVISIBLE);
    HPDF_Page_BeginText(page);
    for (const TextLine &line : lines) {
        if (line.text.isEmpty())
            continue;
        const QRectF r(line.box.x() * pageBox.width(), line.box.y() * pageBox.height(),
                       line.box.width() * pageBox.width(), line.box.height() * pageBox.height());
        const double size = std::max(r.height() * 0.85, 1.0);
        // Lines taller than the library's largest font size get the rest through the matrix.
        const double fontSize = std::min(size, double(HPDF_MAX_FONTSIZE));
        const double enlarge = size / fontSize;
        const QByteArray text = toWinAnsi(line.text);
        HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(fontSize));
        const double width = HPDF_Page_TextWidth(page, text.constData()) * enlarge;
        const double sx = width > 0 ? r.width() / width : 1.0;
        HPDF_Page_SetTextMatrix(page, HPDF_REAL(sx * enlarge), 0, 0, HPDF_REAL(enlarge),
                                HPDF_REAL(r.x()), HPDF_REAL(r.y() + r.height() * 0.2));
        HPDF_Page_ShowText(page, text.constData());
    }
    HPDF_Page_EndText(page);
    HPDF_Page_GRestore(page);
}
