/*
 * Draws an SVG file as an icon in a single colour. paint() and pixmap() both go through
 * scaledPixmap(), which picks the colour for the mode, looks in the global pixmap cache and calls
 * render() only on a miss. render() uses the drawing merely as a mask: its darkness and alpha
 * decide how much of the colour each pixel gets.
 */
#include "platform/SymbolIconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>

SymbolIconEngine::SymbolIconEngine(QString svgPath, QColor tint)
    : m_svgPath(std::move(svgPath)), m_tint(std::move(tint))
{
}

QColor SymbolIconEngine::colorFor(QIcon::Mode mode) const
{
    if (m_tint.isValid()) {
        if (mode != QIcon::Disabled)
            return m_tint;
        QColor faded = m_tint;
        // Scales the tint's own alpha, so a tint at 0.8 fades to 0.28.
        faded.setAlphaF(m_tint.alphaF() * 0.35f);
        return faded;
    }
    // Read at each request, so an icon without a tint follows a changed palette.
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    default:
        return palette.color(QPalette::Active, QPalette::WindowText);
    }
}

QImage SymbolIconEngine::render(const QSize &pixelSize, const QColor &color) const
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(m_svgPath);
    // An unreadable drawing gives a fully transparent image of the requested size.
    if (!renderer.isValid())
        return image;
    {
        // The painter lives in its own block because it must be finished before the pixels are
        // edited below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keep the drawing's aspect, centred.
        QSizeF drawn = renderer.defaultSize();
        // A 24 by 12 drawing in 32 by 32 pixels becomes 32 by 16, placed 8 pixels down.
        drawn.scale(pixelSize, Qt::KeepAspectRatio);
        const QRectF target((pixelSize.width() - drawn.width()) / 2,
                            (pixelSize.height() - drawn.height()) / 2, drawn.width(),
                            drawn.height());
        renderer.render(&painter, target);
    }
    // Coverage is the drawing's alpha times its darkness: white strokes over black shapes cut
    // holes, as in filled symbols.
    const QRgb rgb = color.rgb();
    const double colorAlpha = color.alphaF();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            // Transparent pixels stay as they are; the division by alpha below could not handle
            // them.
            if (a == 0)
                continue;
            // Premultiplied: the grey value over alpha is the colour's lightness.
            const double light = double(qGray(px)) / a;
            // For an opaque colour, an opaque black pixel gives 255, opaque white gives 0, and an
            // opaque grey of 128 gives 1 - 128/255, so 127.
            const double coverage = std::clamp(1.0 - light, 0.0, 1.0) * a / 255.0 * colorAlpha;
            const int out = int(std::lround(coverage * 255));
            // The image format stores premultiplied pixels, so the colour must be multiplied by
            // its new alpha.
            line[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), out));
        }
    }
    return image;
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State,
                                       qreal scale)
{
    // From here on sizes are in device pixels: 16 by 16 at scale 1.5 is rendered as 24 by 24.
    const QSize pixelSize = size * scale;
    if (pixelSize.isEmpty())
        return {};
    const QColor color = colorFor(mode);
    // The key holds the resolved colour instead of the mode, so a palette change leads to a new
    // entry and modes of equal colour share one.
    const QString cacheKey = QStringLiteral("leaftarn-symbol:%1:%2x%3:%4")
                                 .arg(m_svgPath)
                                 .arg(pixelSize.width())
                                 .arg(pixelSize.height())
                                 .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (!QPixmapCache::find(cacheKey, &pixmap)) {
        pixmap = QPixmap::fromImage(render(pixelSize, color));
        QPixmapCache::insert(cacheKey, pixmap);
    }
    // Set after the lookup because the key leaves out the scale: one 32-pixel entry serves size 32
    // at scale 1 and size 16 at scale 2.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                             QIcon::State state)
{
    // Rendering at the device's own ratio keeps the icon sharp on scaled screens; without a device
    // 1.0 is used.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QSize SymbolIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    // A vector drawing can fill any size, so the request is granted unchanged.
    return size;
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_svgPath, m_tint);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("LeafTarnSymbol");
}

bool SymbolIconEngine::isNull()
{
    // Checks only that the file exists, not that it parses.
    return !QFile::exists(m_svgPath);
}
