#include "engine/imaging/SheetOutline.h"

#include "engine/imaging/GrayThumbnail.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace imaging {
namespace {

// The outline is looked for on a copy no larger than this on its long side.
constexpr double kWorkingSide = 1024;
// Sheet and background must differ by this much in mean gray.
constexpr double kMinSeparation = 32;
// Smallest region worth fitting, as a fraction of the image.
constexpr double kMinRegion = 0.002;

struct Line {
    cv::Point2d p, d; // a point and the unit direction
};

std::optional<cv::Point2d> intersect(const Line &a, const Line &b)
{
    const double den = a.d.x * b.d.y - a.d.y * b.d.x;
    if (std::abs(den) < 1e-9)
        return std::nullopt;
    const cv::Point2d w = b.p - a.p;
    const double t = (w.x * b.d.y - w.y * b.d.x) / den;
    return a.p + t * a.d;
}

double polygonArea(const std::array<cv::Point2d, 4> &q)
{
    double s = 0;
    for (int i = 0; i < 4; ++i)
        s += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    return std::abs(s) / 2;
}

// Corners in the order top-left, top-right, bottom-right, bottom-left: clockwise on screen,
// starting with the corner whose outgoing edge points most nearly to the right.
std::array<cv::Point2d, 4> ordered(std::vector<cv::Point2d> pts)
{
    cv::Point2d c(0, 0);
    for (const auto &p : pts)
        c += p;
    c *= 1.0 / pts.size();
    std::sort(pts.begin(), pts.end(), [&](const cv::Point2d &a, const cv::Point2d &b) {
        return std::atan2(a.y - c.y, a.x - c.x) < std::atan2(b.y - c.y, b.x - c.x);
    });
    int start = 0;
    double best = 1e9;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d e = pts[(i + 1) % 4] - pts[i];
        const double angle = std::abs(std::atan2(e.y, e.x));
        if (angle < best) {
            best = angle;
            start = i;
        }
    }
    std::array<cv::Point2d, 4> q;
    for (int i = 0; i < 4; ++i)
        q[i] = pts[(start + i) % 4];
    return q;
}

// A first quadrilateral: the convex hull simplified to four corners, else its smallest
// enclosing rectangle.
std::array<cv::Point2d, 4> roughQuad(const std::vector<cv::Point> &contour)
{
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double perimeter = cv::arcLength(hull, true);
    std::vector<cv::Point> approx;
    for (double eps = 0.01; eps <= 0.081; eps += 0.01) {
        cv::approxPolyDP(hull, approx, eps * perimeter, true);
        if (approx.size() <= 4)
            break;
    }
    std::vector<cv::Point2d> pts;
    if (approx.size() == 4) {
        for (const auto &p : approx)
            pts.emplace_back(p.x + 0.5, p.y + 0.5);
    } else {
        cv::Point2f r[4];
        cv::minAreaRect(hull).points(r);
        for (const auto &p : r)
            pts.emplace_back(p.x + 0.5, p.y + 0.5);
    }
    return ordered(pts);
}

// Fits a line to the contour points along each side of the rough quadrilateral (away from
// the corners) and intersects neighbouring sides. The lines are moved half a pixel outward,
// from the centres of the region's edge pixels to their outer edge.
std::array<cv::Point2d, 4> refinedQuad(const std::vector<cv::Point> &contour,
                                       const std::array<cv::Point2d, 4> &rough)
{
    cv::Point2d centre(0, 0);
    for (const auto &p : rough)
        centre += p * 0.25;
    std::array<std::vector<cv::Point2f>, 4> sidePoints;
    double shortest = 1e9;
    for (int k = 0; k < 4; ++k)
        shortest = std::min(shortest, cv::norm(rough[(k + 1) % 4] - rough[k]));
    const double tolerance = std::max(2.0, 0.03 * shortest);
    for (const auto &ip : contour) {
        const cv::Point2d p(ip.x + 0.5, ip.y + 0.5);
        int bestSide = -1;
        double bestDist = tolerance;
        for (int k = 0; k < 4; ++k) {
            const cv::Point2d a = rough[k], e = rough[(k + 1) % 4] - a;
            const double len2 = e.dot(e);
            if (len2 < 1e-9)
                continue;
            const double t = (p - a).dot(e) / len2;
            if (t < 0.06 || t > 0.94)
                continue;
            const double dist = cv::norm(p - (a + t * e));
            if (dist < bestDist) {
                bestDist = dist;
                bestSide = k;
            }
        }
        if (bestSide >= 0)
            sidePoints[bestSide].emplace_back(float(p.x), float(p.y));
    }
    std::array<Line, 4> lines;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a = rough[k], b = rough[(k + 1) % 4];
        Line line{a, (b - a) * (1.0 / std::max(1e-9, cv::norm(b - a)))};
        if (sidePoints[k].size() >= 8) {
            cv::Vec4f f;
            cv::fitLine(sidePoints[k], f, cv::DIST_HUBER, 0, 0.01, 0.01);
            line = {{f[2], f[3]}, {f[0], f[1]}};
        }
        cv::Point2d n(-line.d.y, line.d.x);
        if (n.dot(centre - line.p) > 0)
            n = -n;
        line.p += 0.5 * n;
        lines[k] = line;
    }
    std::array<cv::Point2d, 4> refined;
    const double diagonal = cv::norm(rough[2] - rough[0]);
    for (int k = 0; k < 4; ++k) {
        const auto corner = intersect(lines[(k + 3) % 4], lines[k]);
        if (!corner || cv::norm(*corner - rough[k]) > 0.05 * diagonal)
            return rough;
        refined[k] = *corner;
    }
    return refined;
}

// How strongly the sheet stands out along its sides: the median of inside minus outside gray
// three pixels either side of each side, the weakest side counting. Sides lying on the image
// border cannot be measured and are left out; when all are, the sheet fills the image.
double edgeContrast(const cv::Mat &gray, const std::array<cv::Point2d, 4> &q)
{
    constexpr int kSamples = 24;
    constexpr double kReach = 3;
    cv::Point2d centre(0, 0);
    for (const auto &p : q)
        centre += p * 0.25;
    auto at = [&](const cv::Point2d &p, int &value) {
        const int x = int(std::floor(p.x)), y = int(std::floor(p.y));
        if (x < 0 || y < 0 || x >= gray.cols || y >= gray.rows)
            return false;
        value = gray.at<uint8_t>(y, x);
        return true;
    };
    double weakest = -1;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a = q[k], e = q[(k + 1) % 4] - a;
        cv::Point2d n(-e.y, e.x);
        n *= 1.0 / std::max(1e-9, cv::norm(n));
        if (n.dot(centre - a) > 0)
            n = -n;
        std::vector<int> diffs;
        for (int i = 0; i < kSamples; ++i) {
            const cv::Point2d p = a + (0.1 + 0.8 * i / (kSamples - 1)) * e;
            int inside = 0, outside = 0;
            if (at(p - kReach * n, inside) && at(p + kReach * n, outside))
                diffs.push_back(inside - outside);
        }
        if (diffs.size() < kSamples / 4)
            continue;
        std::nth_element(diffs.begin(), diffs.begin() + diffs.size() / 2, diffs.end());
        const double median = diffs[diffs.size() / 2];
        weakest = weakest < 0 ? median : std::min(weakest, median);
    }
    return weakest < 0 ? 255 : std::max(0.0, weakest);
}

} // namespace

std::optional<SheetOutline> findSheetOutline(const QImage &image)
{
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return std::nullopt;
    const double f = std::max(1.0, std::max(image.width(), image.height()) / kWorkingSide);
    const cv::Size size(std::max(1, int(std::lround(image.width() / f))),
                        std::max(1, int(std::lround(image.height() / f))));
    cv::Mat gray = grayThumbnail(image, size);
    cv::GaussianBlur(gray, gray, cv::Size(5, 5), 0);

    // Two classes of gray; the darker one reached from the image border is the background.
    cv::Mat dark;
    cv::threshold(gray, dark, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    const int darkCount = cv::countNonZero(dark);
    if (darkCount == 0 || darkCount == size.area() ||
        cv::mean(gray, ~dark)[0] - cv::mean(gray, dark)[0] < kMinSeparation)
        return std::nullopt;
    cv::Mat padded;
    cv::copyMakeBorder(dark, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));
    cv::floodFill(padded, cv::Point(0, 0), cv::Scalar(128), nullptr, cv::Scalar(), cv::Scalar(), 4);
    const cv::Mat sheet = padded(cv::Rect(1, 1, size.width, size.height)) != 128;

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(sheet, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const std::vector<cv::Point> *largest = nullptr;
    double largestArea = 0;
    for (const auto &c : contours) {
        const double a = cv::contourArea(c);
        if (a > largestArea) {
            largestArea = a;
            largest = &c;
        }
    }
    if (!largest || largestArea < kMinRegion * size.area())
        return std::nullopt;

    const auto quad = refinedQuad(*largest, roughQuad(*largest));
    // Fit: the region's area against the quadrilateral's (1 for a clean sheet).
    const double quadArea = polygonArea(quad);
    const double ratio = quadArea > 0 ? largestArea / quadArea : 0;
    const double fit = std::min(ratio, ratio > 0 ? 1 / ratio : 0);
    const double fitScore = std::clamp((fit - 0.85) / 0.10, 0.0, 1.0);
    const double edgeScore = std::clamp((edgeContrast(gray, quad) - 12) / 36, 0.0, 1.0);

    SheetOutline outline;
    const double sx = double(image.width()) / size.width, sy = double(image.height()) / size.height;
    for (int k = 0; k < 4; ++k)
        outline.corners[k] = QPointF(quad[k].x * sx, quad[k].y * sy);
    outline.confidence = fitScore * edgeScore;
    return outline;
}

} // namespace imaging
