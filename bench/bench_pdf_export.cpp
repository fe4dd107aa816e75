// Writes a 10-page A4 colour document at 300 dpi with and without text recognition, the same
// pages through ocrmypdf for comparison, and the pages as line art; and how long an export
// takes to stop once cancelled during recognition. One line per figure, each the median over
// the runs.
//
//   bench_pdf_export [runs without recognition] [runs with recognition]

#include "engine/CancelFlag.h"
#include "engine/PDFExporter.h"
#include "tests/support/TextPageFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

constexpr int pageCount = 10;
constexpr int dpi = 300;

// With an even count this is the mean of the two middle values: 1, 2, 3 and 10 give 2.5. The list
// must not be empty; main clamps the run counts to at least 1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    double secondsPerPage = 0;
    double kbPerPage = 0;
};

// Every run writes to the same path, so the size is read once, after the last run. Time and size
// are both divided by the number of pages, which therefore must not be zero.
Figures measure(const QList<ScannedPage> &pages, const QString &path, bool ocr, int runs)
{
    QList<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        PDFExporter::exportPages(pages, path, ocr);
        seconds << timer.nsecsElapsed() / 1e9 / pages.size();
    }
    return {median(seconds), QFileInfo(path).size() / 1024.0 / pages.size()};
}

// Seconds from the cancel request, made while the pages are being recognised, until the export
// returns.
double cancelDelay(const QList<ScannedPage> &pages, const QString &path, int runs)
{
    QList<double> seconds;
    for (int i = 0; i < runs; ++i) {
        // A new flag for each run, because a flag that has been set would cancel the next export
        // at once. It outlives the thread that reads it, since the join comes before the end of
        // the loop body.
        CancelFlag cancel;
        std::thread exporting([&] { PDFExporter::exportPages(pages, path, true, &cancel); });
        // Gives the export time to get going before the request. The timer starts only afterwards,
        // so these two seconds are not part of the figure.
        QThread::msleep(2000);
        QElapsedTimer timer;
        timer.start();
        cancel.set(true);
        exporting.join();
        seconds << timer.nsecsElapsed() / 1e9;
    }
    return median(seconds);
}

// Seconds per page of ocrmypdf on the pages of input; negative when it fails.
double ocrmypdf(const QString &input, const QString &output, int runs)
{
    QList<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        // Lets the error messages of the tool reach the console, while the caller only sees a
        // negative result.
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        p.start("ocrmypdf", {"-q", "-l", "deu+eng", input, output});
        // Waits without a time limit. A failed start, a crash or a non-zero exit code in one run
        // discards the whole measurement.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return -1;
        seconds << timer.nsecsElapsed() / 1e9 / pageCount;
    }
    return median(seconds);
}

// The page index goes into the fixture, so the letters are generated one by one and not copied
// from a single page.
QList<ScannedPage> letters(QImage::Format format)
{
    QList<ScannedPage> pages;
    for (int i = 0; i < pageCount; ++i)
        pages << ScannedPage(TextPageFixture::letter(dpi, i, format), dpi);
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Line buffering makes each figure appear as soon as it is measured, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // atoi gives 0 for text that is not a number, which the lower bound turns into one run.
    const int plainRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int ocrRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    QTemporaryDir dir;
    try {
        const QList<ScannedPage> colour = letters(QImage::Format_RGB888);
        const QString plainPdf = dir.filePath("farbe.pdf");
        const Figures plain = measure(colour, plainPdf, false, plainRuns);
        std::printf("colour A4 300 dpi, no recognition: %.3f s/page\n", plain.secondsPerPage);
        std::printf("colour A4 300 dpi, no recognition: %.0f KB/page\n", plain.kbPerPage);

        const Figures ocr = measure(colour, dir.filePath("farbe-text.pdf"), true, ocrRuns);
        std::printf("colour A4 300 dpi, with recognition: %.3f s/page\n", ocr.secondsPerPage);
        std::printf("colour A4 300 dpi, with recognition: %.0f KB/page\n", ocr.kbPerPage);

        if (QStandardPaths::findExecutable("ocrmypdf").isEmpty()) {
            std::printf("ocrmypdf -l deu+eng: not installed\n");
        } else {
            // Reads the file written by the first measurement, so that one has to come earlier.
            // Its pages were exported without recognition, which leaves the whole recognition to
            // the tool.
            const double theirs = ocrmypdf(plainPdf, dir.filePath("ocrmypdf.pdf"), ocrRuns);
            if (theirs < 0) {
                std::printf("ocrmypdf -l deu+eng: failed\n");
            } else {
                std::printf("ocrmypdf -l deu+eng, same pages: %.3f s/page\n", theirs);
                // Below 1 the exporter is faster: 1.5 s against 3.0 s per page prints 0.50.
                std::printf("with recognition, time against ocrmypdf: %.2f\n",
                            ocr.secondsPerPage / theirs);
            }
        }
        std::printf("cancelled during recognition: %.2f s until the export returns\n",
                    cancelDelay(colour, dir.filePath("abbruch.pdf"), ocrRuns));

        const Figures lineArt =
            measure(letters(QImage::Format_Mono), dir.filePath("strich.pdf"), false, plainRuns);
        std::printf("line art A4 300 dpi, no recognition: %.3f s/page\n", lineArt.secondsPerPage);
        std::printf("line art A4 300 dpi, no recognition: %.0f KB/page\n", lineArt.kbPerPage);
    } catch (const PDFExporter::ExportError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
