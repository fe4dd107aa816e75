#include "engine/PageImaging.h"

#include "engine/imaging/GrayThumbnail.h"
#include "engine/imaging/InkClusters.h"
#include "engine/imaging/PerspectiveWarp.h"
#include "engine/imaging/SheetOutline.h"

#include <algorithm>
#include <cmath>

namespace {

// Outlines covering this fraction of the image or less, or this much or more, are left alone.
constexpr double kMinArea = 0.03;
constexpr double kMaxArea = 0.985;
// The crop reaches this many pixels beyond the outline on every side.
constexpr double kPush = 4;

// The blank test: a thumbnail 400 pixels wide, gray values up to 139 are dark, a page with less
// than 0.3 % dark pixels inside the margins is blank.
constexpr int kThumbWidth = 400;
constexpr int kSideMargin = 20;
constexpr int kDarkGray = 139;
constexpr double kBlankRatio = 0.003;
// Taller thumbnails than this (a strip 64 times as tall as wide) are not analysed.
constexpr int kMaxThumbHeight = kThumbWidth * 64;

// Runs an imaging step; a failure inside it (memory running out on a huge page) becomes the
// step's failure answer instead of an exception.
template <typename Step, typename Answer> Answer guarded(Step step, Answer failure) noexcept
{
    try {
        return step();
    } catch (...) {
        return failure;
    }
}

std::optional<DocumentQuad> detect(const QImage &image)
{
    const auto outline = imaging::findSheetOutline(image);
    if (!outline)
        return std::nullopt;
    const float confidence = float(outline->confidence);
    if (!(confidence > 0.5f))
        return std::nullopt;
    const double w = image.width(), h = image.height();
    auto normalised = [&](const QPointF &p) { return QPointF(p.x() / w, 1.0 - p.y() / h); };
    DocumentQuad quad;
    quad.topLeft = normalised(outline->corners[0]);
    quad.topRight = normalised(outline->corners[1]);
    quad.bottomRight = normalised(outline->corners[2]);
    quad.bottomLeft = normalised(outline->corners[3]);
    quad.confidence = confidence;
    return quad;
}

std::optional<QImage> crop(const QImage &image)
{
    const auto quad = detect(image);
    if (!quad)
        return std::nullopt;
    const double w = image.width(), h = image.height();
    const double area =
        quadArea({quad->topLeft, quad->topRight, quad->bottomRight, quad->bottomLeft});
    if (!(area > kMinArea && area < kMaxArea))
        return std::nullopt;

    // Pixel corners pushed outward, measured from the bottom-left corner, clamped to the image.
    auto pixel = [&](const QPointF &p, double dx, double dy) {
        double x = p.x() * w + dx, y = p.y() * h + dy;
        x = x <= 0 ? 0 : std::min(x, w);
        y = y <= 0 ? 0 : std::min(y, h);
        return QPointF(x, h - y); // the same point from the top-left corner
    };
    const std::array<QPointF, 4> corners = {
        pixel(quad->topLeft, -kPush, kPush), pixel(quad->topRight, kPush, kPush),
        pixel(quad->bottomRight, kPush, -kPush), pixel(quad->bottomLeft, -kPush, -kPush)};

    // The rectangle's sides are the longer of each pair of opposite edges.
    auto length = [](const QPointF &a, const QPointF &b) {
        return std::hypot(b.x() - a.x(), b.y() - a.y());
    };
    const double width = std::max(length(corners[0], corners[1]), length(corners[3], corners[2]));
    const double height = std::max(length(corners[0], corners[3]), length(corners[1], corners[2]));
    const QSize size(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
    QImage cropped = imaging::warpToRectangle(image, corners, size);
    if (cropped.isNull())
        return std::nullopt;
    return cropped;
}

bool blankTest(const QImage &image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return false;
    const double w = image.width(), h = image.height();
    const double h0 = (h / w) * kThumbWidth;
    if (h0 > kMaxThumbHeight)
        return false;
    const int rows = std::max(1, int(h0));
    const cv::Mat thumb = imaging::grayThumbnail(image, cv::Size(kThumbWidth, rows));
    if (thumb.empty())
        return false;
    const int m = rows / 20;
    if (rows - m <= m)
        return false;
    const cv::Rect windowRect(kSideMargin, m, kThumbWidth - 2 * kSideMargin, rows - 2 * m);
    const cv::Mat window = thumb(windowRect);
    const double total = double(window.total());
    if (total < 1)
        return false;
    const int dark = cv::countNonZero(window <= kDarkGray);
    if (!(dark / total < kBlankRatio))
        return false;
    // Few dark pixels alone would also drop a page with one line of text or a signature: such
    // a page is kept when its window holds a cluster of ink.
    return !imaging::holdsInkCluster(thumb, windowRect);
}

} // namespace

std::optional<DocumentQuad> detectDocumentQuad(const QImage &image)
{
    return guarded([&] { return detect(image); }, std::optional<DocumentQuad>());
}

double quadArea(const QList<QPointF> &points)
{
    const qsizetype n = points.size();
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = points[i], &b = points[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) / 2;
}

std::optional<QImage> autoCrop(const QImage &image)
{
    return guarded([&] { return crop(image); }, std::optional<QImage>());
}

bool isBlankPage(const QImage &image)
{
    return guarded([&] { return blankTest(image); }, false);
}
