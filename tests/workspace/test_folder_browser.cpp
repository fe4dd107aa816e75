/*
 * Checks FolderBrowser without any user interface: listing and sorting, restoring stored folders,
 * navigation, selection, the save target and the watch on the shown folder. Every test gets an
 * empty temporary directory and cleared settings from init(), creates files with makeTree() and
 * usually builds the browser with browserAt(), which stores the folders first because the
 * constructor reads them. HOME is redirected for the whole run, so the fallback folders are
 * temporary as well. Most calls take effect at once and are compared directly; changes noticed by
 * the watch need the event loop and are awaited.
 */
#include "platform/UserDefaults.h"
#include "workspace/FolderBrowser.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates each path below base; a trailing "/" makes a folder.
void makeTree(const QString &base, const QStringList &paths)
{
    for (const QString &path : paths) {
        if (path.endsWith('/')) {
            QVERIFY(QDir().mkpath(base + "/" + path));
        } else {
            // Creates the parent folders first, so a single entry such as "zu/a.pdf" is enough for
            // folder and file.
            QDir().mkpath(QFileInfo(base + "/" + path).path());
            QFile file(base + "/" + path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
}

// The names in the order the browser lists them, folders included, so one comparison covers both
// content and sorting.
QStringList names(const FolderBrowser &browser)
{
    QStringList result;
    for (const FileEntry &entry : browser.entries())
        result << entry.name;
    return result;
}

QUrl url(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// The shape of a time-stamp name: a four-digit year and four groups of two digits. It is anchored
// at both ends, so the ending ".pdf" has to be cut off before matching. Used where the name comes
// from the clock and cannot be written down.
const QRegularExpression stampPattern("^\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}$");

} // namespace

// The slots initTestCase() and init() are called by the test framework, once at the start and
// before each test or table row. The members above the slots carry the directories from there to
// the tests.
class TestFolderBrowser : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // The Documents folder inside the redirected home. It is shared by all tests, so one that
    // removes it has to put it back.
    QString m_documents;
    // Replaced by init() for each test and row, which also deletes the directory of the one
    // before.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString dir() const { return m_dir->path(); }

    // A null value removes the key, which is how "nothing stored" is set up; an empty but non-null
    // string would be written as a value.
    void store(const QString &key, const QString &value)
    {
        UserDefaults defaults;
        if (value.isNull())
            defaults.remove(key);
        else
            defaults.setString(key, value);
        // Written out at once, because the tests check the settings through other UserDefaults
        // objects than this one.
        defaults.sync();
    }

    // A browser rooted at dir() and showing it.
    std::unique_ptr<FolderBrowser> browserAt(const QString &root, const QString &current = {})
    {
        store("browser.root", root);
        store("browser.current", current.isNull() ? root : current);
        return std::make_unique<FolderBrowser>();
    }

private slots:
    // Runs before any browser exists, so that the fallback to home or Documents leads into the
    // temporary directory and not into the real home of whoever runs the tests.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        m_documents = m_home.path() + "/Documents";
        QVERIFY(QDir().mkpath(m_documents));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        store("browser.root", {});
        store("browser.current", {});
        // Undoes the default locale that the sorting test sets, so that later tests do not depend
        // on which row ran last.
        QLocale::setDefault(QLocale::system());
    }

    // The mixed tree is expected in the same order under three locales, so the sorting must not
    // lean on the language of the system, not even under the plain C locale.
    void listsInNaturalOrder_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QLocale>("locale");
        const QStringList mixed{"b.pdf",       "Ordner/",    "a.pdf",
                                "Scan 10.pdf", "Scan 2.pdf", ".versteckt"};
        const QStringList mixedOrder{"Ordner", "a.pdf", "b.pdf", "Scan 2.pdf", "Scan 10.pdf"};
        QTest::newRow("mixed, C locale") << mixed << mixedOrder << QLocale::c();
        QTest::newRow("mixed, German") << mixed << mixedOrder << QLocale(QLocale::German);
        QTest::newRow("mixed, English") << mixed << mixedOrder << QLocale(QLocale::English);
        // Digits count as numbers: 1, 9, 10, 100. Compared as text, "Scan 10" and "Scan 100" would
        // both come before "Scan 9".
        QTest::newRow("numbers by value")
            << QStringList{"Scan 100", "Scan 9", "Scan 10", "Scan 1"}
            << QStringList{"Scan 1", "Scan 9", "Scan 10", "Scan 100"} << QLocale::c();
        // Compared by character code, "Alpha" and "Delta" would come before "beta", as capitals
        // have lower codes.
        QTest::newRow("case ignored")
            << QStringList{"beta", "Alpha", "gamma", "Delta"}
            << QStringList{"Alpha", "beta", "Delta", "gamma"} << QLocale::c();
        // Folders and files form two groups, each in natural order, so "zeta" comes before
        // "a.txt".
        QTest::newRow("folders first, each sorted")
            << QStringList{"z.txt", "zeta/", "a.txt", "Akten 2/", "Akten 11/"}
            << QStringList{"Akten 2", "Akten 11", "zeta", "a.txt", "z.txt"} << QLocale::c();
        QTest::newRow("hidden folders and files absent")
            << QStringList{".git/", ".cache", "sichtbar"} << QStringList{"sichtbar"}
            << QLocale::c();
    }

    void listsInNaturalOrder()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, expected);
        QFETCH(QLocale, locale);
        // Set before the browser is built, so that its first listing already runs under this
        // locale.
        QLocale::setDefault(locale);
        makeTree(dir(), tree);
        const auto browser = browserAt(dir());
        QCOMPARE(names(*browser), expected);
    }

    void entriesCarryTheirFacts()
    {
        makeTree(dir(), {"Ordner/"});
        QFile file(dir() + "/Bericht.pdf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1234, 'x'));
        // Closed before the browser lists the folder; buffered bytes might otherwise be missing
        // from the size on disk.
        file.close();
        const auto browser = browserAt(dir());
        QCOMPARE(browser->entries().size(), 2);
        const FileEntry folder = browser->entries().at(0);
        QCOMPARE(folder.isDirectory, true);
        // Folders report 0 instead of the size the file system gives for the directory itself.
        QCOMPARE(folder.size, 0);
        QCOMPARE(folder.url, url(dir() + "/Ordner"));
        const FileEntry pdf = browser->entries().at(1);
        QCOMPARE(pdf.name, QString("Bericht.pdf"));
        QCOMPARE(pdf.isDirectory, false);
        QCOMPARE(pdf.size, 1234);
        QVERIFY(pdf.modified.has_value());
        QCOMPARE(*pdf.modified, QFileInfo(file).lastModified());
    }

    // The reload comes right after the removal, before the event loop can report it. It shows that
    // listing a missing folder gives an empty list; the move to the root is tested separately.
    void vanishedFolderListsNothing()
    {
        makeTree(dir(), {"zu/a.pdf"});
        const auto browser = browserAt(dir(), dir() + "/zu");
        QCOMPARE(names(*browser), QStringList{"a.pdf"});
        QVERIFY(QDir(dir() + "/zu").removeRecursively());
        browser->reload();
        QVERIFY(browser->entries().isEmpty());
    }

    // Rows for what a browser makes of stored folders. An unusable root discards the stored
    // current folder as well and leads to Documents; an unusable current folder only falls back to
    // the root.
    void restoresStoredFolders_data()
    {
        QTest::addColumn<QString>("root");            // relative to dir(); null: nothing stored
        QTest::addColumn<QString>("current");         // likewise
        QTest::addColumn<QString>("expectedRoot");    // "~docs" for the Documents folder
        QTest::addColumn<QString>("expectedCurrent"); // "~docs" likewise
        QTest::newRow("nothing stored") << QString() << QString() << "~docs"
                                        << "~docs";
        QTest::newRow("both valid") << "Dokumente"
                                    << "Dokumente/2026"
                                    << "Dokumente"
                                    << "Dokumente/2026";
        QTest::newRow("current absent") << "Dokumente" << QString() << "Dokumente"
                                        << "Dokumente";
        // "Dokumente/2026" does exist here, but it counts for nothing without its root.
        QTest::newRow("root missing") << "weg"
                                      << "Dokumente/2026"
                                      << "~docs"
                                      << "~docs";
        QTest::newRow("root is a file") << "datei.pdf" << QString() << "~docs"
                                        << "~docs";
        QTest::newRow("current missing") << "Dokumente"
                                         << "Dokumente/weg"
                                         << "Dokumente"
                                         << "Dokumente";
        QTest::newRow("current is a file") << "Dokumente"
                                           << "Dokumente/a.pdf"
                                           << "Dokumente"
                                           << "Dokumente";
        QTest::newRow("current outside the root") << "Dokumente"
                                                  << "Anderes"
                                                  << "Dokumente"
                                                  << "Dokumente";
        // "Dokumente2/x" is a real folder, so only the test for lying inside the root can reject
        // it. The shared beginning of the names must not be enough.
        QTest::newRow("look-alike prefix") << "Dokumente"
                                           << "Dokumente2/x"
                                           << "Dokumente"
                                           << "Dokumente";
        // The slashes are gone from the expected addresses, which keeps later comparisons with
        // listed folders simple.
        QTest::newRow("stored with trailing slash") << "Dokumente/"
                                                    << "Dokumente/2026/"
                                                    << "Dokumente"
                                                    << "Dokumente/2026";
        // The "@" keeps the path relative when it is stored. Such a path would depend on the
        // working directory, so it is treated like a missing folder.
        QTest::newRow("relative paths") << "@Dokumente"
                                        << "@Dokumente/2026"
                                        << "~docs"
                                        << "~docs";
    }

    void restoresStoredFolders()
    {
        QFETCH(QString, root);
        QFETCH(QString, current);
        QFETCH(QString, expectedRoot);
        QFETCH(QString, expectedCurrent);
        // Creates every folder and file the rows name, except those called "weg", which stand for
        // missing ones.
        makeTree(dir(),
                 {"Dokumente/2026/", "Dokumente/a.pdf", "Dokumente2/x/", "Anderes/", "datei.pdf"});
        const auto stored = [this](const QString &rel) {
            // Null has to stay null, so that store() removes the key instead of storing the bare
            // directory.
            if (rel.isNull())
                return QString();
            return rel.startsWith('@') ? rel.mid(1) : dir() + "/" + rel;
        };
        const auto expected = [this](const QString &rel) {
            return rel == "~docs" ? m_documents : dir() + "/" + rel;
        };
        store("browser.root", stored(root));
        store("browser.current", stored(current));
        FolderBrowser browser;
        QCOMPARE(browser.rootURL(), url(expected(expectedRoot)));
        QCOMPARE(browser.currentURL(), url(expected(expectedCurrent)));
        // Construction writes nothing.
        UserDefaults defaults;
        // Even a rejected value stays as it was stored. A folder that is missing for the moment
        // can therefore be found again at a later start.
        QCOMPARE(defaults.optionalString("browser.root"),
                 root.isNull() ? std::nullopt : std::optional(stored(root)));
        QCOMPARE(defaults.optionalString("browser.current"),
                 current.isNull() ? std::nullopt : std::optional(stored(current)));
    }

    // With neither a stored root nor a Documents folder, the home folder is the last resort.
    void fallsBackToHomeWithoutDocuments()
    {
        QVERIFY(QDir(m_documents).removeRecursively());
        FolderBrowser browser;
        QCOMPARE(browser.rootURL(), url(m_home.path()));
        QCOMPARE(browser.currentURL(), url(m_home.path()));
        // Put back for the following tests, which share this home and expect the fallback to
        // Documents.
        QVERIFY(QDir().mkpath(m_documents));
    }

    // The name comes from the current time, so only its shape is checked; the message prints the
    // name if it does not match.
    void startsWithTimestampName()
    {
        FolderBrowser browser;
        QVERIFY2(stampPattern.match(browser.fileName()).hasMatch(), qPrintable(browser.fileName()));
        QVERIFY(!browser.selection().has_value());
    }

    // Single digits are padded to two, and seconds are dropped without rounding: 09:07:59 still
    // gives "09_07".
    void timestampNameFormat()
    {
        QCOMPARE(timestampName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59))),
                 QString("2024_03_05_09_07"));
        QCOMPARE(timestampName(QDateTime(QDate(2026, 12, 17), QTime(21, 5))),
                 QString("2026_12_17_21_05"));
    }

    // A file or a missing path is ignored completely: folder, settings and selection stay. A real
    // folder is shown, stored and listed, and the selection is cleared.
    void navigatesOnlyToFolders()
    {
        makeTree(dir(), {"sub/inner.pdf", "a.pdf"});
        const auto browser = browserAt(dir());
        browser->setSelection(url(dir() + "/a.pdf"));
        // The key is removed so that its absence after the two refused calls proves that they
        // stored nothing. If it still held the old folder, a needless write could not be seen.
        store("browser.current", {});

        browser->navigate(url(dir() + "/a.pdf"));
        browser->navigate(url(dir() + "/nichts"));
        QCOMPARE(browser->currentURL(), url(dir()));
        QVERIFY(!UserDefaults().optionalString("browser.current"));
        QCOMPARE(browser->selection(), std::optional(url(dir() + "/a.pdf")));

        QSignalSpy listed(browser.get(), &FolderBrowser::entriesChanged);
        browser->navigate(url(dir() + "/sub"));
        QCOMPARE(browser->currentURL(), url(dir() + "/sub"));
        QCOMPARE(UserDefaults().optionalString("browser.current"), dir() + "/sub");
        QCOMPARE(names(*browser), QStringList{"inner.pdf"});
        QVERIFY(!browser->selection().has_value());

        // The folder already shown: listed again and the selection cleared.
        browser->setSelection(url(dir() + "/sub/inner.pdf"));
        browser->navigate(url(dir() + "/sub"));
        QVERIFY(!browser->selection().has_value());
        // One listing for each of the two calls since the spy was attached; setting the selection
        // in between adds none.
        QCOMPARE(listed.size(), 2);
    }

    // Goes from "a/b" to "a" and then to the root, where a further call has no effect.
    void goesUpToTheRootOnly()
    {
        makeTree(dir(), {"a/b/"});
        const auto browser = browserAt(dir(), dir() + "/a/b");
        browser->goUp();
        QCOMPARE(browser->currentURL(), url(dir() + "/a"));
        browser->goUp();
        QCOMPARE(browser->currentURL(), url(dir()));
        // Cleared for the last call, so that a write of the unchanged folder at the root would be
        // noticed.
        store("browser.current", {});
        browser->goUp();
        QCOMPARE(browser->currentURL(), url(dir()));
        QVERIFY(!UserDefaults().optionalString("browser.current"));
    }

    // A new root also becomes the shown folder, both are stored, and the selection of the old
    // folder is dropped.
    void setsTheRoot()
    {
        makeTree(dir(), {"alt/x.pdf", "neu/y.pdf"});
        const auto browser = browserAt(dir() + "/alt");
        browser->setSelection(url(dir() + "/alt/x.pdf"));
        browser->setRoot(url(dir() + "/neu"));
        QCOMPARE(browser->rootURL(), url(dir() + "/neu"));
        QCOMPARE(browser->currentURL(), url(dir() + "/neu"));
        QCOMPARE(UserDefaults().optionalString("browser.root"), dir() + "/neu");
        QCOMPARE(UserDefaults().optionalString("browser.current"), dir() + "/neu");
        QCOMPARE(names(*browser), QStringList{"y.pdf"});
        QVERIFY(!browser->selection().has_value());

        // A root that is no folder is still taken; the shown folder stays.
        browser->setRoot(url(dir() + "/fehlt"));
        QCOMPARE(browser->rootURL(), url(dir() + "/fehlt"));
        QCOMPARE(browser->currentURL(), url(dir() + "/neu"));
        QCOMPARE(UserDefaults().optionalString("browser.root"), dir() + "/fehlt");
    }

    // Rows for the name taken over from a selection. Only the last ending is cut, so "a.b.pdf"
    // gives "a.b". Folders, unlisted addresses and an empty selection leave the name "vorher".
    void selectionSetsTheFileName_data()
    {
        QTest::addColumn<QString>("selected"); // null: no selection
        QTest::addColumn<QString>("expected");
        QTest::newRow("pdf") << "Scan 3.pdf"
                             << "Scan 3";
        QTest::newRow("two dots") << "a.b.pdf"
                                  << "a.b";
        QTest::newRow("jpeg") << "foto.jpeg"
                              << "foto";
        QTest::newRow("no extension") << "LIESMICH"
                                      << "LIESMICH";
        QTest::newRow("folder") << "Ordner"
                                << "vorher";
        QTest::newRow("not listed") << "fremd.pdf"
                                    << "vorher";
        QTest::newRow("none") << QString() << "vorher";
    }

    void selectionSetsTheFileName()
    {
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        makeTree(dir(), {"Scan 3.pdf", "a.b.pdf", "foto.jpeg", "LIESMICH", "Ordner/"});
        const auto browser = browserAt(dir());
        browser->setFileName("vorher");
        // Calls the handler for a changed selection directly. setSelection() on its own leaves the
        // name alone, as targetFollowsTheSelection() shows.
        browser->selectionChanged(selected.isNull() ? std::nullopt
                                                    : std::optional(url(dir() + "/" + selected)));
        QCOMPARE(browser->fileName(), expected);
    }

    // The first reload shows that a selection survives as long as its file is listed; the second,
    // after the file has been deleted, that it is dropped together with it.
    void reloadDropsAVanishedSelection()
    {
        makeTree(dir(), {"a.pdf", "b.pdf"});
        const auto browser = browserAt(dir());
        browser->setSelection(url(dir() + "/a.pdf"));
        browser->reload();
        QCOMPARE(browser->selectedEntry()->name, QString("a.pdf"));
        QVERIFY(QFile::remove(dir() + "/a.pdf"));
        browser->reload();
        QCOMPARE(names(*browser), QStringList{"b.pdf"});
        QVERIFY(!browser->selection().has_value());
        QVERIFY(!browser->selectedEntry().has_value());
    }

    // Rows for the way from a typed name to a file name: blanks are cut at both ends, one ".pdf"
    // is removed whatever its case, slashes and colons become "-", and ".pdf" is added.
    void targetURL_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected"); // "~stamp.pdf": a time-stamp name
        QTest::newRow("plain") << "Rechnung"
                               << "Rechnung.pdf";
        QTest::newRow("blanks") << "  Rechnung  "
                                << "Rechnung.pdf";
        QTest::newRow("tabs") << "\tRechnung\t"
                              << "Rechnung.pdf";
        QTest::newRow("no-break spaces")
            << QString::fromUtf8("\u00a0Rechnung\u2003") << "Rechnung.pdf";
        QTest::newRow("leading line break kept") << "\nRechnung"
                                                 << "\nRechnung.pdf";
        // Cutting stops at the line break: the blank behind it goes, the break itself stays in the
        // name.
        QTest::newRow("trailing line break kept") << "Rechnung\n "
                                                  << "Rechnung\n.pdf";
        QTest::newRow("upper-case ending") << "Rechnung.PDF"
                                           << "Rechnung.pdf";
        // One ending is removed and one added, so the name comes out unchanged. Removing all
        // endings would give "a.pdf".
        QTest::newRow("ending once only") << "a.pdf.pdf"
                                          << "a.pdf.pdf";
        // The blanks have to go first; otherwise the ending would not be recognised and the result
        // would be "Bericht.pdf.pdf".
        QTest::newRow("ending after blanks") << "Bericht.pdf  "
                                             << "Bericht.pdf";
        QTest::newRow("slash and colon") << "Mai/Juni: Strom"
                                         << "Mai-Juni- Strom.pdf";
        // Without its ending this name is empty, yet no time stamp steps in. The stamp is for
        // names that are blank as typed.
        QTest::newRow("just the ending") << ".pdf"
                                         << ".pdf";
        QTest::newRow("other ending kept") << "foto.jpg"
                                           << "foto.jpg.pdf";
        QTest::newRow("empty") << ""
                               << "~stamp.pdf";
        QTest::newRow("only blanks") << " \t "
                                     << "~stamp.pdf";
    }

    void targetURL()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        const auto browser = browserAt(dir());
        browser->setFileName(fileName);
        const QUrl target = browser->targetURL();
        // The file stays directly in the shown folder; a slash left in the name would lead to a
        // subfolder and fail here.
        QCOMPARE(QFileInfo(target.toLocalFile()).path(), dir());
        const QString name = target.fileName(QUrl::FullyDecoded);
        if (expected == "~stamp.pdf") {
            QVERIFY(name.endsWith(".pdf"));
            // The last four characters are ".pdf"; what remains has to be a time stamp.
            QVERIFY2(stampPattern.match(name.chopped(4)).hasMatch(), qPrintable(name));
        } else {
            QCOMPARE(name, expected);
            QCOMPARE(target, url(dir() + "/" + expected));
        }
        // Asking for the target must not change the name: what was typed stays, blanks included.
        QCOMPARE(browser->fileName(), fileName);
    }

    // Only a selected folder that is listed redirects the target. A selected file or an unknown
    // address leaves it in the shown folder, and the name "neu" stays throughout.
    void targetFollowsTheSelection()
    {
        makeTree(dir(), {"Ordner/", "a.pdf"});
        const auto browser = browserAt(dir());
        browser->setFileName("neu");
        browser->setSelection(url(dir() + "/Ordner"));
        QCOMPARE(browser->targetFolder(), url(dir() + "/Ordner"));
        QCOMPARE(browser->targetURL(), url(dir() + "/Ordner/neu.pdf"));
        browser->setSelection(url(dir() + "/a.pdf"));
        QCOMPARE(browser->targetFolder(), url(dir()));
        QCOMPARE(browser->targetURL(), url(dir() + "/neu.pdf"));
        browser->setSelection(url(dir() + "/fremd"));
        QCOMPARE(browser->targetFolder(), url(dir()));
    }

    void breadcrumb_data()
    {
        QTest::addColumn<QString>("current"); // relative to the root
        QTest::addColumn<QStringList>("names");
        QTest::newRow("at the root") << "" << QStringList{"Dokumente"};
        QTest::newRow("one level") << "2026" << QStringList{"Dokumente", "2026"};
        QTest::newRow("two levels") << "2026/Mai" << QStringList{"Dokumente", "2026", "Mai"};
    }

    // The local list "names" hides the helper function of the same name inside this test.
    void breadcrumb()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, names);
        makeTree(dir(), {"Dokumente/2026/Mai/"});
        const QString root = dir() + "/Dokumente";
        const auto browser = browserAt(root, current.isEmpty() ? root : root + "/" + current);
        const QList<FolderBrowser::Crumb> crumbs = browser->breadcrumb();
        QCOMPARE(crumbs.size(), names.size());
        // Grows along with the crumbs: the root, then root/2026, then root/2026/Mai. Each crumb
        // has to carry the full address of its own level, not just its name.
        QString path = root;
        for (qsizetype i = 0; i < crumbs.size(); ++i) {
            if (i > 0)
                path += "/" + names.at(i);
            QCOMPARE(crumbs.at(i).name, names.at(i));
            QCOMPARE(crumbs.at(i).url, url(path));
        }
        // Each crumb leads back there.
        browser->navigate(crumbs.first().url);
        QCOMPARE(browser->currentURL(), url(root));
    }

    // Pure path comparisons; the folders named here need not exist. The root counts as inside
    // itself, and upper and lower case are different.
    void insideTestUsesWholeComponents_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("inside");
        QTest::newRow("same") << "/home/a/Dokumente"
                              << "/home/a/Dokumente" << true;
        QTest::newRow("below") << "/home/a/Dokumente/x"
                               << "/home/a/Dokumente" << true;
        QTest::newRow("look-alike") << "/home/a/Dokumente2"
                                    << "/home/a/Dokumente" << false;
        // Both sides need cleaning first: the path becomes "/home/a/Dokumente/y" and the root
        // loses its trailing slash.
        QTest::newRow("uncleaned") << "/home/a/x/../Dokumente/y"
                                   << "/home/a/Dokumente/" << true;
        QTest::newRow("above") << "/home/a"
                               << "/home/a/Dokumente" << false;
        QTest::newRow("case differs") << "/home/a/dokumente/x"
                                      << "/home/a/Dokumente" << false;
        // The one root that already ends in a slash. A prefix made by adding another would be "//"
        // and match nothing.
        QTest::newRow("system root") << "/tmp"
                                     << "/" << true;
    }

    void insideTestUsesWholeComponents()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(bool, inside);
        QCOMPARE(FolderBrowser::isInside(path, root), inside);
    }

    // No reload is called here. QTRY_COMPARE runs the event loop while it waits, which lets the
    // notices of the file system arrive.
    void watchShowsOutsideChanges()
    {
        makeTree(dir(), {"a.pdf", "sub/"});
        const auto browser = browserAt(dir());
        QFile file(dir() + "/neu.pdf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTRY_COMPARE(names(*browser), (QStringList{"sub", "a.pdf", "neu.pdf"}));
        QVERIFY(QFile::remove(dir() + "/a.pdf"));
        QTRY_COMPARE(names(*browser), (QStringList{"sub", "neu.pdf"}));

        // The watch moves with the shown folder.
        browser->navigate(url(dir() + "/sub"));
        makeTree(dir(), {"sub/drin.pdf"});
        QTRY_COMPARE(names(*browser), QStringList{"drin.pdf"});
    }

    void shownFolderRenamedOrRemovedGoesToTheRoot_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("renamed") << false;
        QTest::newRow("removed") << true;
    }

    // Whether the shown folder is renamed or removed, the browser goes to the root. It neither
    // follows the new name nor stops at "2026", the nearest parent that still exists.
    void shownFolderRenamedOrRemovedGoesToTheRoot()
    {
        QFETCH(bool, remove);
        makeTree(dir(), {"Dokumente/2026/Mai/a.pdf"});
        const QString root = dir() + "/Dokumente";
        const auto browser = browserAt(root, root + "/2026/Mai");
        QCOMPARE(names(*browser), QStringList{"a.pdf"});
        if (remove)
            QVERIFY(QDir(root + "/2026/Mai").removeRecursively());
        else
            QVERIFY(QDir().rename(root + "/2026/Mai", root + "/2026/Juni"));
        QTRY_COMPARE(browser->currentURL(), url(root));
        // Compared without waiting: once the address has changed, the list must already belong to
        // the new folder.
        QCOMPARE(names(*browser), QStringList{"2026"});
        // The new folder is stored as well, so the next start does not begin with a path that is
        // gone.
        QCOMPARE(UserDefaults().optionalString("browser.current"), root);
        // And the root is watched now.
        makeTree(root, {"b.pdf"});
        QTRY_COMPARE(names(*browser), (QStringList{"2026", "b.pdf"}));
    }
};

// A QCoreApplication is enough, since no widgets are used. It still provides the event loop that
// the watch needs.
QTEST_GUILESS_MAIN(TestFolderBrowser)
#include "test_folder_browser.moc"
