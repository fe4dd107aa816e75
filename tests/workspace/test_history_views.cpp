/*
 * Exercises the history list, its rows and the history panel against a real SaveHistory whose
 * settings file lies in a temporary folder. Tests fill the history with entries, build the widgets
 * on top of it, then drive them with clicks, menu actions and synthetic hover events. The outcome
 * is read back from the widgets, from the history itself and from a recorder for desktop actions.
 * The widgets are given the history and the recorder by pointer, so they are locals that die
 * before cleanup() tears the fixture down.
 */
#include "tests/support/RecordingDesktopActions.h"
#include "tests/support/Screenshot.h"
#include "workspace/HistoryPanel.h"
#include "workspace/HistoryRow.h"
#include "workspace/SaveHistory.h"
#include "workspace/SaveHistoryList.h"

#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Gives the entry a fresh random id, so two entries for the same path still differ. Without a
// valid time it gets 3 May 2026, 10:15, which keeps the expected date text constant.
HistoryEntry entryFor(const QString &path, qint64 pages, const QDateTime &at = {})
{
    return {QUuid::createUuid(), path, pages,
            at.isValid() ? at : QDateTime(QDate(2026, 5, 3), QTime(10, 15))};
}

// A failed QVERIFY leaves just this helper; the calling test goes on with the failure recorded.
// The content is flushed and the file closed when the QFile goes out of scope.
void writeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
}

// Sends the enter or leave event straight to the widget, so the real pointer need not move.
// sendEvent delivers synchronously, so the effect can be checked on the next line.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// Flattens a menu to its texts in order, with a dash for a separator, so that one comparison
// covers wording, order and grouping.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? "—" : action->text());
    return texts;
}

} // namespace

class TestHistoryViews : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The history is given a raw pointer to these defaults, so they are built before it and
    // released after it.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<SaveHistory> m_history;
    RecordingDesktopActions m_desktop;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    // Qt Test runs this before each test function and each data row, so nothing stored by one test
    // reaches the next. The directory comes first because the settings file lies inside it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<UserDefaults>(m_dir->filePath("defaults.ini"));
        m_history = std::make_unique<SaveHistory>(m_defaults.get());
        // Drops the URLs recorded by the previous test, since this member lives as long as the
        // test object.
        m_desktop = {};
    }

    // Releases in the reverse order of init(). The directory goes last because QTemporaryDir
    // deletes its folder together with the settings file.
    void cleanup()
    {
        m_history.reset();
        m_defaults.reset();
        m_dir.reset();
    }

    // The detail text joins the parent folder's name, the page count and the time. A count of 1
    // takes the singular, while 0, 2, 3 and 12 take the plural.
    void rowTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        const QString at = "3.5.2026, 10:15";
        QTest::newRow("three pages") << "/Users/a/Dokumente/Rechnungen/2026_05_03_10_15.pdf"
                                     << qint64(3) << "2026_05_03_10_15"
                                     << "Rechnungen · 3 Seiten · " + at;
        QTest::newRow("one page") << "/Users/a/Dokumente/Rechnungen/2026_05_03_10_15.pdf"
                                  << qint64(1) << "2026_05_03_10_15"
                                  << "Rechnungen · 1 Seite · " + at;
        // Just the last suffix is cut: "Bericht v1.2.pdf" becomes "Bericht v1.2", not "Bericht
        // v1".
        QTest::newRow("dots in the name")
            << "/home/b/Belege/Bericht v1.2.pdf" << qint64(12) << "Bericht v1.2"
            << "Belege · 12 Seiten · " + at;
        // A leading dot does not start a suffix, otherwise the name would come out empty.
        QTest::newRow("hidden file") << "/home/b/.notiz" << qint64(2) << ".notiz"
                                     << "b · 2 Seiten · " + at;
        // The root folder has no name of its own, so "/" is expected in its place.
        QTest::newRow("at the root") << "/x.pdf" << qint64(0) << "x"
                                     << "/ · 0 Seiten · " + at;
    }

    void rowTexts()
    {
        QFETCH(QString, path);
        QFETCH(qint64, pages);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        const HistoryEntry entry = entryFor(path, pages);
        QCOMPARE(HistoryRow::nameText(entry), name);
        // The locale is passed in, so the date format does not depend on the machine's settings.
        QCOMPARE(HistoryRow::detailText(entry, QLocale(QLocale::German, QLocale::Germany)), detail);
    }

    void rowsForAPresentAndAMissingFile()
    {
        // Just da.pdf is written to disk; weg.pdf exists as an entry alone, which makes its row
        // the missing one.
        writeFile(path("da.pdf"));
        m_history->setEntries({entryFor(path("da.pdf"), 2), entryFor(path("weg.pdf"), 1)});
        SaveHistoryList list(m_history.get(), &m_desktop);
        list.resize(340, 200);
        list.show();
        QCOMPARE(list.rows().size(), 2);
        QVERIFY(!list.showsPlaceholder());
        HistoryRow *present = list.rows().at(0);
        HistoryRow *missing = list.rows().at(1);
        auto *presentButton = present->findChild<QAbstractButton *>("historyRowButton");
        auto *missingButton = missing->findChild<QAbstractButton *>("historyRowButton");

        QVERIFY(present->filePresent());
        QVERIFY(presentButton->isEnabled());
        QCOMPARE(presentButton->toolTip(), "Im Dateimanager zeigen: " + path("da.pdf"));
        // At rest the remove button is faint beside a present file but fully drawn beside a
        // missing one, where removing is the one command still enabled.
        QCOMPARE(present->removeButtonOpacity(), 0.35);
        QVERIFY(!missing->filePresent());
        QVERIFY(!missingButton->isEnabled());
        QCOMPARE(missingButton->toolTip(), "Datei nicht mehr vorhanden: " + path("weg.pdf"));
        QCOMPARE(missing->removeButtonOpacity(), 1.0);
        QCOMPARE(present->findChild<QToolButton *>("historyRemoveButton")->toolTip(),
                 QString("Nur aus der Historie entfernen – die Datei bleibt erhalten"));

        // A click reveals the present file; on the missing one it does nothing.
        QTest::mouseClick(presentButton, Qt::LeftButton);
        QTest::mouseClick(missingButton, Qt::LeftButton);
        QCOMPARE(m_desktop.revealed, QList<QUrl>({QUrl::fromLocalFile(path("da.pdf"))}));
        QVERIFY(m_desktop.opened.isEmpty());

        // The context menus.
        const std::unique_ptr<QMenu> presentMenu(present->makeContextMenu(nullptr));
        // Made without a parent, the menus belong to the test, so this one outlasts the removal of
        // its row below.
        const std::unique_ptr<QMenu> missingMenu(missing->makeContextMenu(nullptr));
        const QStringList items = {"Im Dateimanager zeigen", "Öffnen", "—",
                                   "Aus der Historie entfernen"};
        QCOMPARE(actionTexts(presentMenu.get()), items);
        QCOMPARE(actionTexts(missingMenu.get()), items);
        // Index 2 is the separator, so it is left out.
        for (int i : {0, 1, 3})
            QVERIFY(presentMenu->actions().at(i)->isEnabled());
        QVERIFY(!missingMenu->actions().at(0)->isEnabled());
        QVERIFY(!missingMenu->actions().at(1)->isEnabled());
        QVERIFY(missingMenu->actions().at(3)->isEnabled());
        presentMenu->actions().at(1)->trigger();
        QCOMPARE(m_desktop.opened, QList<QUrl>({QUrl::fromLocalFile(path("da.pdf"))}));

        // Removing the missing entry from its menu leaves the other.
        missingMenu->actions().at(3)->trigger();
        // From here on the list no longer counts the missing row, so its pointer must not be used
        // again.
        QCOMPARE(m_history->entries().size(), 1);
        QCOMPARE(m_history->entries().first().path, path("da.pdf"));
        QCOMPARE(list.rows().size(), 1);
    }

    void hoverShowsTheRemoveButton()
    {
        writeFile(path("da.pdf"));
        m_history->setEntries({entryFor(path("da.pdf"), 2), entryFor(path("weg.pdf"), 1)});
        SaveHistoryList list(m_history.get(), &m_desktop);
        list.show();
        HistoryRow *present = list.rows().at(0);
        HistoryRow *missing = list.rows().at(1);
        hover(present, true);
        QVERIFY(present->isHovering());
        QCOMPARE(present->removeButtonOpacity(), 1.0);
        hover(present, false);
        QCOMPARE(present->removeButtonOpacity(), 0.35);
        // Leaving has to restore this row's own resting value of 1.0, not the 0.35 of a present
        // file.
        hover(missing, true);
        hover(missing, false);
        QCOMPARE(missing->removeButtonOpacity(), 1.0);
    }

    void aFileThatGoesIsSeenWhenDrawn()
    {
        writeFile(path("da.pdf"));
        m_history->setEntries({entryFor(path("da.pdf"), 2)});
        SaveHistoryList list(m_history.get(), &m_desktop);
        list.show();
        HistoryRow *row = list.rows().first();
        QVERIFY(row->filePresent());
        QVERIFY(QFile::remove(path("da.pdf")));
        // Rendering the list makes the row paint, which is when it notices that the file is gone.
        // The next check retries because the change may arrive through the event loop.
        list.grab();
        QTRY_VERIFY(!row->filePresent());
        QVERIFY(!row->findChild<QAbstractButton *>("historyRowButton")->isEnabled());
        writeFile(path("da.pdf"));
        // Entering the row looks at the disk again, so the returned file is noticed without
        // another paint.
        hover(row, true);
        QVERIFY(row->filePresent());
    }

    void removeButtonRemovesOnlyTheEntry()
    {
        writeFile(path("a.pdf"));
        writeFile(path("b.pdf"));
        // The newest record goes to the front: b.pdf is recorded second and is therefore the first
        // row.
        m_history->record(QUrl::fromLocalFile(path("a.pdf")), 1);
        m_history->record(QUrl::fromLocalFile(path("b.pdf")), 2);
        SaveHistoryList list(m_history.get(), &m_desktop);
        list.show();
        QCOMPARE(list.rows().first()->entry().path, path("b.pdf"));
        QTest::mouseClick(list.rows().first()->findChild<QToolButton *>("historyRemoveButton"),
                          Qt::LeftButton);
        QCOMPARE(m_history->entries().size(), 1);
        QCOMPARE(m_history->entries().first().path, path("a.pdf"));
        QVERIFY(QFile::exists(path("b.pdf")));
        // The removed row goes once its click is over.
        QTRY_COMPARE(list.findChildren<HistoryRow *>().size(), 1);
    }

    void panelClearsEveryView()
    {
        // Two separate views share one history, so a clear started in the panel must also empty
        // the free-standing list.
        HistoryPanel panel(m_history.get(), &m_desktop);
        SaveHistoryList tray(m_history.get(), &m_desktop);
        panel.resize(340, 500);
        panel.show();
        tray.show();
        auto *clear = panel.findChild<QPushButton *>("clearHistoryButton");
        QCOMPARE(clear->text(), QString("Leeren"));
        QCOMPARE(clear->toolTip(), QString("Historie leeren – die Dateien bleiben erhalten"));
        // The panel is already shown, so a false result means that the button itself is hidden,
        // not its window.
        QVERIFY(!clear->isVisible());
        QVERIFY(panel.list()->showsPlaceholder());

        writeFile(path("neu.pdf"));
        m_history->record(QUrl::fromLocalFile(path("neu.pdf")), 4);
        // No event loop runs after record(), so the views have to follow the change synchronously.
        QVERIFY(clear->isVisible());
        QVERIFY(!panel.list()->showsPlaceholder());
        QCOMPARE(panel.list()->rows().size(), 1);
        QCOMPARE(tray.rows().size(), 1);

        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(m_history->entries().isEmpty());
        // Clearing stores an empty JSON array; the key itself stays.
        QCOMPARE(m_defaults->rawJson("history.saved"), std::optional(QByteArray("[]")));
        QVERIFY(QFile::exists(path("neu.pdf")));
        QVERIFY(!clear->isVisible());
        QVERIFY(panel.list()->showsPlaceholder());
        QVERIFY(tray.showsPlaceholder());
        QVERIFY(tray.rows().isEmpty());
    }

    void screenshot()
    {
        writeFile(path("2026_05_03_10_15.pdf"));
        writeFile(path("Kontoauszug Girokonto Januar bis Dezember 2025 endgültige Fassung.pdf"));
        m_history->setEntries(
            {entryFor(path("Kontoauszug Girokonto Januar bis Dezember 2025 endgültige Fassung.pdf"),
                      12),
             entryFor(path("2026_05_03_10_15.pdf"), 3),
             entryFor("/nicht/mehr/da/Rechnung Mai.pdf", 1)});
        HistoryPanel panel(m_history.get(), &m_desktop);
        panel.resize(340, 420);
        panel.show();
        // Hovers the short-named present file, so one picture holds a long name, a hovered row and
        // a missing file.
        hover(panel.list()->rows().at(1), true);
        QCoreApplication::sendPostedEvents();
        QVERIFY(saveScreenshot(&panel, "history-panel"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestHistoryViews)
#include "test_history_views.moc"
