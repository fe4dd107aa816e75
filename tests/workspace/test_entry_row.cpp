/*
 * Checks EntryRow from its static helpers outward: name style, size text and help text run from
 * data tables, then real row widgets are measured, grabbed and rendered into a list. Most cases
 * build a FileEntry by hand, while the later ones put real files into a temporary directory and
 * let a FolderBrowser list them. That browser gets its folder through UserDefaults, so the stored
 * values must be written before it is constructed. The last test leaves the rows aside and follows
 * the browser's listing and selection after a save.
 */
#include "platform/UserDefaults.h"
#include "tests/support/Screenshot.h"
#include "workspace/EntryRow.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/FolderBrowser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The entry needs no file on disk, since the rows are fed from these fields alone. The
// modification time is not set here; helpText() fills it in itself.
FileEntry fileEntry(const QString &name, bool folder = false, qint64 size = 0)
{
    FileEntry entry;
    entry.url = QUrl::fromLocalFile("/nirgends/" + name);
    entry.name = name;
    entry.isDirectory = folder;
    entry.size = size;
    return entry;
}

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the calling
// test runs on. The file is closed when it goes out of scope, so its full size is on disk before a
// browser lists it.
void writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// The right-most column in which the row drew anything.
int lastDrawnColumn(const QImage &image, const QColor &background)
{
    // Colours are compared exactly, so the background passed in must be the very colour painted
    // behind the row.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != background)
                return x;
    // Nothing drawn gives -1, which lies left of every real column.
    return -1;
}

// A browser rooted at and showing folder.
std::unique_ptr<FolderBrowser> browserAt(const QString &folder)
{
    // The constructor takes no folder, so both keys have to be stored first. They outlive the
    // browser, and each call overwrites the pair from the one before.
    UserDefaults defaults;
    defaults.setString("browser.root", folder);
    defaults.setString("browser.current", folder);
    return std::make_unique<FolderBrowser>();
}

} // namespace

class TestEntryRow : public QObject {
    Q_OBJECT

private slots:
    void nameStyle_data()
    {
        QTest::addColumn<FileEntry>("entry");
        QTest::addColumn<ForegroundStyle>("style");
        QTest::newRow("folder") << fileEntry("Ordner", true) << ForegroundStyle::primary;
        // Being a folder outranks the ending: the same name as a file would be secondary.
        QTest::newRow("folder with an ending")
            << fileEntry("Fotos.jpg", true) << ForegroundStyle::primary;
        QTest::newRow("pdf") << fileEntry("a.pdf") << ForegroundStyle::primary;
        QTest::newRow("PDF in capitals") << fileEntry("Bericht.PDF") << ForegroundStyle::primary;
        QTest::newRow("jpg") << fileEntry("foto.jpg") << ForegroundStyle::secondary;
        QTest::newRow("txt") << fileEntry("notizen.txt") << ForegroundStyle::secondary;
        // The bare name has no dot, so matching the last three letters would not be enough.
        QTest::newRow("named pdf, no ending") << fileEntry("pdf") << ForegroundStyle::secondary;
        // Only the last ending counts, here zip.
        QTest::newRow("pdf inside the name")
            << fileEntry("a.pdf.zip") << ForegroundStyle::secondary;
    }

    void nameStyle()
    {
        QFETCH(FileEntry, entry);
        QFETCH(ForegroundStyle, style);
        QCOMPARE(EntryRow::nameStyle(entry), style);
    }

    void sizeText_data()
    {
        QTest::addColumn<FileEntry>("entry");
        QTest::addColumn<QString>("text");
        // The 4096 must not show up: a folder has no size text, whatever its entry says.
        QTest::newRow("folder") << fileEntry("Ordner", true, 4096) << "";
        QTest::newRow("empty file") << fileEntry("a", false, 0) << "0 Bytes";
        QTest::newRow("one byte") << fileEntry("a", false, 1) << "1 Byte";
        QTest::newRow("bytes") << fileEntry("a", false, 999) << "999 Bytes";
        // Units are decimal, so the step to KB comes at 1000 and not at 1024.
        QTest::newRow("one kilobyte") << fileEntry("a", false, 1000) << "1 KB";
        QTest::newRow("kilobytes whole") << fileEntry("a", false, 12'499) << "12 KB";
        // 999.6 KB would round to 1000 KB, so the text moves up a unit instead. Megabytes carry
        // one decimal, gigabytes two: 5.126 becomes 5,13.
        QTest::newRow("rounds up into megabytes") << fileEntry("a", false, 999'600) << "1,0 MB";
        QTest::newRow("megabytes") << fileEntry("a", false, 1'234'567) << "1,2 MB";
        QTest::newRow("gigabytes") << fileEntry("a", false, 5'126'000'000) << "5,13 GB";
    }

    void sizeText()
    {
        QFETCH(FileEntry, entry);
        QFETCH(QString, text);
        // The locale is passed in so that the decimal comma does not depend on the machine running
        // the test.
        QCOMPARE(EntryRow::sizeText(entry, QLocale(QLocale::German)), text);
    }

    void helpText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << QLocale(QLocale::German)
                                << QString::fromUtf8("Geändert: 5. März 2024, 09:07");
        // Only the date follows the locale; the word in front stays German.
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << "Geändert: Mar 5, 2024, 9:07 AM";
        QTest::newRow("C") << QLocale::c() << "Geändert: 5 Mar 2024, 09:07";
    }

    void helpText()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        FileEntry entry = fileEntry("a.pdf");
        // The 42 seconds are there to be dropped: the expected texts end at the minute.
        entry.modified = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 42));
        QCOMPARE(EntryRow::helpText(entry, locale), text);
        // Without a modification time the whole text is empty, prefix included.
        entry.modified.reset();
        QCOMPARE(EntryRow::helpText(entry, locale), QString());
    }

    void rowOfARealEntry()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/Ordner"));
        writeFile(dir.path() + "/Bericht.pdf", 2500);
        const auto owner = browserAt(dir.path());
        FolderBrowser &browser = *owner;
        QCOMPARE(browser.entries().size(), 2);
        // Index 0 is taken as the folder although Bericht.pdf comes first by alphabet, so this
        // relies on folders being listed ahead of files.
        EntryRow folder(browser.entries().at(0));
        EntryRow pdf(browser.entries().at(1));
        QCOMPARE(pdf.toolTip(), EntryRow::helpText(browser.entries().at(1)));
        QVERIFY(pdf.toolTip().startsWith("Geändert: "));
        QVERIFY(pdf.sizeHint().height() >= 18);
        // A folder row shows no size, so it needs less room than its name with a size.
        QVERIFY(folder.sizeHint().width() <
                EntryRow(fileEntry("Ordner", false, 2500)).sizeHint().width());
    }

    void longNamesAreCutInTheMiddle()
    {
        const QString name = "Anfang-" + QString(60, 'x') + "-Ende.pdf";
        EntryRow row(fileEntry(name, false, 1'234'567));
        // At its preferred width the row must show the name uncut; this is the baseline for the
        // narrow case below.
        row.resize(row.sizeHint());
        QCOMPARE(row.displayedName(), name);
        row.resize(220, row.sizeHint().height());
        const QString shown = row.displayedName();
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QVERIFY(shown.startsWith("Anf"));
        QVERIFY(shown.endsWith("pdf"));
        QVERIFY(shown.size() < name.size());
    }

    void sizeStaysAtTheRightEdge_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 200;
        QTest::newRow("wide") << 500;
    }

    void sizeStaysAtTheRightEdge()
    {
        QFETCH(int, width);
        QWidget frame;
        frame.setAutoFillBackground(true);
        const QColor background = frame.palette().color(QPalette::Window);
        auto *layout = new QVBoxLayout(&frame);
        // Without margins each row is as wide as the frame, which lets the checks below calculate
        // with width directly.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *file = new EntryRow(fileEntry("Scan " + QString(40, 'a') + ".pdf", false, 48'000));
        auto *folder = new EntryRow(fileEntry("Ordner", true));
        layout->addWidget(file);
        layout->addWidget(folder);
        frame.resize(width, frame.sizeHint().height());
        frame.show();
        // The check takes one image column per widget unit, as at a device pixel ratio of 1. For
        // width 200 the last column is 199, less the margin of 6 gives 193, so 191 to 195 passes.
        const QImage fileImage = file->grab().toImage();
        const QImage folderImage = folder->grab().toImage();
        // The size ends at the right margin; the folder row draws nothing on its right half.
        QVERIFY(std::abs(lastDrawnColumn(fileImage, background) - (width - 1 - 6)) <= 2);
        QVERIFY(lastDrawnColumn(folderImage, background) < width / 2);
    }

    void screenshot()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/2026"));
        QVERIFY(QDir().mkpath(dir.path() + "/Belege"));
        writeFile(dir.path() + "/Bericht.PDF", 480'000);
        writeFile(dir.path() + "/Scan 2.pdf", 1'234'567);
        writeFile(dir.path() + "/Scan 10.pdf", 12'000);
        writeFile(dir.path() + "/foto.jpg", 3'500'000);
        writeFile(dir.path() + "/notizen.txt", 512);
        writeFile(dir.path() + "/Kontoauszug Girokonto Januar bis Dezember 2025 final.pdf", 90'000);
        const auto owner = browserAt(dir.path());
        FolderBrowser &browser = *owner;
        QListWidget list;
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.resize(340, 260);
        for (const FileEntry &entry : browser.entries()) {
            auto *item = new QListWidgetItem(&list);
            auto *row = new EntryRow(entry);
            // The minimum width keeps the long Kontoauszug name from widening its item; the row
            // cuts the name instead.
            item->setSizeHint(QSize(row->minimumSizeHint().width(), row->sizeHint().height()));
            list.setItemWidget(item, row);
        }
        list.setCurrentRow(3);
        // The list's current row does not reach the widget lying on the item, so the row is told
        // separately.
        qobject_cast<EntryRow *>(list.itemWidget(list.item(3)))->setSelected(true);
        list.show();
        QVERIFY(saveScreenshot(&list, "entry-rows"));
    }

    void saveFinishedListsAndSelectsTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/Unterordner"));
        writeFile(dir.path() + "/alt.pdf", 10);
        const auto owner = browserAt(dir.path());
        FolderBrowser &browser = *owner;
        // The name is given without an ending; targetURL() adds it, as Neu.pdf below shows.
        browser.setFileName("Neu");
        const QUrl target = browser.targetURL();
        // Stands in for the save itself: the file must exist before saveFinished() if it is to be
        // listed. The three entries are then Unterordner, alt.pdf and Neu.pdf.
        writeFile(target.toLocalFile(), 20);
        FileBrowserPanel::saveFinished(browser, target);
        QCOMPARE(browser.selection(), std::optional(target));
        QCOMPARE(browser.selectedEntry()->name, QString("Neu.pdf"));
        QCOMPARE(browser.entries().size(), 3);

        // Saved into a selected subfolder: selected, but not listed here.
        browser.setSelection(QUrl::fromLocalFile(dir.path() + "/Unterordner"));
        // A selected folder becomes the place to save into, and the name Neu is still kept from
        // above.
        const QUrl inside = browser.targetURL();
        QCOMPARE(inside, QUrl::fromLocalFile(dir.path() + "/Unterordner/Neu.pdf"));
        writeFile(inside.toLocalFile(), 20);
        FileBrowserPanel::saveFinished(browser, inside);
        QCOMPARE(browser.selection(), std::optional(inside));
        // The selection holds the URL, but the shown folder has no entry for it.
        QVERIFY(!browser.selectedEntry().has_value());
        // A reload drops a selection that is not among the listed entries.
        browser.reload();
        QVERIFY(!browser.selection().has_value());
    }
};

QTEST_MAIN(TestEntryRow)
#include "test_entry_row.moc"
