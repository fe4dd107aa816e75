/*
 * Exercises the PDF exporter by writing real files into temporary folders and reading them back
 * with the poppler and qpdf command-line tools, so the checks rest on what independent readers
 * see. Helpers in the unnamed namespace start a tool, turn its output into strings, lists, JSON or
 * images, and report a tool that did not run as an empty result, which then fails the comparison
 * in the test. The test slots build pages, either blank or with printed German text, export them
 * and compare page sizes, metadata, image encoding, recognised text and its position. Further
 * slots cover cancellation, failed writes and invalid pages, checking both the message and the
 * files left in the folder.
 */
#include "engine/CancelFlag.h"
#include "engine/PDFExporter.h"
#include "tests/support/TextPageFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using TextLine = PDFExporter::TextLine;
// Needed at global scope so that a ScannedPage can travel through a QVariant:
// invalidPagesAreErrors uses the type as a test data column and fetches it back with QFETCH.
Q_DECLARE_METATYPE(ScannedPage)

namespace {

// The default -1 stands for "did not finish normally", so it cannot be mistaken for the exit code
// 0 that qpdfClean looks for.
struct Run {
    int exitCode = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // False both when the program cannot be started and when two minutes pass; either way the
    // caller gets exit code -1 and no output. Finishing must come before the read below, so that
    // the output is complete.
    if (!p.waitForFinished(120000))
        return {};
    // A crashed process has no meaningful exit code, hence -1. Error output is not part of the
    // result.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

// The extra options go before the file name, for example -f 1 -l 3 to get one size line per page
// instead of a single "Page size".
QString info(const QString &pdf, const QStringList &extra = {})
{
    return QString::fromUtf8(run("pdfinfo", extra + QStringList{pdf}).out);
}

// pdftotext's options for page (1-based) alone; none for the whole file.
QStringList pageRange(int page)
{
    // Page 0 yields an empty list, so the same command line serves the whole file; page 3 yields
    // -f 3 -l 3.
    return page ? QStringList{"-f", QString::number(page), "-l", QString::number(page)}
                : QStringList{};
}

QString text(const QString &pdf, int page = 0)
{
    const QStringList range = pageRange(page);
    // The final "-" sends the text to standard output instead of a file beside the PDF, and the
    // encoding is set explicitly because the result is decoded as UTF-8.
    return QString::fromUtf8(run("pdftotext", range + QStringList{"-enc", "UTF-8", pdf, "-"}).out);
}

// The document information dictionary as qpdf reads it ("/Creator": "u:LeafTarn", …).
QJsonObject infoDictionary(const QString &pdf)
{
    // In qpdf's JSON the "qpdf" entry is an array whose second element maps object names to
    // objects. The trailer's /Info is a reference such as "5 0 R", and the object itself is stored
    // under "obj:5 0 R". Missing steps give empty values along the way, so a failed run ends as an
    // empty object rather than a crash.
    const QJsonArray parts =
        QJsonDocument::fromJson(run("qpdf", {"--json", "--json-key=qpdf", pdf}).out)
            .object()
            .value("qpdf")
            .toArray();
    const QJsonObject objects = parts.at(1).toObject();
    const QString ref =
        objects.value("trailer").toObject().value("value").toObject().value("/Info").toString();
    return objects.value("obj:" + ref).toObject().value("value").toObject();
}

bool qpdfClean(const QString &pdf)
{
    // qpdf uses non-zero exit codes for warnings as well as for errors, so a file that is merely
    // readable after repair does not pass.
    return run("qpdf", {"--check", pdf}).exitCode == 0;
}

// One row per image of `pdfimages -list`: the columns after the header.
QList<QStringList> images(const QString &pdf)
{
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(run("pdfimages", {"-list", pdf}).out).split('\n');
    // Starts at 2 because the first two lines are the column titles and a row of dashes. Skipping
    // empty parts matters since the columns are padded with several blanks.
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty())
            rows << lines[i].split(' ', Qt::SkipEmptyParts);
    return rows;
}

// The page rendered by poppler at dpi, as gray pixels.
QImage render(const QString &pdf, int dpi, const QString &prefix)
{
    // With -singlefile no page number is added to the name, so the result is exactly prefix.pgm.
    // An unreadable file gives a null image, which callers have to tell apart from a real one.
    run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", pdf, prefix});
    return QImage(prefix + ".pgm");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads like an empty one; the tests compare with non-empty
    // content, so both cases fail there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Words of `pdftotext -bbox`: text with its box in points, origin at the top-left.
struct Word {
    QString text;
    QRectF box;
};
QList<Word> words(const QString &pdf, int page = 0)
{
    QList<Word> out;
    // Captures 1 to 4 are the box edges in the order left, top, right, bottom, and capture 5 is
    // the word. The expression is static so that it is compiled once.
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    const QStringList range = pageRange(page);
    const QString html =
        QString::fromUtf8(run("pdftotext", range + QStringList{"-bbox", pdf, "-"}).out);
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        out << Word{m.captured(5), QRectF(a, b)};
    }
    return out;
}

// A file standing where the new one is to go.
bool writeOldFile(const QString &path)
{
    QFile old(path);
    // The text is 12 bytes long, so a short write also counts as failure. Tests compare against
    // this same text to see that the old file survived.
    return old.open(QIODevice::WriteOnly) && old.write("alter Inhalt") == 12;
}

QStringList leftoverFiles(const QString &folder)
{
    // Hidden files are included because the exporter's temporary files have names that start with
    // a dot; without that flag a forgotten one would go unnoticed. Folders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The pixel size and dpi together fix the page size: points = pixels · 72 / dpi.
ScannedPage blankPage(int w, int h, int dpi, QImage::Format format = QImage::Format_Grayscale8)
{
    QImage image(w, h, format);
    image.fill(Qt::white);
    return ScannedPage(image, dpi);
}

// No word occurs in two lines. textLayerIsFoundAndInvisible relies on this to find the line a word
// belongs to, so keep it that way when changing the texts.
const QStringList germanLines = {"Größere Übungen für Bäcker", "Straße und Äpfel im Öl",
                                 "Rechnung vom Dienstag"};

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to get the
// rows for its namesake. The temporary folder is shared by the slots and lives as long as the
// object, so tests that inspect the whole folder create their own QTemporaryDir.
class TestPdfExporter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void mediaBoxesAndDocumentInformation()
    {
        // The file name also serves as the expected title below. The sizes follow from pixels · 72
        // / dpi: 2480 at 300 dpi gives 595.2 points, the same pixels at 150 dpi give 1190.4, and
        // 1000 at 100 dpi gives 720.
        const QString pdf = path("2024_05_01_10_30.pdf");
        PDFExporter::exportPages(
            {blankPage(2480, 3508, 300), blankPage(2480, 3508, 150), blankPage(1000, 500, 100)},
            pdf, false);
        const QString pages = info(pdf, {"-f", "1", "-l", "3"});
        QVERIFY2(pages.contains("Page    1 size:  595.2 x 841.92 pts"), qPrintable(pages));
        QVERIFY2(pages.contains("Page    2 size:  1190.4 x 1683.84 pts"), qPrintable(pages));
        QVERIFY2(pages.contains("Page    3 size:  720 x 360 pts"), qPrintable(pages));

        // The information dictionary holds exactly the creator and the title.
        const QString meta = info(pdf);
        QVERIFY(meta.contains(
            QRegularExpression("^Creator: +LeafTarn$", QRegularExpression::MultilineOption)));
        QVERIFY(meta.contains(
            QRegularExpression("^Title: +2024_05_01_10_30$", QRegularExpression::MultilineOption)));
        QVERIFY(!meta.contains("Producer:"));
        QCOMPARE(infoDictionary(pdf),
                 (QJsonObject{{"/Creator", "u:LeafTarn"}, {"/Title", "u:2024_05_01_10_30"}}));
        QVERIFY(qpdfClean(pdf));
        QVERIFY(text(pdf).trimmed().isEmpty());
    }

    void titleIsFileNameWithoutExtension_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "Rechnung.pdf"
                               << "Rechnung";
        QTest::newRow("inner dot") << "a.b.pdf"
                                   << "a.b";
        QTest::newRow("umlauts and blanks") << "Bücher März (2).pdf"
                                            << "Bücher März (2)";
    }
    void titleIsFileNameWithoutExtension()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        PDFExporter::exportPages({blankPage(100, 100, 72)}, path(file), false);
        const QString meta = info(path(file));
        // pdfinfo pads its labels to 17 columns, which the literal blanks reproduce. The line
        // break at the end makes sure that nothing follows the title, so "a.b.pdf" would not pass
        // for "a.b".
        QVERIFY2(meta.contains("Title:           " + title + "\n"), qPrintable(meta));
        QVERIFY(meta.contains("Creator:         LeafTarn\n"));
    }

    void emptyDocumentHoldsOnlyTheCreator()
    {
        const QString pdf = path("Leer.pdf");
        // With no pages there is still a valid file, even with the text layer requested, and it
        // carries no title although the file has a name.
        PDFExporter::exportPages({}, pdf, true);
        // pdfinfo refuses a file without pages; qpdf reads it.
        QCOMPARE(run("qpdf", {"--show-npages", pdf}).out.trimmed(), QByteArray("0"));
        QCOMPARE(infoDictionary(pdf), (QJsonObject{{"/Creator", "u:LeafTarn"}}));
        QVERIFY(qpdfClean(pdf));
    }

    void imagesKeepTheirKindAndSize_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("bits");
        QTest::newRow("colour") << QImage::Format_RGB888 << "jpeg"
                                << "rgb"
                                << "8";
        // Alpha must not add a soft mask: pdfimages would list that as a second image, and the
        // test expects exactly one row.
        QTest::newRow("colour with alpha") << QImage::Format_ARGB32 << "jpeg"
                                           << "rgb"
                                           << "8";
        QTest::newRow("gray") << QImage::Format_Grayscale8 << "jpeg"
                              << "gray"
                              << "8";
        QTest::newRow("line art") << QImage::Format_Mono << "ccitt"
                                  << "gray"
                                  << "1";
        QTest::newRow("line art, low bit first") << QImage::Format_MonoLSB << "ccitt"
                                                 << "gray"
                                                 << "1";
    }
    void imagesKeepTheirKindAndSize()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QString, encoding);
        QFETCH(QString, colour);
        QFETCH(QString, bits);
        // The width 1237 is 154 · 8 + 5, so a one-bit row ends in the middle of a byte. Padding
        // bits taken for pixels, or a width rounded up to 1240, would show.
        const QImage image = TextPageFixture::page({1237, 611}, 150, germanLines, 12, format);
        const QString pdf = path("kind.pdf");
        PDFExporter::exportPages({ScannedPage(image, 150)}, pdf, false);
        const auto rows = images(pdf);
        QCOMPARE(rows.size(), 1);
        // page num type width height color comp bpc enc …
        const QStringList &row = rows.first();
        QCOMPARE(row[3], QString("1237"));
        QCOMPARE(row[4], QString("611"));
        QCOMPARE(row[5], colour);
        QCOMPARE(row[7], bits);
        QCOMPARE(row[8], encoding);
        QVERIFY(qpdfClean(pdf));
    }

    // Line art is stored losslessly, black on white whichever index the scan calls black.
    void lineArtRendersAsScanned_data()
    {
        QTest::addColumn<bool>("blackIsZero");
        QTest::newRow("black is index 1") << false;
        QTest::newRow("black is index 0") << true;
    }
    void lineArtRendersAsScanned()
    {
        QFETCH(bool, blackIsZero);
        QImage mono = TextPageFixture::page({640, 320}, 100, germanLines, 11, QImage::Format_Mono);
        if (blackIsZero) {
            // Flipping the indices and swapping the colour table cancel each other out: the
            // picture looks the same, but black is now index 0. An exporter that ignored the table
            // would produce a negative.
            mono.invertPixels();
            mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        }
        const QString pdf = path("mono.pdf");
        PDFExporter::exportPages({ScannedPage(mono, 100)}, pdf, false);
        // Rendering at the scan's own 100 dpi maps one scan pixel to one output pixel, which is
        // what makes the comparison by coordinates possible.
        const QImage rendered = render(pdf, 100, path("mono"));
        QCOMPARE(rendered.size(), mono.size());
        const QImage expected = mono.convertToFormat(QImage::Format_Grayscale8);
        int differing = 0, black = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const bool want = qGray(expected.pixel(x, y)) < 128;
                black += want;
                differing += want != (qGray(rendered.pixel(x, y)) < 128);
            }
        // Guards against an empty comparison: a blank scan and a blank rendering would also have
        // no differing pixels.
        QVERIFY(black > 1000);
        QCOMPARE(differing, 0);
    }

    void textLayerIsFoundAndInvisible()
    {
        const int dpi = 300;
        const double pointSize = 14;
        const QImage image = TextPageFixture::page(QSize(1240, 660), dpi, germanLines, pointSize);
        const QString withText = path("mit.pdf"), without = path("ohne.pdf");
        PDFExporter::exportPages({ScannedPage(image, dpi)}, withText, true);
        PDFExporter::exportPages({ScannedPage(image, dpi)}, without, false);

        const QString found = text(withText);
        for (const char *word : {"Größere", "Übungen", "Bäcker", "Straße", "Äpfel", "Öl"})
            QVERIFY2(found.contains(QString::fromUtf8(word)), qPrintable(found));
        QVERIFY(text(without).trimmed().isEmpty());
        QVERIFY(qpdfClean(withText));

        // Each word sits on its printed line: line i's baseline is 1 cm + (i + 1) line steps
        // from the top.
        const double step = pointSize * 1.6, top = 72 / 2.54;
        for (const Word &w : words(withText)) {
            qsizetype i = germanLines.size() - 1;
            // Searches from the last line upwards; i ends at -1 if no line has exactly this word,
            // so a misread word fails the check that follows.
            while (i >= 0 && !germanLines[i].split(' ').contains(w.text))
                --i;
            QVERIFY2(i >= 0, qPrintable(w.text));
            const double baseline = top + (i + 1) * step;
            // The window is narrower than the line spacing, so a word on a neighbouring line
            // fails. For the first line the baseline is 28.35 + 22.4 = 50.75 points: the box must
            // start below 35.35 and end above 57.75, while the next baseline is at 73.15.
            QVERIFY2(w.box.top() > baseline - pointSize * 1.1 &&
                         w.box.bottom() < baseline + pointSize * 0.5,
                     qPrintable(QString("%1 at %2…%3, baseline %4")
                                    .arg(w.text)
                                    .arg(w.box.top())
                                    .arg(w.box.bottom())
                                    .arg(baseline)));
        }

        const QImage a = render(withText, 72, path("a")), b = render(without, 72, path("b"));
        // Two null images compare equal, so without this check a failed rendering would pass as
        // "no visible difference".
        QVERIFY(!a.isNull());
        QCOMPARE(a, b);
    }

    // More pages than cores, in every kind and at two resolutions: each page's text lands on
    // that page, in order, whichever worker read it.
    void pagesRecognisedTogetherKeepTheirOwnText()
    {
        const QList<QImage::Format> formats = {QImage::Format_RGB888, QImage::Format_Grayscale8,
                                               QImage::Format_Mono, QImage::Format_ARGB32};
        // At least 8 pages even on a small machine, so that the four formats and both resolutions
        // occur.
        const int count = std::max(QThread::idealThreadCount() + 3, 8);
        QList<ScannedPage> pages;
        QStringList markers;
        for (int i = 0; i < count; ++i) {
            const int dpi = i % 3 == 2 ? 600 : 300;
            // Numbers from 101 up have three digits, so one page's number is not part of
            // another's, as 1 would be part of 10.
            markers << QString("Blatt %1 Straße").arg(101 + i);
            // The pixel size grows with the resolution, 2480 x 600 at 600 dpi against 1240 x 300
            // at 300 dpi, so the pages have the same size in points.
            pages << ScannedPage(TextPageFixture::page(QSize(1240, 300) * dpi / 300, dpi,
                                                       {markers.last()}, 14,
                                                       formats[i % formats.size()]),
                                 dpi);
        }
        const QString pdf = path("Stapel.pdf");
        QVERIFY(PDFExporter::exportPages(pages, pdf, true));
        QVERIFY(qpdfClean(pdf));
        for (int i = 0; i < count; ++i) {
            const QString found = text(pdf, i + 1);
            QVERIFY2(found.contains(markers[i]),
                     qPrintable(QString("page %1: %2").arg(i + 1).arg(found)));
            // Finding the own marker is not enough: text from another page added to this one has
            // to fail too.
            for (int j = 0; j < count; ++j)
                QVERIFY2(j == i || !found.contains(QString::number(101 + j)),
                         qPrintable(QString("page %1: %2").arg(i + 1).arg(found)));
        }
        // The finer page, read at a reduced resolution, has its line where it is printed:
        // the baseline 1 cm + one line step from the top.
        const double baseline = 72 / 2.54 + 14 * 1.6;
        // Page 3 is index 2, the first one with 600 dpi. Its three words are "Blatt", "103" and
        // "Straße".
        const QList<Word> placed = words(pdf, 3);
        QCOMPARE(placed.size(), 3);
        for (const Word &w : placed)
            QVERIFY2(w.box.top() > baseline - 14 * 1.1 && w.box.bottom() < baseline + 14 * 0.5 &&
                         w.box.left() > 72 / 2.54 - 3,
                     qPrintable(
                         QString("%1 at %2…%3").arg(w.text).arg(w.box.top()).arg(w.box.bottom())));
    }

    // A cancelled export writes nothing and leaves the old file, whether the request comes
    // before it starts or while its pages are being read.
    void cancelLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("before the start") << false;
        QTest::newRow("while recognising") << true;
    }
    void cancelLeavesTheOldFile()
    {
        QFETCH(bool, whileRunning);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("Belege.pdf");
        QVERIFY(writeOldFile(pdf));
        // Twice as many pages as workers, so that some wait for a free one.
        const QList<QImage> letters = {TextPageFixture::letter(300, 0),
                                       TextPageFixture::letter(300, 1)};
        QList<ScannedPage> pages;
        for (int i = 0; i < std::max(QThread::idealThreadCount() * 2, 4); ++i)
            pages << ScannedPage(letters[i % 2], 300);

        CancelFlag cancel;
        // For the first row the flag is already set when the export begins; for the other it
        // starts cleared and is set further down.
        cancel.set(!whileRunning);
        // Stays empty until the export returns, so the comparison with false also tells "returned
        // false" from "did not return a value".
        std::optional<bool> written;
        std::thread exporting(
            [&] { written = PDFExporter::exportPages(pages, pdf, true, &cancel); });
        if (whileRunning) {
            // The new file's temporary twin shows that the export is under way.
            QTRY_VERIFY(leftoverFiles(dir.path()).size() == 2);
            // The temporary file appears before the export is finished, so a further half second
            // lets it get on with reading pages before the request arrives.
            QTest::qWait(500);
            cancel.set(true);
        }
        // The result and the folder may be looked at only after this: the thread writes to
        // "written" and uses pages and cancel by reference.
        exporting.join();
        QCOMPARE(written, std::optional(false));
        QCOMPARE(readAll(pdf), QByteArray("alter Inhalt"));
        QCOMPARE(leftoverFiles(dir.path()), QStringList{"Belege.pdf"});
    }

    void recognizesLinesWithNormalisedBoxes()
    {
        const int dpi = 300;
        const QImage image = TextPageFixture::page(QSize(1240, 660), dpi, germanLines, 14,
                                                   QImage::Format_Grayscale8);
        const QList<TextLine> lines = PDFExporter::recognizeText(image, dpi);
        QCOMPARE(lines.size(), germanLines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(!lines[i].text.endsWith('\n'), qPrintable(lines[i].text));
            QCOMPARE(lines[i].text, germanLines[i]);
            const QRectF unit(0, 0, 1, 1);
            // The boxes are fractions of the image size, so a box in pixels or points would fall
            // outside the unit square.
            QVERIFY(unit.contains(lines[i].box));
            // Origin at the bottom: the top line has the highest box.
            if (i > 0)
                QVERIFY(lines[i].box.y() < lines[i - 1].box.y());
        }
        // The first line's baseline is 1 cm + one step from the top; its box ends near it.
        const double baselineFromTop = (dpi / 2.54 + 14 * 1.6 * dpi / 72) / image.height();
        // y is the lower edge measured from the bottom, so 1 - y is its distance from the top.
        // Expected are (118.1 + 93.3) / 660 = 0.32; the tolerance of 0.03 is about 20 pixels.
        QVERIFY(qAbs((1 - lines[0].box.y()) - baselineFromTop) < 0.03);
        // The left margin of 1 cm is 118 of 1240 pixels, about 0.095.
        QVERIFY(lines[0].box.x() > 0.05 && lines[0].box.x() < 0.11);

        // A null image and an empty page are not errors; both simply have no lines.
        QVERIFY(PDFExporter::recognizeText(QImage(), dpi).isEmpty());
        QImage white(400, 200, QImage::Format_RGB888);
        white.fill(Qt::white);
        QVERIFY(PDFExporter::recognizeText(white, dpi).isEmpty());
    }

    // Font size 0.85 · height (at least 1), scaled across the box, baseline a fifth up, empty
    // lines left out, characters outside WinAnsi as "?".
    void textLayerGeometry()
    {
        HPDF_Doc doc = HPDF_New(nullptr, nullptr);
        QVERIFY(doc);
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(page, 500);
        HPDF_Page_SetHeight(page, 400);
        // The box covers the whole page, so a fraction times 500 or 400 is directly a position in
        // points.
        const QRectF box(0, 0, 500, 400);
        // Worked out, the first line starts at 50, 200 and is 400 wide and 40 high: font size 34.
        // The third is 1.1 high, and 0.85 · 1.1 = 0.935 is raised to 1. The fourth is 20 high:
        // font size 17. The euro sign exists in WinAnsi and stays, the arrow does not.
        PDFExporter::drawTextLayer({{"Weite Straße", QRectF(0.1, 0.5, 0.8, 40.0 / 400)},
                                    {"", QRectF(0.1, 0.2, 0.5, 0.1)},
                                    {"winzig", QRectF(0.1, 0.1, 0.2, 1.1 / 400)},
                                    {"Pfeil → 5 €", QRectF(0.1, 0.3, 0.5, 20.0 / 400)}},
                                   doc, page, box);
        const QString pdf = path("layer.pdf");
        QCOMPARE(HPDF_SaveToFile(doc, QFile::encodeName(pdf).constData()), HPDF_OK);
        HPDF_Free(doc);

        // No compression is set on the document here, so the text operators can be searched for in
        // the raw bytes.
        const QByteArray content = readAll(pdf);
        // Four lines went in, but the empty one is not drawn.
        QCOMPARE(content.count(" Tj"), 3);
        // Rendering mode 3 neither fills nor strokes the glyphs: the text can be found and
        // selected but is not seen.
        QVERIFY(content.contains("3 Tr"));
        QVERIFY(content.contains(" 34 Tf"));
        QVERIFY(content.contains(" 1 Tf"));
        QVERIFY(content.contains(" 17 Tf"));
        // Baseline 40 · 0.2 above the box bottom at 200.
        QVERIFY(content.contains(" 0 0 1 50 208 Tm"));

        const QList<Word> found = words(pdf);
        QStringList texts;
        for (const Word &w : found)
            texts << w.text;
        // The order follows the position on the page, not that of the calls: "winzig" was passed
        // third but sits lowest.
        QCOMPARE(texts, (QStringList{"Weite", "Straße", "Pfeil", "?", "5", "€", "winzig"}));
        // The first line spans its box: 50 … 450 points.
        QVERIFY2(qAbs(found[0].box.left() - 50) < 0.5,
                 qPrintable(QString::number(found[0].box.left())));
        // The right edge shows the horizontal scaling: at the font's natural width the line would
        // not end at 50 + 400 = 450.
        QVERIFY2(qAbs(found[1].box.right() - 450) < 0.5,
                 qPrintable(QString::number(found[1].box.right())));
    }

    void replacesAnExistingFileKeepingItsMode()
    {
        const QString pdf = path("Alt.pdf");
        QVERIFY(writeOldFile(pdf));
        // The mode is set explicitly so that the result does not depend on the umask that a newly
        // created file would get.
        QVERIFY(::chmod(QFile::encodeName(pdf).constData(), 0640) == 0);
        PDFExporter::exportPages({blankPage(200, 200, 100)}, pdf, false);
        QVERIFY(readAll(pdf).startsWith("%PDF-"));
        QVERIFY(qpdfClean(pdf));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        // Looks for the temporary name alone, because this folder also holds the output of other
        // tests.
        QCOMPARE(leftoverFiles(m_dir.path()).filter(".leaftarn-"), QStringList());

        // Through a link the file behind it is replaced and the link stays.
        const QString link = path("Verweis.pdf");
        QVERIFY(QFile::link(pdf, link));
        // The new page is 300 x 200 pixels, 216 x 144 points, while the earlier one was square.
        // The size read through the real path therefore proves that the file behind the link was
        // replaced.
        PDFExporter::exportPages({blankPage(300, 200, 100)}, link, false);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(info(pdf).contains("Page size:       216 x 144 pts"));
    }

    void failuresNameThePathAndKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // The first two rows fail when the new file is created, the third when it is to take the
        // target's place, hence the different message.
        QTest::newRow("missing folder") << "fehlt/Belege.pdf"
                                        << "Datei kann nicht angelegt werden: ";
        QTest::newRow("folder is a file") << "datei.txt/Belege.pdf"
                                          << "Datei kann nicht angelegt werden: ";
        QTest::newRow("target is a folder") << "ordner"
                                            << "Datei kann nicht geschrieben werden: ";
    }
    void failuresNameThePathAndKeepTheOldFile()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile file(dir.filePath("datei.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QDir(dir.path()).mkdir("ordner"));
        const QString full = dir.filePath(target);
        try {
            PDFExporter::exportPages({blankPage(200, 200, 100)}, full, false);
            // Reached if the export did not throw; QFAIL records the failure and leaves the test.
            QFAIL("no error");
        } catch (const PDFExporter::ExportError &e) {
            QCOMPARE(e.message(), message + full);
        }
        QVERIFY(QFileInfo(dir.filePath("ordner")).isDir());
        // The listing leaves out folders, so "ordner" is not expected here and is checked
        // separately above.
        QCOMPARE(leftoverFiles(dir.path()), QStringList{"datei.txt"});
    }

    // A disk that fills up mid-write: the old file stays, no temporary file is left.
    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("Belege.pdf");
        QVERIFY(writeOldFile(pdf));

        const QImage page = TextPageFixture::letter(150, 0);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Exceeding the file size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write fail with an error that the exporter can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowers just the soft limit, to 20000 bytes; the hard limit stays, which is what allows
        // raising it again afterwards. The page is drawn before this point.
        small.rlim_cur = 20000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            PDFExporter::exportPages({ScannedPage(page, 150)}, pdf, false);
        } catch (const PDFExporter::ExportError &e) {
            message = e.message();
        }
        // The limit and the signal handling apply to the whole process, so both are restored
        // before the checks: a failing QCOMPARE returns at once and would leave them in force for
        // later tests. If nothing was thrown, the message is still empty and the first check
        // fails.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(message, "Datei kann nicht geschrieben werden: " + pdf);
        QCOMPARE(readAll(pdf), QByteArray("alter Inhalt"));
        QCOMPARE(leftoverFiles(dir.path()), QStringList{"Belege.pdf"});
    }

    void invalidPagesAreErrors_data()
    {
        QTest::addColumn<ScannedPage>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("0 dpi") << blankPage(100, 100, 0)
                               << "Seite 2 hat keine gültige Auflösung (0 dpi).";
        QTest::newRow("negative dpi")
            << blankPage(100, 100, -300) << "Seite 2 hat keine gültige Auflösung (-300 dpi).";
        QTest::newRow("no image") << ScannedPage(QImage(), 300) << "Seite 2 hat kein Bild.";
        // 10 pixels at 300 dpi are 2.4 points, and 2000 pixels at 9 dpi are 16000 points, so the
        // limits concern the size in points, not in pixels.
        QTest::newRow("too small")
            << blankPage(10, 10, 300) << "Seite 2 ist zu klein oder zu groß für eine PDF-Seite.";
        QTest::newRow("too large")
            << blankPage(2000, 100, 9) << "Seite 2 ist zu klein oder zu groß für eine PDF-Seite.";
    }
    void invalidPagesAreErrors()
    {
        QFETCH(ScannedPage, page);
        QFETCH(QString, message);
        QTemporaryDir dir;
        try {
            // The faulty page comes second, after a valid one. The message must count pages from
            // 1, and the page already accepted must not leave a file behind.
            PDFExporter::exportPages({blankPage(100, 100, 100), page}, dir.filePath("x.pdf"),
                                     false);
            QFAIL("no error");
        } catch (const PDFExporter::ExportError &e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(leftoverFiles(dir.path()).isEmpty());
    }
};

// Supplies main(). The class with Q_OBJECT is defined in a .cpp file, so the generated moc code
// has to be included after it.
QTEST_MAIN(TestPdfExporter)
#include "test_pdf_exporter.moc"
