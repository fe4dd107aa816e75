/*
 * Checks that the imaging kernels give exactly the same bytes for colour images as a route through
 * single-channel images. Both tests take their rows from colourFormats_data and fill an image with
 * seeded random pixels. The thumbnail test has OpenCV convert the image to gray first and compares
 * that thumbnail with the one made straight from colour. The warp test splits the image, warps
 * each channel as a gray image and compares it with the same channel of the warped colour image.
 */
#include "engine/imaging/GrayThumbnail.h"
#include "engine/imaging/PerspectiveWarp.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <opencv2/imgproc.hpp>

// Lets the format travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(QImage::Format)

namespace {

// A picture of random colours, so that every byte of every pixel matters.
QImage noise(QSize size, QImage::Format format, quint32 seed)
{
    // RGBA8888 has four bytes per pixel, so a row is exactly width 32-bit words and fillRange sets
    // them all. The seed makes the picture the same on every run.
    QImage image(size, QImage::Format_RGBA8888);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), size.width());
    return image.convertToFormat(format);
}

// The image's bytes as OpenCV sees them, and the conversion to gray OpenCV would apply.
std::pair<cv::Mat, int> asMat(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB888:
        // The matrix points into the image and owns nothing, so the image has to outlive it.
        // bytesPerLine is needed because Qt pads rows to four bytes: 9 pixels of RGB888 take 27
        // bytes, but the row takes 28. const_cast only satisfies the constructor; the tests just
        // read through the matrix.
        return {cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.bits()),
                        size_t(image.bytesPerLine())),
                cv::COLOR_RGB2GRAY};
    case QImage::Format_BGR888:
        return {cv::Mat(image.height(), image.width(), CV_8UC3, const_cast<uchar *>(image.bits()),
                        size_t(image.bytesPerLine())),
                cv::COLOR_BGR2GRAY};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return {cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar *>(image.bits()),
                        size_t(image.bytesPerLine())),
                cv::COLOR_RGBA2GRAY};
    default: // 0xAARRGGBB words, little-endian
        return {cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar *>(image.bits()),
                        size_t(image.bytesPerLine())),
                cv::COLOR_BGRA2GRAY};
    }
}

QImage grayImageOf(const cv::Mat &gray)
{
    QImage image(gray.cols, gray.rows, QImage::Format_Grayscale8);
    // Copied row by row because the strides differ: 9 gray pixels take 9 bytes in a continuous
    // matrix and 12 in the image.
    for (int y = 0; y < gray.rows; ++y)
        std::copy_n(gray.ptr<uchar>(y), gray.cols, image.scanLine(y));
    return image;
}

// Corners of a quadrilateral turned by `degrees` about the image's centre, one corner beyond
// the top-left border so that clamped pixels are part of the result.
std::array<QPointF, 4> turnedQuad(QSize size, double degrees)
{
    const double w = size.width(), h = size.height(), r = degrees * 3.14159265358979 / 180;
    const QPointF centre(w / 2, h / 2);
    // Offsets from the centre in the order top-left, top-right, bottom-right, bottom-left. They
    // are uneven, so the shape is no rectangle. Before turning, the first corner lies 2 % of the
    // width outside: about 25 pixels for a width of 1237.
    const QPointF offsets[4] = {
        {-w * 0.52, -h * 0.5}, {w * 0.45, -h * 0.44}, {w * 0.43, h * 0.46}, {-w * 0.44, h * 0.45}};
    std::array<QPointF, 4> corners;
    for (int k = 0; k < 4; ++k)
        corners[k] = centre + QPointF(offsets[k].x() * std::cos(r) - offsets[k].y() * std::sin(r),
                                      offsets[k].x() * std::sin(r) + offsets[k].y() * std::cos(r));
    return corners;
}

} // namespace

// The vectorised paths for colour pages must give exactly what the plain per-channel code gives.
class TestImagingKernels : public QObject {
    Q_OBJECT

private slots:
    void colourFormats_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QSize>("size");
        const std::pair<const char *, QImage::Format> formats[] = {
            {"RGB888", QImage::Format_RGB888},
            {"BGR888", QImage::Format_BGR888},
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32", QImage::Format_ARGB32},
            {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"RGBX8888", QImage::Format_RGBX8888},
            {"RGBA8888", QImage::Format_RGBA8888}};
        // Widths that leave every remainder of the vector steps, and a page-sized one.
        for (const auto &[name, format] : formats) {
            // Seven formats in three sizes make 21 rows for each of the two tests.
            QTest::addRow("%s, 1237 x 1751", name) << format << QSize(1237, 1751);
            QTest::addRow("%s, 45 x 61", name) << format << QSize(45, 61);
            QTest::addRow("%s, 9 x 7", name) << format << QSize(9, 7);
        }
    }

    void thumbnailIsTheLumaOfEachPixelAveraged_data() { colourFormats_data(); }
    void thumbnailIsTheLumaOfEachPixelAveraged()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QSize, size);
        const QImage colour = noise(size, format, 11);
        // bytes refers to the pixels of colour, which stays alive and unchanged until the test
        // ends.
        const auto [bytes, code] = asMat(colour);
        cv::Mat gray;
        cv::cvtColor(bytes, gray, code);
        // The first size shrinks the large page but enlarges the 45 x 61 and 9 x 7 images. The
        // last one keeps the width and changes only the height.
        for (const cv::Size thumb :
             {cv::Size(400, 565), cv::Size(7, 5), cv::Size(size.width(), 3)}) {
            const cv::Mat expected = imaging::grayThumbnail(grayImageOf(gray), thumb);
            const cv::Mat found = imaging::grayThumbnail(colour, thumb);
            // The sizes have to agree first, because OpenCV cannot compare matrices of different
            // sizes element by element. After that, each differing pixel counts as one nonzero
            // element.
            QCOMPARE(found.size(), expected.size());
            QCOMPARE(cv::countNonZero(found != expected), 0);
        }
    }

    void warpTreatsChannelsAlike_data() { colourFormats_data(); }
    void warpTreatsChannelsAlike()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QSize, size);
        const QImage colour = noise(size, format, 23);
        const auto [bytes, code] = asMat(colour);
        std::vector<cv::Mat> channels;
        cv::split(bytes, channels);
        // Integer arithmetic: 1237 becomes 1114 and 45 becomes 41, while 9 and 7 stay as they are.
        const QSize out(size.width() * 9 / 10 + 1, size.height() * 9 / 10 + 1);
        for (const double degrees : {3.0, -7.0, 15.0}) {
            const auto quad = turnedQuad(size, degrees);
            const QImage warped = imaging::warpToRectangle(colour, quad, out);
            QCOMPARE(warped.format(), format);
            QCOMPARE(warped.size(), out);
            const auto [warpedBytes, unused] = asMat(warped);
            // Four-byte formats have a fourth channel, alpha or filler, and it has to match as
            // well.
            for (int c = 0; c < int(channels.size()); ++c) {
                const QImage expected =
                    imaging::warpToRectangle(grayImageOf(channels[size_t(c)]), quad, out);
                // One channel of the warped colour image is taken out again, so that both sides
                // are gray images and QImage can compare them.
                cv::Mat channel;
                cv::extractChannel(warpedBytes, channel, c);
                QVERIFY2(grayImageOf(channel) == expected,
                         qPrintable(QStringLiteral("channel %1 at %2°").arg(c).arg(degrees)));
            }
        }
    }
};

QTEST_MAIN(TestImagingKernels)
#include "test_imaging_kernels.moc"
