/*
 * Paints the application's icon centred in a square. image() loads it at the first call, through
 * load() and resourcePath(), and the widgets share that copy; paintEvent() scales it to the
 * screen's device pixels.
 */
#include "kit/views/TarnAppIcon.h"

#include "platform/AppBundle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace {

// The side at which the icon is held; views scale it down.
constexpr int imageSide = 512;

} // namespace

TarnAppIcon::TarnAppIcon(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString TarnAppIcon::resourcePath()
{
    return AppBundle::resourcesDir() + QStringLiteral("/AppIcon.svg");
}

QImage TarnAppIcon::load(const QString &file)
{
    QImageReader reader(file);
    if (reader.canRead()) {
        const QSize size = reader.size();
        // A small vector image is rendered at the larger size rather than enlarged afterwards: 24
        // × 24 is read as 512 × 512, 100 × 50 as 512 × 256.
        if (size.isValid() && (size.width() < imageSide || size.height() < imageSide) &&
            reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(size.scaled(imageSide, imageSide, Qt::KeepAspectRatio));
        QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    // Without a window icon this is a null image, which paintEvent() skips.
    return QGuiApplication::windowIcon().pixmap(imageSide).toImage();
}

const QImage &TarnAppIcon::image()
{
    // The first result stays for the process, a fallback included.
    static const QImage icon = load(resourcePath());
    return icon;
}

QSize TarnAppIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void TarnAppIcon::paintEvent(QPaintEvent *)
{
    const QImage &icon = image();
    if (icon.isNull())
        return;
    QRectF square(0, 0, m_size, m_size);
    square.moveCenter(QRectF(rect()).center());
    // A side of 44 at a ratio of 1.5 gives 66 device pixels, drawn into a square of 44 logical
    // ones.
    const qreal ratio = devicePixelRatioF();
    // Stretched to the square; scaled with smoothing so that small sizes stay clean.
    QImage scaled =
        icon.scaled(QSize(qMax(1, qRound(m_size * ratio)), qMax(1, qRound(m_size * ratio))),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, scaled);
}
