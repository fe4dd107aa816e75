/*
 * Drives the scanner menu with a fixture model and a fake scanner driver, and checks what it shows
 * and what choosing an entry does. The table tests put the model straight into a state and compare
 * the label, dot and entries. The others trigger entries by object name, then wait for the search
 * or scan that this starts. The chosen page is kept in the default settings store, which outlives
 * a single menu, so it is cleared before each test.
 */
#include "platform/UserDefaults.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/Screenshot.h"
#include "workspace/MainViewState.h"
#include "workspace/ScannerMenu.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using Kind = ScanModel::State::Kind;
using Dot = ScannerMenu::StatusColor;

namespace {

// Turns the state text of a data row into a model state; text that matches nothing gives idle.
ScanModel::State stateOf(const QString &name)
{
    if (name == "searching")
        return ScanModel::State::searching();
    if (name == "exporting")
        return ScanModel::State::exporting();
    // "scanning" has eight letters, so "scanning12" leaves "12" and means 12 pages so far.
    if (name.startsWith("scanning"))
        return ScanModel::State::scanning(name.mid(8).toInt());
    return ScanModel::State::idle();
}

// A small page, enough for a current document.
ScannedPage onePage()
{
    return ScannedPage(FakeScannerDriver::samplePage(10, 10), 300);
}

} // namespace

class TestScannerMenu : public QObject {
    Q_OBJECT

    struct Menu {
        // The order matters: the menu holds pointers to the model and the page state, so it is
        // built last and destroyed first.
        ModelFixture fixture;
        MainViewState state;
        ScannerMenu menu{&fixture.model(), &state};

        ScanModel &model() { return fixture.model(); }
        // Callers use the result without a null check, so the name must be the object name of one
        // of the menu's actions.
        QAction *entry(const QString &name) const { return menu.findChild<QAction *>(name); }
        // One text per device row in menu order, with a tick after the checked one, so a single
        // comparison covers both the names and the choice.
        QStringList rowTexts() const
        {
            QStringList texts;
            for (QAction *row : menu.deviceEntries())
                texts << row->text() + (row->isChecked() ? " ✓" : "");
            return texts;
        }
        // The visible entries of the open menu in order, "-" for a separator, "(x)" for a
        // disabled one.
        QStringList shown() const
        {
            QStringList entries;
            for (QAction *action : menu.content()->actions()) {
                // Hidden entries are left out, so the lists tell a hidden entry from one that is
                // merely disabled.
                if (!action->isVisible())
                    continue;
                // A separator with a text is a section heading and appears as that text; a plain
                // one becomes "-".
                const QString text = action->isSeparator() && action->text().isEmpty()
                                         ? QString("-")
                                         : action->text() + (action->isChecked() ? " ✓" : "");
                // Headings stay without brackets even when disabled, since they cannot be chosen
                // anyway.
                entries << (action->isEnabled() || action->isSeparator() ? text : "(" + text + ")");
            }
            return entries;
        }
    };

private slots:
    // Tests here switch pages and thereby write to this store, so a page left by an earlier test
    // or row would change where the next one starts.
    void init()
    {
        UserDefaults defaults;
        defaults.remove("ui.page");
        defaults.remove("ui.panel");
    }

    // The rows fix which fact wins. A running scan or export sets the label even on another page;
    // otherwise the settings and setup pages show their title, and the documents page the device
    // name. The dot is red without a device, even during a search, and orange while a device is
    // present and the model is busy. When idle it is green with paper and secondary without. The
    // header depends on the device alone in these rows.
    void labelAndDot_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("paper");
        QTest::addColumn<QString>("label");
        QTest::addColumn<Dot>("dot");
        QTest::addColumn<QString>("header");
        QTest::newRow("no device")
            << false << "idle"
            << "documents" << false << "Kein Scanner" << Dot::red << "Kein Scanner gefunden";
        QTest::newRow("idle, no paper")
            << true << "idle"
            << "documents" << false << "Acme DS-410" << Dot::secondary << "Bereit";
        QTest::newRow("idle, paper")
            << true << "idle"
            << "documents" << true << "Acme DS-410" << Dot::green << "Bereit";
        QTest::newRow("searching")
            << true << "searching"
            << "documents" << true << "Acme DS-410" << Dot::orange << "Bereit";
        QTest::newRow("searching, no device")
            << false << "searching"
            << "documents" << false << "Kein Scanner" << Dot::red << "Kein Scanner gefunden";
        // Zero pages is still a running scan, so the count is shown and not left out.
        QTest::newRow("scan started")
            << true << "scanning0"
            << "documents" << false << "Scanne… 0" << Dot::orange << "Bereit";
        QTest::newRow("scanning") << true << "scanning12"
                                  << "settings" << true << "Scanne… 12" << Dot::orange << "Bereit";
        QTest::newRow("exporting")
            << true << "exporting"
            << "setup" << false << "Schreibe PDF…" << Dot::orange << "Bereit";
        QTest::newRow("settings page")
            << true << "idle"
            << "settings" << false << "Einstellungen" << Dot::secondary << "Bereit";
        // Two rules meet here: the page title beats the missing device in the label, while the
        // missing device beats the search in the dot.
        QTest::newRow("setup page")
            << false << "searching"
            << "setup" << false << "Einrichtungsassistent" << Dot::red << "Kein Scanner gefunden";
    }

    void labelAndDot()
    {
        QFETCH(bool, device);
        QFETCH(QString, state);
        QFETCH(QString, page);
        QFETCH(bool, paper);
        QFETCH(QString, label);
        QFETCH(Dot, dot);
        QFETCH(QString, header);
        Menu m;
        if (device)
            m.fixture.selectDevice(ModelFixture::saneDevice("fake:0", "DS-410"));
        m.model().setState(stateOf(state));
        m.model().setPageLoaded(paper);
        m.state.setPage(pageFromRaw(page).value());
        QCOMPARE(m.menu.labelText(), label);
        QCOMPARE(m.menu.statusColor(), dot);
        QCOMPARE(m.menu.statusText(), header);
        // The header is read twice, from the menu object and from the entry the user sees, so the
        // two cannot drift apart.
        QCOMPARE(m.entry("statusSection")->text(), header);
        QCOMPARE(m.menu.toolTip(), QString("Scanner: Gerät, Scannen, Einstellungen, Einrichtung"));
        // The closed control is wide enough for its text.
        QVERIFY(m.menu.sizeHint().width() >
                m.menu.fontMetrics().horizontalAdvance(label) + 2 * ScannerMenu::padding);
        QCOMPARE(m.menu.sizeHint().height(), ScannerMenu::controlHeight);
    }

    void dotColours()
    {
        QPalette light(Qt::black, QColor(0xEC, 0xEC, 0xEC));
        // The two-colour constructor works out the other colours by itself; setting the text
        // colour explicitly makes the expected secondary colour certain.
        light.setColor(QPalette::Text, Qt::black);
        QCOMPARE(ScannerMenu::color(Dot::red, light), QColor(0xFF3B30));
        QCOMPARE(ScannerMenu::color(Dot::green, light), QColor(0x34C759));
        QCOMPARE(ScannerMenu::color(Dot::orange, light), QColor(0xFF9500));
        const QColor secondary = ScannerMenu::color(Dot::secondary, light);
        // rgb() ignores transparency, so this compares the colour channels, and the next line
        // checks that the colour is translucent.
        QCOMPARE(secondary.rgb(), QColor(Qt::black).rgb());
        QVERIFY(secondary.alphaF() < 1);
    }

    // The rows spell out when an entry can be chosen. Scan needs a device and an idle model;
    // append also needs a document. Searching again needs an idle model. The entry for the current
    // page is disabled. During a scan, one cancel entry stands in place of scan and append. The
    // device row and the scanner request can be chosen in each of these rows.
    void entriesByState_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("entries");
        const QString scan = "Scannen", append = "An das aktuelle Dokument anhängen",
                      rescan = "Erneut nach Scannern suchen", request = "Scanner wünschen …";
        const QStringList pages{"Dokumente", "Einstellungen", "Einrichtungsassistent …"};
        // The end of the list for rows on the documents page; the other pages write out their own.
        const auto onDocuments = QStringList{"(Dokumente)", pages[1], pages[2]};
        QTest::newRow("no device") << false << false << "idle"
                                   << "documents"
                                   << QStringList{"Kein Scanner gefunden",
                                                  "(" + scan + ")",
                                                  "(" + append + ")",
                                                  "-",
                                                  "Gerät",
                                                  "Kein Scanner ✓",
                                                  rescan,
                                                  request,
                                                  "-"} +
                                          onDocuments;
        QTest::newRow("device, no document") << true << false << "idle"
                                             << "documents"
                                             << QStringList{"Bereit", scan,    "(" + append + ")",
                                                            "-",      "Gerät", "Acme DS-410 ✓",
                                                            rescan,   request, "-"} +
                                                    onDocuments;
        // The one row where append can be chosen, as device, document and idle state come
        // together.
        QTest::newRow("device and document")
            << true << true << "idle"
            << "settings"
            << QStringList{"Bereit", scan,    append, "-",      "Gerät",           "Acme DS-410 ✓",
                           rescan,   request, "-",    pages[0], "(Einstellungen)", pages[2]};
        QTest::newRow("searching")
            << true << true << "searching"
            << "documents"
            << QStringList{"Bereit", "(" + scan + ")", "(" + append + ")", "-",
                           "Gerät",  "Acme DS-410 ✓",  "(" + rescan + ")", request,
                           "-"} +
                   onDocuments;
        // The list is one entry shorter than in the other rows, because scan and append are hidden
        // here, not disabled.
        QTest::newRow("scanning") << true << true << "scanning2"
                                  << "setup"
                                  << QStringList{"Bereit",
                                                 "Scan abbrechen",
                                                 "-",
                                                 "Gerät",
                                                 "Acme DS-410 ✓",
                                                 "(" + rescan + ")",
                                                 request,
                                                 "-",
                                                 pages[0],
                                                 pages[1],
                                                 "(Einrichtungsassistent …)"};
        // An export blocks the same entries as a search, but offers no cancel.
        QTest::newRow("exporting")
            << true << true << "exporting"
            << "documents"
            << QStringList{"Bereit", "(" + scan + ")", "(" + append + ")", "-",
                           "Gerät",  "Acme DS-410 ✓",  "(" + rescan + ")", request,
                           "-"} +
                   onDocuments;
    }

    void entriesByState()
    {
        QFETCH(bool, device);
        QFETCH(bool, document);
        QFETCH(QString, state);
        QFETCH(QString, page);
        QFETCH(QStringList, entries);
        Menu m;
        if (device)
            m.fixture.selectDevice(ModelFixture::saneDevice("fake:0", "DS-410"));
        // Inserted while the model is still idle; the row's state is set afterwards.
        if (document)
            m.model().insertDocument({onePage()}, 0, QDateTime::currentDateTime());
        m.model().setState(stateOf(state));
        m.state.setPage(pageFromRaw(page).value());
        // The device row was listed by a search in the real program; here the model is told.
        if (device)
            m.model().setDevices({ModelFixture::saneDevice("fake:0", "DS-410")});
        QCOMPARE(m.shown(), entries);
        // No entry carries a shortcut.
        for (QAction *action : m.menu.content()->actions())
            QVERIFY(action->shortcut().isEmpty());
    }

    void deviceRows()
    {
        Menu m;
        QCOMPARE(m.rowTexts(), QStringList{"Kein Scanner ✓"});
        const ScannerDevice first = ModelFixture::saneDevice("fake:0", "DS-410");
        // Same name, different id: the rows have to be told apart by device and not by text.
        const ScannerDevice twin = ModelFixture::saneDevice("fake:1", "DS-410");
        m.model().setDevices({first, twin});
        // Same name, two rows; none chosen yet.
        QCOMPARE(m.rowTexts(), QStringList({"Acme DS-410", "Acme DS-410"}));
        // Choosing the second twin must tick the second row. A match by name would tick the first
        // or both.
        m.menu.deviceEntries()[1]->trigger();
        QCOMPARE(m.model().selectedDevice(), std::optional(twin));
        QCOMPARE(m.rowTexts(), QStringList({"Acme DS-410", "Acme DS-410 ✓"}));
        // The id is stored, since the name would not say which twin was meant.
        QCOMPARE(m.fixture.defaults().stringValue("scan.device"), twin.id());
        // The rows follow a selection made elsewhere.
        m.model().setSelectedDevice(first);
        QCOMPARE(m.rowTexts(), QStringList({"Acme DS-410 ✓", "Acme DS-410"}));
        // Choosing a device queues its opening, so that work is finished before the list is
        // emptied.
        m.fixture.drainQueue();
        // "Kein Scanner" is an ordinary choice while nothing is listed.
        m.model().setDevices({});
        // The first scanner is still selected although it is no longer listed, so the row has no
        // tick until it is chosen.
        QCOMPARE(m.rowTexts(), QStringList{"Kein Scanner"});
        m.menu.deviceEntries()[0]->trigger();
        QCOMPARE(m.model().selectedDevice(), std::nullopt);
        QCOMPARE(m.rowTexts(), QStringList{"Kein Scanner ✓"});
        m.fixture.drainQueue();
    }

    void scanFromAnotherPage()
    {
        Menu m;
        m.fixture.selectDevice(ModelFixture::saneDevice("fake:0", "DS-410"));
        m.fixture.sane->setPages({FakeScannerDriver::samplePage()});
        // Set before the scan starts: the gate halts the fake driver partway, which keeps the scan
        // running while the entries are checked.
        m.fixture.sane->setGates({0});
        m.state.setPage(Page::settings);
        m.entry("scan")->trigger();
        // Starting a scan switches to the documents page and stores that choice, as if the page
        // entry had been used.
        QCOMPARE(m.state.page(), Page::documents);
        QCOMPARE(UserDefaults().stringValue("ui.page"), QString("documents"));
        // The state changes within trigger() itself, before any page has arrived.
        QCOMPARE(m.model().state(), ScanModel::State::scanning(0));
        QTRY_VERIFY(m.fixture.sane->halted());

        // While it runs: cancel replaces scan and append; choosing it again only sets the flag.
        QVERIFY(m.entry("cancelScan")->isVisible());
        QVERIFY(!m.entry("scan")->isVisible());
        QVERIFY(!m.entry("append")->isVisible());
        // Cancelling is a request: the message changes at once, but the scan goes on and the entry
        // stays until the driver has stopped.
        m.entry("cancelScan")->trigger();
        QCOMPARE(m.model().statusMessage(), QString("Breche ab…"));
        QCOMPARE(m.entry("statusSection")->text(), QString("Breche ab…"));
        QVERIFY(m.entry("cancelScan")->isVisible());
        m.entry("cancelScan")->trigger();
        // The test does not open the gate, so the cancel has to get the driver out of its halt.
        QTRY_VERIFY_WITH_TIMEOUT(m.model().state().isIdle(), 10000);
        // The scan was cancelled before it yielded a page to keep, so no empty document may be
        // left behind.
        QVERIFY(m.model().documents().isEmpty());
        QVERIFY(!m.entry("cancelScan")->isVisible());
        QVERIFY(m.entry("scan")->isVisible());
    }

    void appendGoesToTheCurrentDocument()
    {
        Menu m;
        m.fixture.selectDevice(ModelFixture::saneDevice("fake:0", "DS-410"));
        m.model().insertDocument({onePage()}, 0, QDateTime::currentDateTime());
        m.fixture.sane->setPages({FakeScannerDriver::samplePage()});
        m.state.setPage(Page::setup);
        m.entry("append")->trigger();
        QCOMPARE(m.state.page(), Page::documents);
        // This works because trigger() has already left the idle state; otherwise the wait would
        // end before the scan began.
        QTRY_VERIFY_WITH_TIMEOUT(m.model().state().isIdle(), 10000);
        // Still one document, now with two pages: the one inserted above and the one just scanned.
        QCOMPARE(m.model().documents().size(), 1);
        QCOMPARE(m.model().documents().first().pages.size(), 2);
    }

    void searchRequestAndPages()
    {
        Menu m;
        m.fixture.sane->setDevices({ModelFixture::saneDevice("fake:0", "DS-410")});
        m.entry("rescan")->trigger();
        QCOMPARE(m.model().state(), ScanModel::State::searching());
        // The search does not show in the label while no device is selected.
        QCOMPARE(m.menu.labelText(), QString("Kein Scanner"));
        QTRY_VERIFY_WITH_TIMEOUT(m.model().state().isIdle(), 10000);
        // The scanner found is selected without a click, so label and tick both change.
        QCOMPARE(m.menu.labelText(), QString("Acme DS-410"));
        QCOMPARE(m.rowTexts(), QStringList{"Acme DS-410 ✓"});

        m.entry("requestScanner")->trigger();
        QVERIFY(m.model().showScannerRequest());

        m.entry("setupPage")->trigger();
        QCOMPARE(UserDefaults().stringValue("ui.page"), QString("setup"));
        // The current page cannot be chosen again; the entry is enabled once more when another
        // page is shown.
        QVERIFY(!m.entry("setupPage")->isEnabled());
        m.entry("settingsPage")->trigger();
        QCOMPARE(m.state.page(), Page::settings);
        m.entry("documentsPage")->trigger();
        QCOMPARE(m.state.page(), Page::documents);
        // Finding the scanner queued work too, which has to finish before the menu and its model
        // go.
        m.fixture.drainQueue();
    }

    void liveWhileOpen()
    {
        Menu m;
        m.fixture.selectDevice(ModelFixture::saneDevice("fake:0", "DS-410"));
        m.model().setDevices({ModelFixture::saneDevice("fake:0", "DS-410")});
        m.menu.resize(m.menu.sizeHint());
        m.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m.menu));
        // popup() returns at once, unlike exec(), so the test can change the model while the menu
        // is open.
        m.menu.content()->popup(m.menu.mapToGlobal(QPoint(0, m.menu.height())));
        QVERIFY(QTest::qWaitForWindowExposed(m.menu.content()));
        QVERIFY(saveScreenshot(m.menu.content(), "scanner-menu"));
        const int idleHeight = m.menu.content()->sizeHint().height();

        // The state is set by hand and no driver is scanning, so the count and message stay as set
        // until the test changes them.
        m.model().setState(ScanModel::State::scanning(1));
        m.model().setStatusMessage("Seite 1 gescannt…");
        QVERIFY(m.menu.content()->isVisible());
        QCOMPARE(m.entry("statusSection")->text(), QString("Seite 1 gescannt…"));
        QVERIFY(m.entry("cancelScan")->isVisible());
        // The open menu lays itself out anew: one entry where there were two.
        QTRY_VERIFY(m.menu.content()->sizeHint().height() < idleHeight);
        QCOMPARE(m.menu.labelText(), QString("Scanne… 1"));
        QVERIFY(saveScreenshot(m.menu.content(), "scanner-menu-scanning"));

        // The selected scanner is passed in as a newly built but equal value, and keeps its tick:
        // devices are compared by value.
        m.model().setDevices(
            {ModelFixture::saneDevice("fake:0", "DS-410"), ModelFixture::systemDevice("U1", "N2")});
        QCOMPARE(m.rowTexts(), QStringList({"Acme DS-410 ✓", "N2"}));
        QVERIFY(m.menu.content()->isVisible());
        m.menu.content()->hide();
        // No scan will end by itself here, so the model is put back to idle by hand.
        m.model().setState(ScanModel::State::idle());
    }
};

QTEST_MAIN(TestScannerMenu)
#include "test_scanner_menu.moc"
