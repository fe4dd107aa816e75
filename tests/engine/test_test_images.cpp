/*
 * Checks that a scan model fills itself with the images of a folder named by an environment
 * variable: which files count, how their names group them into documents, which format, resolution
 * and crop the pages get, and when the window is brought to the front. Each test prepares a
 * folder, sets the variable through EnvironmentFolder and then asks ModelFixture for its model.
 * Settings and variable have to be in place before the first model() call, or the model starts
 * without them.
 */
#include "engine/ScanModel.h"
#include "tests/support/ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A page telling its name by the width of its dark block.
QImage pageNumbered(int n)
{
    QImage image(120, 170, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    // The width is 10 for n = 0, 18 for n = 1 and 82 for n = 9, which still ends inside the 120
    // pixels of the page.
    p.fillRect(10, 20, 10 + 8 * n, 30, Qt::black);
    p.fillRect(10, 120, 60, 20, Qt::red);
    return image;
}

// Sets the variable for its own lifetime. The destructor also runs when a failed check returns
// early, so later tests start without the variable, as nothingWithoutTheVariable needs. A value
// set before is not restored.
struct EnvironmentFolder {
    explicit EnvironmentFolder(const QString &path)
    {
        qputenv("LEAFTARN_TEST_IMAGES", path.toUtf8());
    }
    ~EnvironmentFolder() { qunsetenv("LEAFTARN_TEST_IMAGES"); }
};

QImage read(const QString &path)
{
    // The reference is decoded from the file and not taken from pageNumbered, since saving as JPEG
    // changes pixels.
    return QImageReader(path).read().convertToFormat(QImage::Format_RGB888);
}

} // namespace

class TestTestImages : public QObject {
    Q_OBJECT
private slots:
    void loadsTheFolderInNameOrder()
    {
        QTemporaryDir dir;
        // A final hyphen and number are split off, and neighbours with the same rest form one
        // document: scan-1 and scan-2 share "scan", ohne-gruppe-x-1 and -2 share "ohne-gruppe-x".
        // "zettel-a" ends in no number and stands alone.
        const QStringList good{"Scan-3.PNG",         "beleg.JPG",     "scan-1.png",
                               "scan-2.png",         "zettel-a.jpeg", "ohne-gruppe-x-1.png",
                               "ohne-gruppe-x-2.png"};
        for (int i = 0; i < good.size(); ++i)
            QVERIFY(pageNumbered(i).save(dir.filePath(good.at(i))));
        QFile damaged(dir.filePath("scan-15.png")); // sorts between scan-1 and scan-2
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Starts with the PNG signature, so it looks like an image by name and first bytes and
        // fails only when it is decoded.
        damaged.write(QByteArray("\x89PNG\r\n\x1a\n") + "kaputt");
        damaged.close();
        QFile notes(dir.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Notizen");
        notes.close();
        // A readable PNG under another ending and a folder with an image's name: neither may turn
        // into a page.
        QVERIFY(pageNumbered(9).save(dir.filePath("scan.tiff"), "PNG"));
        QVERIFY(QDir(dir.path()).mkdir("folder.png"));

        ModelFixture f;
        ScanSettings s;
        // With cropping on, the pages could not be compared with the files pixel by pixel.
        s.autoCrop = false;
        f.defaults().setJson("scan.settings", s.toJson());
        bool broughtToFront = false;
        {
            // The variable is gone at the end of this block, while the documents are read after
            // it: loading must not put off looking at the variable.
            EnvironmentFolder env(dir.path());
            f.model().setBringToFront([&] { broughtToFront = true; });
        }
        ScanModelProbe &m = f.model();

        // Upper case sorts first; the damaged file splits nothing; keys differ in case.
        const QList<QStringList> expected{{"Scan-3.PNG"},
                                          {"beleg.JPG"},
                                          {"ohne-gruppe-x-1.png", "ohne-gruppe-x-2.png"},
                                          {"scan-1.png", "scan-2.png"},
                                          {"zettel-a.jpeg"}};
        QCOMPARE(m.documents().size(), expected.size());
        for (int d = 0; d < expected.size(); ++d) {
            const ScanDocument &doc = m.documents().at(d);
            QCOMPARE(doc.number, d + 1);
            QCOMPARE(doc.pages.size(), expected.at(d).size());
            for (int p = 0; p < doc.pages.size(); ++p) {
                QCOMPARE(doc.pages.at(p).dpi, 200);
                const QImage page = doc.pages.at(p).image;
                QCOMPARE(page.format(), QImage::Format_RGB888);
                QCOMPARE(page, read(dir.filePath(expected.at(d).at(p))));
            }
        }
        QCOMPARE(m.currentDocumentID(), std::optional(m.documents().first().id));

        // The call has not come yet at this point; it arrives from the event loop, which the next
        // line turns for up to 5 seconds.
        QVERIFY(!broughtToFront);
        QTRY_VERIFY_WITH_TIMEOUT(broughtToFront, 5000);
    }

    void grayAndTransparentImagesKeepACompactFormat()
    {
        QTemporaryDir dir;
        QImage gray = pageNumbered(1).convertToFormat(QImage::Format_Grayscale8);
        // Saved from a 32-bit image, yet the page has to come back as Grayscale8 with the same
        // pixels.
        QVERIFY(gray.convertToFormat(QImage::Format_ARGB32).save(dir.filePath("a-1.png")));
        QImage clear(50, 70, QImage::Format_ARGB32);
        // Qt::transparent is black with alpha 0, so merely dropping the alpha channel would give a
        // black page.
        clear.fill(Qt::transparent);
        QVERIFY(clear.save(dir.filePath("b-1.png")));

        ModelFixture f;
        ScanSettings s;
        s.autoCrop = false;
        f.defaults().setJson("scan.settings", s.toJson());
        EnvironmentFolder env(dir.path());
        const QList<ScanDocument> docs = f.model().documents();
        QCOMPARE(docs.size(), 2);
        QCOMPARE(docs.at(0).pages.at(0).image.format(), QImage::Format_Grayscale8);
        QCOMPARE(docs.at(0).pages.at(0).image, gray);
        // Transparent paper is white paper.
        const QImage white = docs.at(1).pages.at(0).image;
        QCOMPARE(white.pixel(10, 10), qRgb(255, 255, 255));
    }

    void cropsWhenTheSettingIsOn()
    {
        // A white sheet on a dark scanner background.
        QImage scan(500, 700, QImage::Format_RGB888);
        scan.fill(QColor(40, 40, 40));
        QPainter p(&scan);
        p.fillRect(60, 80, 380, 540, Qt::white);
        p.fillRect(100, 140, 200, 30, Qt::black);
        p.end();
        QTemporaryDir dir;
        QVERIFY(scan.save(dir.filePath("blatt.png")));

        ModelFixture f; // crop on by default
        EnvironmentFolder env(dir.path());
        const QImage page = f.model().documents().at(0).pages.at(0).image;
        // The limits lie between the whole scan of 500 x 700 and the sheet of 380 x 540: an
        // uncropped page fails, while a margin left around the sheet is allowed.
        QVERIFY2(page.width() < 450 && page.height() < 650,
                 qPrintable(QString("%1x%2").arg(page.width()).arg(page.height())));
    }

    void shippedSamples()
    {
        ModelFixture f; // crop on by default
        EnvironmentFolder env(LEAFTARN_SOURCE_DIR "/resources/samples");
        const QList<ScanDocument> docs = f.model().documents();
        QCOMPARE(docs.size(), 3);
        QCOMPARE(docs.at(0).pages.size(), 2); // the letter
        QCOMPARE(docs.at(1).pages.size(), 1); // the blank sheet
        QCOMPARE(docs.at(2).pages.size(), 1); // the invoice
        // Every sheet is cut from the scanner's background to about A4 at 200 dpi, the
        // rotated invoice too.
        for (const ScanDocument &d : docs) {
            for (const ScannedPage &p : d.pages) {
                QCOMPARE(p.dpi, 200);
                const QString size = QString("%1x%2").arg(p.image.width()).arg(p.image.height());
                // A4 is 210 x 297 mm; 210 / 25.4 * 200 gives 1653.5 and 297 / 25.4 * 200 gives
                // 2338.6. The leeway of 40 pixels is about 5 mm.
                QVERIFY2(qAbs(p.image.width() - 1654) < 40, qPrintable(size));
                QVERIFY2(qAbs(p.image.height() - 2339) < 40, qPrintable(size));
            }
        }
    }

    void emptyOrMissingFolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("empty") << true;
        QTest::newRow("missing") << false;
    }

    void emptyOrMissingFolder()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        ModelFixture f;
        bool broughtToFront = false;
        // Setting the variable is enough for the call to the front, even if the folder is empty or
        // does not exist.
        EnvironmentFolder env(exists ? dir.path() : dir.filePath("fehlt"));
        f.model().setBringToFront([&] { broughtToFront = true; });
        QVERIFY(f.model().documents().isEmpty());
        QCOMPARE(f.model().currentDocumentID(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(broughtToFront, 5000);
    }

    void nothingWithoutTheVariable()
    {
        ModelFixture f;
        bool broughtToFront = false;
        f.model().setBringToFront([&] { broughtToFront = true; });
        QVERIFY(f.model().documents().isEmpty());
        // A call that must not come cannot be waited for, so a fixed time has to pass before the
        // check.
        QTest::qWait(2500);
        QVERIFY(!broughtToFront);
    }
};

QTEST_GUILESS_MAIN(TestTestImages)
#include "test_test_images.moc"
