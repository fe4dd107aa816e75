// Pages from the image files of the folder named by LEAFTARN_TEST_IMAGES, so that the program
// runs without a scanner.
#include "engine/PageImaging.h"
#include "engine/ScanModel.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int testImageDpi = 200;
constexpr std::chrono::milliseconds bringToFrontDelay{2000};

// Files of one document share the part of their name before the last "-".
QString groupKey(const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    // "scan-a-2.png" has the base name "scan-a-2" and the key "scan-a". A name without a dash is
    // its own key.
    const qsizetype dash = base.lastIndexOf('-');
    return dash < 0 ? base : base.left(dash);
}

// The compact format a scan of the same kind would have; transparency lies on white paper.
QImage asScannedPage(const QImage &image)
{
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_Grayscale8 ||
        image.format() == QImage::Format_RGB888)
        return image;
    QImage flat = image;
    if (image.hasAlphaChannel()) {
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.setDotsPerMeterX(image.dotsPerMeterX());
        flat.setDotsPerMeterY(image.dotsPerMeterY());
        // A new QImage has uninitialised pixels, so the white must be laid down before the image
        // is drawn over it.
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    // isGrayscale looks at the colours and not just the format, so a colour file that holds only
    // grey is stored with one byte a pixel instead of three.
    return flat.convertToFormat(flat.isGrayscale() ? QImage::Format_Grayscale8
                                                   : QImage::Format_RGB888);
}

} // namespace

void ScanModel::loadTestImages()
{
    if (!qEnvironmentVariableIsSet("LEAFTARN_TEST_IMAGES"))
        return;
    const QDir folder(qEnvironmentVariable("LEAFTARN_TEST_IMAGES"));
    QStringList names;
    // Folders are listed as well; one named like an image file gives a null image below and is
    // skipped.
    const QStringList entries = folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Unsorted);
    for (const QString &name : entries) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == "png" || suffix == "jpg" || suffix == "jpeg")
            names << name;
    }
    // Only neighbours are joined into a document, so the files of a group must stand side by side.
    // The order goes by character code: "a-10.png" comes before "a-2.png".
    std::sort(names.begin(), names.end());

    std::optional<QUuid> groupDocument;
    std::optional<QString> previousKey;
    for (const QString &name : std::as_const(names)) {
        const QString key = groupKey(name);
        QImage image = QImageReader(folder.filePath(name)).read();
        // previousKey stays as it is, so an unreadable file in the middle does not split its
        // group.
        if (image.isNull())
            continue;
        image = asScannedPage(image);
        if (m_settings.autoCrop)
            if (auto cropped = autoCrop(image))
                image = std::move(*cropped);
        // The files "a-1.png", "a-2.png" and "b-1.png" make two documents, the first with two
        // pages.
        if (!groupDocument || !previousKey || key != *previousKey)
            groupDocument = makeDocument().id;
        appendPage(ScannedPage(image, testImageDpi), *groupDocument);
        previousKey = key;
    }
    // makeDocument and appendPage each moved the selection to the document they worked on, so it
    // is set back to the first one.
    setCurrentDocumentID(m_documents.isEmpty() ? std::nullopt
                                               : std::optional(m_documents.first().id));

    // With this as the context object, the call is dropped if the model is destroyed before the
    // two seconds are over.
    QTimer::singleShot(bringToFrontDelay, this, [this] {
        if (m_bringToFront)
            m_bringToFront();
    });
}
