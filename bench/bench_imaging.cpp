// Page imaging on a 300 dpi A4 colour scan: a sheet turned 3° on a dark background.
// Usage: bench_imaging [runs] [threads]   (defaults: 15 runs on 1 thread)

#include "engine/PageImaging.h"
#include "tests/support/PageFixtures.h"
#include "tests/support/TextPageFixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>

namespace {

// Median in milliseconds; with an even number of runs it is the upper of the two middle values, so
// 4 runs give ms[2]. runs must be at least 1, which main ensures.
double medianMs(int runs, const std::function<void()> &work)
{
    work(); // warm-up
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // text of the generated page needs fonts
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int threads = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    // Set before the first imaging call, so both measurements run with the same OpenCV thread
    // count.
    cv::setNumThreads(threads);

    const QSize canvas = TextPageFixture::a4(300);
    // At 92 % of the canvas the sheet leaves background around it even after the turn, which gives
    // the crop an edge to find.
    const QImage sheet = PageFixtures::framedPage(canvas * 0.92, 300);
    const QImage scan = PageFixtures::onBackground(sheet, canvas, 3).image;

    // Both flags keep the first unexpected result. Once one has changed, its operator skips the
    // imaging call, so the figures count only when the check at the end passes.
    bool cropped = true, blank = false;
    const double crop = medianMs(runs, [&] { cropped = cropped && autoCrop(scan).has_value(); });
    std::printf("autoCrop %dx%d RGB888, %d thread(s): %.1f ms (median of %d)\n", scan.width(),
                scan.height(), threads, crop, runs);
    std::fflush(stdout);
    const double test = medianMs(runs, [&] { blank = blank || isBlankPage(scan); });
    std::printf("isBlankPage %dx%d RGB888, %d thread(s): %.1f ms (median of %d)\n", scan.width(),
                scan.height(), threads, test, runs);
    if (!cropped || blank) {
        std::fprintf(stderr, "unexpected result: cropped %d, blank %d\n", cropped, blank);
        return 1;
    }
    return 0;
}
