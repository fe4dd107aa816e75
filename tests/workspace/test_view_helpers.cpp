/*
 * Checks the button labels, shortcut texts, page and panel names, stored view state and version
 * text that the workspace code hands to its user interface. Slots ending in _data fill a table,
 * and Qt Test runs the slot of the same name once per row. The tests of the stored state share the
 * keys ui.page and ui.panel in UserDefaults, so they set or remove them before creating a
 * MainViewState. The version test drives a separate probe program, since its result depends on the
 * bundle that program runs from.
 */
#include "platform/UserDefaults.h"
#include "tests/support/BundleProbe.h"
#include "workspace/FileBrowserPanel.h"
#include "workspace/MainViewState.h"
#include "workspace/ShortcutText.h"
#include "workspace/ViewHelpers.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

namespace {

// Translates exactly one text, as an application translation would.
class OneTextTranslator : public QTranslator {
public:
    // A null result tells Qt that this translator has nothing for the text, and the lookup ends at
    // the source text. That is why "Löschen" stays German while "Scannen" becomes "Scan".
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QString::fromUtf8(source) == "Scannen" ? "Scan" : QString();
    }
    // No translation file is loaded, so the base class would report itself empty and
    // installTranslator would return false, failing the check in titleIsATranslationKey.
    bool isEmpty() const override { return false; }
};

} // namespace

class TestViewHelpers : public QObject {
    Q_OBJECT

private slots:
    void readyMadeLabels_data()
    {
        QTest::addColumn<Label>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("scan") << scanButtonLabel() << "Scannen"
                              << "scanner";
        QTest::newRow("rotate") << rotateLabel() << "180° drehen"
                                << "rotate.right";
        QTest::newRow("delete") << deleteLabel() << "Löschen"
                                << "trash";
        QTest::newRow("rescan") << rescanLabel() << "Erneut nach Scannern suchen"
                                << "arrow.clockwise";
        QTest::newRow("made") << makeLabel("Sichern unter…", "square.and.arrow.down")
                              << "Sichern unter…"
                              << "square.and.arrow.down";
        QTest::newRow("save") << FileBrowserPanel::saveButtonLabel(false) << "PDF hier speichern"
                              << "square.and.arrow.down.fill";
        QTest::newRow("replace") << FileBrowserPanel::saveButtonLabel(true)
                                 << "Ersetzen und speichern"
                                 << "square.and.arrow.down.fill";
        QTest::newRow("keep") << FileBrowserPanel::keepButtonLabel() << "Speichern und behalten"
                              << "square.and.arrow.down.on.square";
    }

    void readyMadeLabels()
    {
        QFETCH(Label, label);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QCOMPARE(label.title, title);
        QCOMPARE(label.systemImage, symbol);
        QVERIFY(!label.icon().isNull());
    }

    // fillsWidth belongs to the label, and applyTo has to carry it over to the button as an
    // expanding size policy. The scan label is the counterexample that must not stretch.
    void saveLabelsFillTheirButton()
    {
        QVERIFY(FileBrowserPanel::saveButtonLabel(true).fillsWidth);
        QVERIFY(FileBrowserPanel::keepButtonLabel().fillsWidth);
        QVERIFY(!scanButtonLabel().fillsWidth);
        QPushButton button;
        FileBrowserPanel::keepButtonLabel().applyTo(&button);
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(button.text(), QString("Speichern und behalten"));
    }

    // The title is looked up when the label is made: the same function gives "Scan" while the
    // translator is installed and "Scannen" again after its removal. A label cached across calls
    // would fail here.
    void titleIsATranslationKey()
    {
        OneTextTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QCOMPARE(scanButtonLabel().title, QString("Scan"));
        QCOMPARE(deleteLabel().title, QString("Löschen"));
        QVERIFY(QCoreApplication::removeTranslator(&translator));
        QCOMPARE(scanButtonLabel().title, QString("Scannen"));
    }

    void labelStyles_data()
    {
        QTest::addColumn<LabelStyle>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<Qt::ToolButtonStyle>("toolStyle");
        QTest::newRow("title and icon")
            << LabelStyle::titleAndIcon << "180° drehen" << true << Qt::ToolButtonTextBesideIcon;
        QTest::newRow("icon only") << LabelStyle::iconOnly << "" << true << Qt::ToolButtonIconOnly;
        QTest::newRow("title only")
            << LabelStyle::titleOnly << "180° drehen" << false << Qt::ToolButtonTextOnly;
    }

    // The two button classes reach the same look by different means. A QPushButton has no display
    // style, so its text or icon is left out; a QToolButton keeps its text, and toolButtonStyle
    // decides what is drawn.
    void labelStyles()
    {
        QFETCH(LabelStyle, style);
        QFETCH(QString, text);
        QFETCH(bool, icon);
        QFETCH(Qt::ToolButtonStyle, toolStyle);
        QPushButton push;
        rotateLabel().applyTo(&push, style);
        QCOMPARE(push.text(), text);
        QCOMPARE(!push.icon().isNull(), icon);
        // An icon alone gives a screen reader nothing to read, so the title moves to the
        // accessible name. In the other styles that name stays empty.
        QCOMPARE(push.accessibleName(),
                 style == LabelStyle::iconOnly ? QString("180° drehen") : QString());
        QToolButton tool;
        rotateLabel().applyTo(&tool, style);
        QCOMPARE(tool.toolButtonStyle(), toolStyle);
        QCOMPARE(tool.text(), QString("180° drehen"));
    }

    void labelOnAnAction()
    {
        QAction action;
        deleteLabel().applyTo(&action);
        QCOMPARE(action.text(), QString("Löschen"));
        QVERIFY(!action.icon().isNull());
    }

    void shortcutTexts_data()
    {
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("text");
        QTest::newRow("scan") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)
                              << "Strg+Umschalt+S";
        QTest::newRow("panel") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B) << "Strg+Alt+B";
        // The flags are joined in another order than the expected text because a key sequence does
        // not remember the order of its modifiers; shortcutText itself has to put them as Strg,
        // Alt, Umschalt.
        QTest::newRow("all three")
            << QKeySequence(Qt::SHIFT | Qt::ALT | Qt::CTRL | Qt::Key_S) << "Strg+Alt+Umschalt+S";
        QTest::newRow("digit") << QKeySequence(Qt::CTRL | Qt::Key_1) << "Strg+1";
        QTest::newRow("space") << QKeySequence(Qt::Key_Space) << "Leertaste";
        QTest::newRow("escape") << QKeySequence(Qt::Key_Escape) << "Esc";
        QTest::newRow("delete") << QKeySequence(Qt::CTRL | Qt::Key_Backspace) << "Strg+Rücktaste";
        QTest::newRow("arrow") << QKeySequence(Qt::ALT | Qt::Key_Left) << "Alt+Links";
        QTest::newRow("two chords")
            << QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C) << "Strg+K, Strg+C";
    }

    void shortcutTexts()
    {
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, text);
        QCOMPARE(shortcutText(shortcut), text);
    }

    void helpTextNamesTheShortcut()
    {
        QCOMPARE(withShortcut("Ablage ein- und ausblenden",
                              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B)),
                 QString("Ablage ein- und ausblenden (Strg+Alt+B)"));
    }

    void pagesAndPanelsByRawValue()
    {
        QCOMPARE(allPages(), (QList<Page>{Page::documents, Page::settings, Page::setup}));
        QStringList raws;
        QStringList titles;
        for (Page page : allPages()) {
            raws << rawValue(page);
            titles << navigationTitle(page);
            QCOMPARE(pageFromRaw(rawValue(page)), page);
        }
        QCOMPARE(raws, (QStringList{"documents", "settings", "setup"}));
        QCOMPARE(titles, (QStringList{"Dokumente", "Einstellungen", "Einrichtungsassistent"}));
        QStringList panels;
        for (SidePanel panel : allSidePanels()) {
            panels << rawValue(panel);
            QCOMPARE(sidePanelFromRaw(rawValue(panel)), panel);
        }
        QCOMPARE(panels, (QStringList{"storage", "history", "none"}));
        // Matching is exact, without case folding or trimming, and the two types do not share
        // names: "storage" is a panel but no page, "documents" a page but no panel.
        for (const char *bad : {"", "Documents", "documents ", "nothing", "storage"})
            QVERIFY(!pageFromRaw(bad).has_value());
        for (const char *bad : {"", "Storage", "documents", "keine"})
            QVERIFY(!sidePanelFromRaw(bad).has_value());
    }

    void storedPageAndPanel_data()
    {
        QTest::addColumn<QString>("page"); // null: nothing stored
        QTest::addColumn<QString>("panel");
        QTest::addColumn<Page>("expectedPage");
        QTest::addColumn<SidePanel>("expectedPanel");
        QTest::newRow("nothing stored")
            << QString() << QString() << Page::documents << SidePanel::storage;
        QTest::newRow("stored") << "settings"
                                << "none" << Page::settings << SidePanel::none;
        QTest::newRow("setup with history") << "setup"
                                            << "history" << Page::setup << SidePanel::history;
        // A literal "" becomes a QString that is empty but not null, so storedPageAndPanel really
        // writes it under the key. This tells a stored empty value from a missing one, though both
        // end at the defaults.
        QTest::newRow("empty strings") << ""
                                       << "" << Page::documents << SidePanel::storage;
        QTest::newRow("misspelt") << "Settings"
                                  << "histroy" << Page::documents << SidePanel::storage;
    }

    void storedPageAndPanel()
    {
        QFETCH(QString, page);
        QFETCH(QString, panel);
        QFETCH(Page, expectedPage);
        QFETCH(SidePanel, expectedPanel);
        UserDefaults defaults;
        // Removing the key for a null column matters as much as writing it: a value left by an
        // earlier row would otherwise be read as this row's input.
        page.isNull() ? defaults.remove("ui.page") : defaults.setString("ui.page", page);
        panel.isNull() ? defaults.remove("ui.panel") : defaults.setString("ui.panel", panel);
        MainViewState state;
        QCOMPARE(state.page(), expectedPage);
        QCOMPARE(state.panel(), expectedPanel);
        // Reading writes nothing.
        QCOMPARE(UserDefaults().optionalString("ui.page"),
                 page.isNull() ? std::nullopt : std::optional(page));
    }

    void changesAreStoredAndSignalled()
    {
        // With both keys gone the state starts on documents and storage, so settings and none
        // below are real changes and each must signal once.
        UserDefaults().remove("ui.page");
        UserDefaults().remove("ui.panel");
        MainViewState state;
        QSignalSpy pages(&state, &MainViewState::pageChanged);
        QSignalSpy panels(&state, &MainViewState::panelChanged);
        state.setPage(Page::settings);
        state.setPanel(SidePanel::none);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.at(0).at(0).value<Page>(), Page::settings);
        QCOMPARE(panels.size(), 1);
        QCOMPARE(UserDefaults().stringValue("ui.page"), QString("settings"));
        QCOMPARE(UserDefaults().stringValue("ui.panel"), QString("none"));
        // The same value again: stored, no change told.
        UserDefaults().remove("ui.panel");
        // The key was removed behind the state's back, so it can only return if setPanel writes
        // even when its own value does not change. The spy count must stay at 1.
        state.setPanel(SidePanel::none);
        QCOMPARE(panels.size(), 1);
        QCOMPARE(UserDefaults().stringValue("ui.panel"), QString("none"));
        // A new owner, as after a restart, sees the stored choice.
        MainViewState later;
        QCOMPARE(later.page(), Page::settings);
        QCOMPARE(later.panel(), SidePanel::none);
    }

    void versionIsReadOnceFromTheRunningBundle_data()
    {
        QTest::addColumn<QByteArray>("info"); // null: no Info.json
        QTest::addColumn<QString>("version");
        QTest::newRow("text") << QByteArray(R"({"shortVersion": "1.4.2"})") << "1.4.2";
        // A number is not converted to text: 2 gives "?", just like a missing key or a file that
        // does not parse.
        QTest::newRow("number") << QByteArray(R"({"shortVersion": 2})") << "?";
        QTest::newRow("missing") << QByteArray(R"({"build": "7"})") << "?";
        QTest::newRow("not JSON") << QByteArray("{kaputt") << "?";
    }

    // The probe prints appVersion twice in one process, with the Info.json holding 9.9 put in
    // place between the two. Both lines must show the first value, so the answer has to be kept
    // after the first read, even when it was "?".
    void versionIsReadOnceFromTheRunningBundle()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, version);
        const QStringList lines =
            BundleProbe::start(VERSION_PROBE, info, R"({"shortVersion": "9.9"})");
        // The second line is read after the probe rewrote Info.json.
        QCOMPARE(lines, (QStringList{version, version}));
    }
};

// QTEST_MAIN builds the application object that the buttons and icons need. The moc output is
// included below it because a class with Q_OBJECT is declared in this .cpp file rather than in a
// header.
QTEST_MAIN(TestViewHelpers)
#include "test_view_helpers.moc"
