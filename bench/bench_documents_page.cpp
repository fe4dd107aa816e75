// The documents page over 200 pages of 300 dpi A4 (20 documents of 10 pages) in a
// 1000 × 700 window, offscreen: the time to the first paint, until every thumbnail in view has
// its picture, and the frames of scrolling through the whole list.
// Usage: bench_documents_page [runs] [colour|gray]   (defaults: 3 runs, gray; colour needs
// about 5.2 GB for the pages)

#include "tests/support/ModelFixture.h"
#include "tests/support/TextPageFixture.h"
#include "workspace/DocumentSection.h"
#include "workspace/DocumentsPage.h"
#include "workspace/PageThumbnail.h"
#include "workspace/ThumbnailCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int documentCount = 20;
constexpr int pagesPerDocument = 10;
constexpr int scrollStep = 120;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Processor time of the calling thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Run {
    double firstPaint = 0;
    double visibleReady = 0;
    double frameMedian = 0;
    double frameMax = 0;
    double cpuMax = 0;  // the GUI thread's own processor time in the slowest frame
    double backMax = 0; // the slowest frame scrolling back up
    int frames = 0;
};

// Every thumbnail that lies in the viewport shows its picture.
bool visibleReady(DocumentsPage &page)
{
    QWidget *viewport = page.scrollArea()->viewport();
    const QRect view = viewport->rect();
    for (DocumentSection *section : page.sections())
        for (PageThumbnail *cell : section->thumbnails()) {
            const QRect at(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
            if (at.intersects(view) && !cell->showsPicture())
                return false;
        }
    return true;
}

Run measure(ScanModel &model)
{
    Run run;
    QWidget window;
    window.resize(1000, 700);
    QElapsedTimer clock;
    clock.start();
    auto *page = new DocumentsPage(
        &model, {GridColumn::adaptive(160, 240, 14)}, [] {}, &window);
    page->resize(window.size());
    window.show();
    window.repaint();
    run.firstPaint = clock.nsecsElapsed() / 1e6;
    while (!visibleReady(*page)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > 60000)
            break;
    }
    run.visibleReady = clock.nsecsElapsed() / 1e6;

    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    QList<double> frames, cpu;
    for (int value = 0; value <= bar->maximum() + scrollStep; value += scrollStep) {
        QElapsedTimer frame;
        frame.start();
        const double cpuStart = threadCpuMs();
        bar->setValue(std::min(value, bar->maximum()));
        // The frame: the paint of what scrolled into view and of the pictures that arrived.
        QCoreApplication::processEvents();
        frames << frame.nsecsElapsed() / 1e6;
        cpu << threadCpuMs() - cpuStart;
    }
    run.frames = int(frames.size());
    run.frameMedian = median(frames);
    run.frameMax = frames.isEmpty() ? 0 : *std::max_element(frames.begin(), frames.end());
    run.cpuMax = cpu.isEmpty() ? 0 : *std::max_element(cpu.begin(), cpu.end());

    // Back up again, every picture drawn by now.
    QList<double> back;
    for (int value = bar->maximum(); value >= 0; value -= scrollStep) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(value);
        QCoreApplication::processEvents();
        back << frame.nsecsElapsed() / 1e6;
    }
    run.backMax = back.isEmpty() ? 0 : *std::max_element(back.begin(), back.end());
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool colour = argc > 2 && std::strcmp(argv[2], "colour") == 0;
    const QImage::Format format = colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8;

    // Eight letters, each page a copy of its own, as a scan would give.
    QList<QImage> letters;
    for (int i = 0; i < 8; ++i)
        letters << TextPageFixture::letter(300, i, format);
    ModelFixture fixture;
    ScanModel &model = fixture.model();
    for (int d = 0; d < documentCount; ++d) {
        QList<ScannedPage> pages;
        for (int p = 0; p < pagesPerDocument; ++p)
            pages << ScannedPage(letters.at((d * pagesPerDocument + p) % 8).copy(), 300);
        model.insertDocument(pages, d, QDateTime::currentDateTime());
    }
    QList<double> renders;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QImage picture = ThumbnailCache::render(letters.at(i % 8), QSize(228, 260));
        renders << clock.nsecsElapsed() / 1e6;
    }
    letters.clear();

    QList<double> firstPaint, visible, frameMedian, frameMax, cpuMax, backMax;
    int frames = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = measure(model);
        firstPaint << run.firstPaint;
        visible << run.visibleReady;
        frameMedian << run.frameMedian;
        frameMax << run.frameMax;
        cpuMax << run.cpuMax;
        backMax << run.backMax;
        frames = run.frames;
    }
    const char *kind = colour ? "RGB888" : "Grayscale8";
    std::printf("thumbnail of one 300 dpi A4 page %s: %.1f ms (median of 9)\n", kind,
                median(renders));
    std::printf("first paint, %d pages %s: %.1f ms (median of %d)\n",
                documentCount * pagesPerDocument, kind, median(firstPaint), runs);
    std::printf("thumbnails in view ready: %.1f ms (median of %d)\n", median(visible), runs);
    std::printf("scroll frame, %d frames of %d px: median %.1f ms (median of %d)\n", frames,
                scrollStep, median(frameMedian), runs);
    std::printf("scroll frame, slowest: %.1f ms (median of %d)\n", median(frameMax), runs);
    std::printf("scroll frame, most GUI-thread processor time: %.1f ms (median of %d)\n",
                median(cpuMax), runs);
    std::printf("scroll frame back up, pictures ready, slowest: %.1f ms (median of %d)\n",
                median(backMax), runs);
    return 0;
}
