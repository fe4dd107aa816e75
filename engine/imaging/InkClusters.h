#pragma once

#include <opencv2/core.hpp>

namespace imaging {

// True when the window of a page's gray thumbnail holds something written: a compact cluster
// of ink that is more than an isolated speck and not a filing hole near the page's edge.
bool holdsInkCluster(const cv::Mat &thumb, const cv::Rect &window);

} // namespace imaging
