/*
 * Checks the rules that turn a scanner state, a chosen device and a number of unsaved documents
 * into symbol, dot, texts and enabled buttons. They are called as plain functions and compared
 * with tables, without a panel. The last test is different: it runs the login switch on a
 * temporary config folder, with a model that has no drivers, and follows it from success into
 * failure.
 */
#include "engine/ScanModel.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "shell/LoginSwitch.h"
#include "shell/MenuBarStatus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using State = ScanModel::State;
using MenuBarStatus::Dot;
// Lets both types serve as columns of the data tables below.
Q_DECLARE_METATYPE(ScanModel::State)
Q_DECLARE_METATYPE(MenuBarStatus::Dot)

namespace {

// Vendor and model, the third and fourth values, joined by a blank give the title Noname
// frontend-tester that the tables expect.
ScannerDevice device()
{
    return {ScannerBackendKind::sane, "test:0", "Noname", "frontend-tester", "virtual device"};
}

} // namespace

class TestMenuBarStatus : public QObject {
    Q_OBJECT
private slots:
    void symbol_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("scanning 0") << State::scanning(0) << 0 << "scanner.fill";
        // Being busy wins over documents: two exist, yet the filled scanner shows.
        QTest::newRow("scanning with docs") << State::scanning(3) << 2 << "scanner.fill";
        QTest::newRow("exporting") << State::exporting() << 1 << "scanner.fill";
        QTest::newRow("idle empty") << State::idle() << 0 << "scanner";
        QTest::newRow("idle docs") << State::idle() << 1 << "doc.viewfinder";
        // Searching is treated like idle, so the count decides: 0 gives scanner and 4 gives
        // doc.viewfinder.
        QTest::newRow("searching empty") << State::searching() << 0 << "scanner";
        QTest::newRow("searching docs") << State::searching() << 4 << "doc.viewfinder";
    }
    void symbol()
    {
        QFETCH(State, state);
        QFETCH(int, documents);
        QFETCH(QString, symbol);
        QCOMPARE(MenuBarStatus::symbolName(state, documents), symbol);
    }

    void opensWindowOnlyAtRunStart()
    {
        // The page count marks the start of a run. scanning(1) belongs to a run that has already
        // asked for the window; accepting it too would bring the window up again in the middle of
        // a scan.
        QVERIFY(MenuBarStatus::opensMainWindow(State::scanning(0)));
        QVERIFY(!MenuBarStatus::opensMainWindow(State::scanning(1)));
        QVERIFY(!MenuBarStatus::opensMainWindow(State::idle()));
        QVERIFY(!MenuBarStatus::opensMainWindow(State::searching()));
        QVERIFY(!MenuBarStatus::opensMainWindow(State::exporting()));
    }

    void dotTitleAndButtons_data()
    {
        QTest::addColumn<bool>("hasDevice");
        QTest::addColumn<State>("state");
        QTest::addColumn<Dot>("dot");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("rescan");
        const QString none = "Kein Scanner gefunden";
        QTest::newRow("none idle") << false << State::idle() << Dot::red << none << false << true;
        QTest::newRow("none searching")
            << false << State::searching() << Dot::red << none << false << false;
        // A missing device outranks a running scan for dot and title. The rescan button looks at
        // the state alone and is therefore off here, while it is on in the idle row without a
        // device.
        QTest::newRow("none scanning")
            << false << State::scanning(2) << Dot::red << none << false << false;
        QTest::newRow("idle") << true << State::idle() << Dot::green << "Noname frontend-tester"
                              << true << true;
        QTest::newRow("searching") << true << State::searching() << Dot::orange
                                   << "Noname frontend-tester" << false << false;
        QTest::newRow("scanning 0")
            << true << State::scanning(0) << Dot::orange << "Scanne… (0 Seiten)" << false << false;
        QTest::newRow("scanning 1")
            << true << State::scanning(1) << Dot::orange << "Scanne… (1 Seiten)" << false << false;
        QTest::newRow("exporting")
            << true << State::exporting() << Dot::orange << "Schreibe PDF…" << false << false;
    }
    void dotTitleAndButtons()
    {
        QFETCH(bool, hasDevice);
        QFETCH(State, state);
        // scannerTitle() takes the device itself, dot() and scanEnabled() just whether there is
        // one, so the flag from the table is used in both forms.
        const std::optional<ScannerDevice> selected =
            hasDevice ? std::optional(device()) : std::nullopt;
        QTEST(MenuBarStatus::dot(hasDevice, state), "dot");
        QTEST(MenuBarStatus::scannerTitle(selected, state), "title");
        QTEST(MenuBarStatus::scanEnabled(hasDevice, state), "scan");
        QTEST(MenuBarStatus::rescanEnabled(state), "rescan");
    }

    void documentsAndQuit_data()
    {
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("quit");
        // No documents give an empty line and the plain quit text. From one document on the quit
        // text warns of the loss, and the count 1 takes the singular.
        QTest::newRow("none") << 0 << ""
                              << "LeafTarn beenden";
        QTest::newRow("one") << 1 << "1 Dokument nicht gespeichert"
                             << "Beenden (ungesicherte Dokumente verwerfen)";
        QTest::newRow("two") << 2 << "2 Dokumente nicht gespeichert"
                             << "Beenden (ungesicherte Dokumente verwerfen)";
        QTest::newRow("twelve") << 12 << "12 Dokumente nicht gespeichert"
                                << "Beenden (ungesicherte Dokumente verwerfen)";
    }
    void documentsAndQuit()
    {
        QFETCH(int, documents);
        QTEST(MenuBarStatus::unsavedDocumentsText(documents), "line");
        QTEST(MenuBarStatus::quitText(documents), "quit");
    }

    void paperLine()
    {
        QCOMPARE(MenuBarStatus::paperText(true), QString("Papier eingelegt"));
        QCOMPARE(MenuBarStatus::paperSymbol(true), QString("doc.fill"));
        QCOMPARE(MenuBarStatus::paperText(false), QString("Kein Papier im Einzug"));
        QCOMPARE(MenuBarStatus::paperSymbol(false), QString("doc"));
    }

    void loginSwitchSucceedsAndFails()
    {
        QTemporaryDir dir;
        UserDefaults defaults(dir.filePath("settings.ini"));
        // The driver list is empty, so no scanner can turn up. The model is here to receive the
        // error message.
        ScanModel model([] { return std::vector<std::shared_ptr<ScannerDriver>>{}; }, &defaults);
        // Set before the item is created, so that its entry goes into the temporary folder and not
        // into the user's own autostart folder.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        const LoginItem item("/opt/LeafTarn.app/bin/leaftarn");

        // The return value is the state the item ends in, not whether the call worked: switching
        // on gives true, doing so again still gives true, and switching off gives false without an
        // error.
        QCOMPARE(LoginSwitch::setStartAtLogin(true, item, model), true);
        QVERIFY(item.isEnabled());
        QCOMPARE(LoginSwitch::setStartAtLogin(true, item, model), true);
        QCOMPARE(LoginSwitch::setStartAtLogin(false, item, model), false);
        QVERIFY(!item.isEnabled());
        QCOMPARE(model.errorMessage(), std::nullopt);

        // A file where the autostart folder belongs makes the switch fail.
        QVERIFY(QDir(dir.filePath("autostart")).removeRecursively());
        QFile blocker(dir.filePath("autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Asked for true, the switch returns false, because the item could not be written and is
        // still off. A caller can set its check mark from this value; the reason is in the model's
        // error message.
        QCOMPARE(LoginSwitch::setStartAtLogin(true, item, model), false);
        QVERIFY(model.errorMessage().has_value());
        QVERIFY(model.errorMessage()->startsWith("Login-Eintrag fehlgeschlagen: "));
        QVERIFY(model.errorMessage()->size() > QString("Login-Eintrag fehlgeschlagen: ").size());
    }
};

// A QCoreApplication is enough, since no widget is created, so the test also runs without a
// display.
QTEST_GUILESS_MAIN(TestMenuBarStatus)
#include "test_menu_bar_status.moc"
