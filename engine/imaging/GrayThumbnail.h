#pragma once

#include <QImage>
#include <opencv2/core.hpp>

namespace imaging {

// An 8-bit gray copy of the whole image scaled to `size` by area averaging: every output pixel
// is the rounded mean of the source area it covers, each source pixel first taken to 8-bit
// luma (0.299 R + 0.587 G + 0.114 B). This is the one scaling filter of page imaging;
// thresholds on scaled pages are tuned to it. Empty when the image is null or the size is not
// positive.
cv::Mat grayThumbnail(const QImage &image, cv::Size size);

// The whole image as an 8-bit gray matrix of its own size (a copy).
cv::Mat grayImage(const QImage &image);

} // namespace imaging
