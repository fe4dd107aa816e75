#include "engine/imaging/InkClusters.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace imaging {
namespace {

// The rule, on the thumbnail 400 pixels wide (about 1.9 pixels per millimetre on A4):
// - ink is any pixel at least 48 gray levels darker than the paper, the window's median; faint
//   bleed-through and paper grain stay above that;
// - ink pixels at most one pixel apart form one cluster; a cluster of 8 or more ink pixels is
//   something written (a line of text gives clusters of about 100, a signature 150, a page
//   number 15), while dust specks stay at one to four;
// - a cluster that is a filing hole does not count: solid (it holds a 5 × 5 block of ink), at
//   most 20 pixels (about 10 mm) across and lying wholly within 40 pixels (about 21 mm) of an
//   edge of the page.
constexpr int kInkContrast = 48;
constexpr int kMinClusterInk = 8;
constexpr int kHoleBand = 40;
constexpr int kMaxHoleSize = 20;

int medianGray(const cv::Mat &window)
{
    int histogram[256] = {};
    for (int y = 0; y < window.rows; ++y) {
        const uint8_t *row = window.ptr<uint8_t>(y);
        for (int x = 0; x < window.cols; ++x)
            ++histogram[row[x]];
    }
    const size_t half = window.total() / 2;
    size_t seen = 0;
    for (int v = 0; v < 256; ++v) {
        seen += size_t(histogram[v]);
        if (seen > half)
            return v;
    }
    return 255;
}

} // namespace

bool holdsInkCluster(const cv::Mat &thumb, const cv::Rect &window)
{
    const cv::Mat area = thumb(window);
    const int paper = medianGray(area);
    const cv::Mat ink = area <= paper - kInkContrast;
    if (cv::countNonZero(ink) < kMinClusterInk)
        return false;

    cv::Mat joined, labels, stats, centroids;
    cv::dilate(ink, joined, cv::Mat::ones(3, 3, CV_8U));
    const int n = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    std::vector<int> inkCount(size_t(n), 0);
    for (int y = 0; y < ink.rows; ++y) {
        const uint8_t *in = ink.ptr<uint8_t>(y);
        const int *label = labels.ptr<int>(y);
        for (int x = 0; x < ink.cols; ++x)
            if (in[x])
                ++inkCount[size_t(label[x])];
    }

    cv::Mat solid; // ink pixels whose whole 5 × 5 neighbourhood is ink
    for (int i = 1; i < n; ++i) {
        if (inkCount[size_t(i)] < kMinClusterInk)
            continue;
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT) + window.x,
                           stats.at<int>(i, cv::CC_STAT_TOP) + window.y,
                           stats.at<int>(i, cv::CC_STAT_WIDTH),
                           stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const bool nearEdge = box.br().x <= kHoleBand || box.x >= thumb.cols - kHoleBand ||
                              box.br().y <= kHoleBand || box.y >= thumb.rows - kHoleBand;
        const bool small = std::max(box.width, box.height) <= kMaxHoleSize;
        if (nearEdge && small) {
            if (solid.empty())
                cv::erode(ink, solid, cv::Mat::ones(5, 5, CV_8U), cv::Point(-1, -1), 1,
                          cv::BORDER_CONSTANT, cv::Scalar(0));
            const cv::Rect local(box.x - window.x, box.y - window.y, box.width, box.height);
            if (cv::countNonZero(solid(local) & (labels(local) == i)) > 0)
                continue; // a filing hole
        }
        return true;
    }
    return false;
}

} // namespace imaging
