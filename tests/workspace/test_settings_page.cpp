/*
 * Tests the settings page in both directions. Key presses and clicks go to the real widgets, and
 * the effect is read from the model and its settings store. In the other direction the model's
 * state, capabilities or devices are changed, and the widgets must follow. Two tests call the
 * functions that build picker items directly. Each test or data row gets its own fixture and a
 * visible page, and the page is torn down before the model it points to.
 */
#include "tests/support/ModelFixture.h"
#include "tests/support/Screenshot.h"
#include "workspace/FormToggle.h"
#include "workspace/ScanOptionItems.h"
#include "workspace/SettingsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList itemTexts(const QComboBox *picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

// What the settings store holds under "scan.settings".
QJsonObject storedSettings(UserDefaults &defaults)
{
    // A missing key gives an empty object, whose absent fields read as 0, false or an empty
    // string.
    return defaults.jsonValue("scan.settings").value_or(QJsonValue()).toObject();
}

using State = ScanModel::State;

} // namespace

// Lets the state be used as a column type in a data table. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ScanModel::State)

class TestSettingsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;
    // Points into the fixture's model, hence declared after it and destroyed before it.
    std::unique_ptr<SettingsPage> m_page;

    // Finds a widget by type and object name; a wrong type counts as missing too. A missing widget
    // ends the whole run, because QVERIFY returns without a value and cannot be used in a function
    // that returns one.
    template <typename T> T *find(const QString &name) const
    {
        T *widget = m_page->findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    ScanModel &model() { return m_fixture->model(); }

private slots:
    void init()
    {
        m_fixture = std::make_unique<ModelFixture>();
        m_page = std::make_unique<SettingsPage>(&model());
        m_page->resize(900, 900);
        // Child widgets report isVisible() as false until their window is shown, and scannerRows
        // depends on that value.
        m_page->show();
    }

    // QtTest runs this after each test and each data row, also after a failed one.
    void cleanup()
    {
        m_page.reset();
        m_fixture.reset();
    }

    void optionTexts()
    {
        QCOMPARE(sourcePickerItem(ScanSettings::Source::duplex).text, QString("Beidseitig"));
        QCOMPARE(sourcePickerItem(ScanSettings::Source::front).text, QString("Vorderseite"));
        QCOMPARE(sourcePickerItem(ScanSettings::Source::back).text, QString("Rückseite"));
        QCOMPARE(sourcePickerItem(ScanSettings::Source::flatbed).text, QString("Flachbett"));
        QCOMPARE(modePickerItem(ScanSettings::Mode::color).text, QString("Farbe"));
        QCOMPARE(modePickerItem(ScanSettings::Mode::gray).text, QString("Graustufen"));
        QCOMPARE(modePickerItem(ScanSettings::Mode::lineart).text, QString("Schwarz/Weiß"));
        // Plain digits even where the locale groups thousands.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(resolutionPickerItem(1200).text, QString("1200 dpi"));
        QCOMPARE(resolutionPickerItem(300).text, QString("300 dpi"));
        QLocale::setDefault(QLocale::c());
        // The text is for display; the tag carries the plain number that a choice stands for.
        QCOMPARE(resolutionPickerItem(300).tag, 300);
    }

    void deviceRowsAreToldApartByDevice()
    {
        const auto none = deviceRows({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.first().text, QString("Kein Scanner"));
        // The row for no scanner has an empty tag, so it can be found and chosen like any device.
        QVERIFY(!none.first().tag.has_value());

        // Same display name, different devices: two rows, and the picker finds each one.
        const ScannerDevice a{ScannerBackendKind::sane, "a:0", "Acme", "S1", ""};
        const ScannerDevice b{ScannerBackendKind::imageCapture, "b", "", "Acme S1", ""};
        const auto rows = deviceRows({a, b});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).text, rows.at(1).text);
        QComboBox picker;
        // The row is looked up by tag. A lookup by text would stop at index 0 for both devices.
        fillPicker(&picker, rows, std::optional(b));
        QCOMPARE(picker.currentIndex(), 1);
        fillPicker(&picker, rows, std::optional(a));
        QCOMPARE(picker.currentIndex(), 0);
        // With scanners listed there is no row for an empty choice, so the picker shows none as
        // current.
        fillPicker(&picker, rows, std::optional<ScannerDevice>());
        QCOMPARE(picker.currentIndex(), -1);
    }

    void picksListTheCapabilities()
    {
        // No scanner has been selected, so these are the lists of the model's default
        // capabilities.
        QCOMPARE(itemTexts(find<QComboBox>("sourcePicker")),
                 QStringList({"Beidseitig", "Vorderseite", "Rückseite"}));
        QCOMPARE(itemTexts(find<QComboBox>("modePicker")),
                 QStringList({"Farbe", "Graustufen", "Schwarz/Weiß"}));
        QCOMPARE(itemTexts(find<QComboBox>("resolutionPicker")),
                 QStringList({"150 dpi", "200 dpi", "300 dpi", "400 dpi", "600 dpi"}));
        QCOMPARE(find<QComboBox>("resolutionPicker")->currentText(), QString("300 dpi"));

        // A scanner with other lists: refilled from them, and refilling writes nothing.
        ScannerCapabilities caps;
        // Duplex moves from index 0 to index 1, and the picker must follow the value and not the
        // position.
        caps.sources = {ScanSettings::Source::flatbed, ScanSettings::Source::duplex};
        caps.resolutions = {100, 300, 1200};
        QSignalSpy written(&model(), &ScanModel::settingsChanged);
        model().setCapabilities(caps);
        // A combo box reports index changes while it is cleared and refilled. Those must not be
        // taken for a user's choice, or connecting a scanner would overwrite the settings.
        QCOMPARE(written.count(), 0);
        QVERIFY(!m_fixture->defaults().contains("scan.settings"));
        QCOMPARE(itemTexts(find<QComboBox>("sourcePicker")),
                 QStringList({"Flachbett", "Beidseitig"}));
        QCOMPARE(find<QComboBox>("sourcePicker")->currentText(), QString("Beidseitig"));
        QCOMPARE(itemTexts(find<QComboBox>("resolutionPicker")),
                 QStringList({"100 dpi", "300 dpi", "1200 dpi"}));
    }

    void choosingAResolutionWritesAtOnce()
    {
        QComboBox *picker = find<QComboBox>("resolutionPicker");
        // The last entry of the default list, chosen from the keyboard as a user would.
        QTest::keyClick(picker, Qt::Key_End);
        QCOMPARE(picker->currentText(), QString("600 dpi"));
        QCOMPARE(model().settings().resolution, 600);
        // The store is written on the key press itself; there is no apply step.
        QCOMPARE(storedSettings(m_fixture->defaults()).value("resolution").toInt(), 600);
        // The other settings are stored as they were.
        QCOMPARE(storedSettings(m_fixture->defaults()).value("mode").toString(), QString("Color"));

        // Duplex is at index 0 by default, so one step down reaches the front side.
        QTest::keyClick(find<QComboBox>("sourcePicker"), Qt::Key_Down);
        QCOMPARE(model().settings().source, ScanSettings::Source::front);
        QTest::keyClick(find<QComboBox>("modePicker"), Qt::Key_End);
        QCOMPARE(model().settings().mode, ScanSettings::Mode::lineart);
        // The settings share one stored object, so the two later choices must carry the earlier
        // resolution along.
        QCOMPARE(storedSettings(m_fixture->defaults()).value("resolution").toInt(), 600);
    }

    // An empty field means that the key itself holds the flag; otherwise the flag is that field of
    // the object stored under the key.
    void togglesStoreTheirSetting_data()
    {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("initially");
        QTest::newRow("crop") << "autoCropToggle"
                              << "Dokument freistellen (Schräglage + Ränder)"
                              << "scan.settings"
                              << "autoCrop" << true;
        QTest::newRow("skip blank") << "skipBlankToggle"
                                    << "Leere Seiten überspringen"
                                    << "scan.settings"
                                    << "skipBlank" << true;
        QTest::newRow("separators") << "blankSeparatesToggle"
                                    << "Leeres Blatt trennt Dokumente"
                                    << "scan.settings"
                                    << "blankSeparates" << false;
        QTest::newRow("ocr") << "ocrToggle"
                             << "Texterkennung (OCR) im PDF"
                             << "scan.ocr"
                             << "" << true;
        QTest::newRow("remove") << "removeAfterSaveToggle"
                                << "Dokument nach dem Speichern entfernen"
                                << "scan.removeAfterSave"
                                << "" << true;
        QTest::newRow("scan button") << "hardwareButtonToggle"
                                     << "Scan-Taste am Scanner auslösen lassen"
                                     << "scan.hwbutton"
                                     << "" << true;
    }

    void togglesStoreTheirSetting()
    {
        QFETCH(QString, toggle);
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(bool, initially);
        ScannerCapabilities caps;
        // The scan button toggle is hidden without this capability, and its row has to be able to
        // click it.
        caps.hasScanButton = true;
        model().setCapabilities(caps);

        FormToggle *control = find<FormToggle>(toggle);
        QCOMPARE(control->text(), title);
        QCOMPARE(control->isChecked(), initially);
        // Showing a default must not store it; the key appears with the first click.
        QVERIFY(!m_fixture->defaults().contains(key));
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(control->isChecked(), !initially);
        // The fallback is the old value, so a key that was not written fails the comparison.
        if (field.isEmpty())
            QCOMPARE(m_fixture->defaults().boolValue(key, initially), !initially);
        else
            QCOMPARE(storedSettings(m_fixture->defaults()).value(field).toBool(), !initially);

        // A change in the model shows without writing anything back.
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(control->isChecked(), initially);
    }

    void blankSeparatorExplanation()
    {
        FormToggle *toggle = find<FormToggle>("blankSeparatesToggle");
        // Just the start and the end of the explanation are pinned, so the middle can be reworded
        // freely.
        QVERIFY(toggle->subtitle().startsWith("Ein leeres Blatt zwischen den Belegen beginnt ein "
                                              "neues Dokument – so wird"));
        QVERIFY(toggle->subtitle().endsWith("Bei Duplex muss das Blatt auf beiden Seiten leer "
                                            "sein."));
    }

    // Scanning locks the whole form, with or without a page so far. A search or an export leaves
    // the settings editable and blocks just another search, which needs an idle model.
    void formDisabledOnlyWhileScanning_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("formEnabled");
        QTest::addColumn<bool>("rescanEnabled");
        QTest::newRow("idle") << State::idle() << true << true;
        QTest::newRow("searching") << State::searching() << true << false;
        QTest::newRow("exporting") << State::exporting() << true << false;
        QTest::newRow("scanning, no page yet") << State::scanning(0) << false << false;
        QTest::newRow("scanning, 3 pages") << State::scanning(3) << false << false;
    }

    void formDisabledOnlyWhileScanning()
    {
        QFETCH(State, state);
        QFETCH(bool, formEnabled);
        QFETCH(bool, rescanEnabled);
        model().setState(state);
        QCOMPARE(find<QWidget>("settingsForm")->isEnabled(), formEnabled);
        // isEnabled() is also false when a parent is disabled, so single controls are checked as
        // well as the form.
        QCOMPARE(find<QComboBox>("resolutionPicker")->isEnabled(), formEnabled);
        QCOMPARE(find<FormToggle>("ocrToggle")->isEnabled(), formEnabled);
        QCOMPARE(find<QPushButton>("requestScannerButton")->isEnabled(), formEnabled);
        QCOMPARE(find<QPushButton>("rescanButton")->isEnabled(), rescanEnabled);
        // Going back to idle must release everything without the page being rebuilt.
        model().setState(State::idle());
        QVERIFY(find<QWidget>("settingsForm")->isEnabled());
        QVERIFY(find<QPushButton>("rescanButton")->isEnabled());
    }

    // The toggle depends on the scan button alone. The paper status needs the sensor and the
    // button setting switched on, even for a scanner that has no button: compare the two "sensor
    // only" rows.
    void scannerRows_data()
    {
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("sensor");
        QTest::addColumn<bool>("hwButtonOn");
        QTest::addColumn<bool>("toggleShown");
        QTest::addColumn<bool>("statusShown");
        QTest::newRow("neither") << false << false << true << false << false;
        QTest::newRow("button only") << true << false << true << true << false;
        QTest::newRow("both, on") << true << true << true << true << true;
        QTest::newRow("both, off") << true << true << false << true << false;
        QTest::newRow("sensor only, on") << false << true << true << false << true;
        QTest::newRow("sensor only, off") << false << true << false << false << false;
    }

    void scannerRows()
    {
        QFETCH(bool, button);
        QFETCH(bool, sensor);
        QFETCH(bool, hwButtonOn);
        QFETCH(bool, toggleShown);
        QFETCH(bool, statusShown);
        // Set on the model, because the toggle is hidden in the rows without a button.
        model().setHardwareButtonEnabled(hwButtonOn);
        ScannerCapabilities caps;
        caps.hasScanButton = button;
        caps.hasPaperSensor = sensor;
        model().setCapabilities(caps);
        QCOMPARE(find<FormToggle>("hardwareButtonToggle")->isVisible(), toggleShown);
        QCOMPARE(find<QWidget>("paperStatus")->isVisible(), statusShown);

        // Another scanner without either: both go, the setting stays.
        model().setCapabilities({});
        QVERIFY(!find<FormToggle>("hardwareButtonToggle")->isVisible());
        QVERIFY(!find<QWidget>("paperStatus")->isVisible());
        // Hiding the toggle must not switch the setting off, or the choice would be lost for the
        // next scanner that has a button.
        QCOMPARE(model().hardwareButtonEnabled(), hwButtonOn);
    }

    void paperStatusFollowsTheSensor()
    {
        ScannerCapabilities caps;
        caps.hasPaperSensor = true;
        // The sensor makes the row appear; its text then follows the paper state alone, starting
        // from no paper.
        model().setCapabilities(caps);
        QLabel *text = find<QLabel>("paperStatusText");
        QCOMPARE(text->text(), QString("Kein Papier im Einzug"));
        model().setPageLoaded(true);
        QCOMPARE(text->text(), QString("Papier eingelegt"));
        model().setPageLoaded(false);
        QCOMPARE(text->text(), QString("Kein Papier im Einzug"));
    }

    void deviceChoice()
    {
        QComboBox *picker = find<QComboBox>("devicePicker");
        QCOMPARE(itemTexts(picker), QStringList({"Kein Scanner"}));
        QCOMPARE(picker->currentIndex(), 0);

        const ScannerDevice first = ModelFixture::saneDevice("fake:0", "S1");
        const ScannerDevice second = ModelFixture::saneDevice("fake:1", "S2");
        ScannerCapabilities caps;
        caps.resolutions = {300, 600};
        // The fake driver is given its scanners and capabilities before the search, so that they
        // are there when the model asks.
        m_fixture->sane->setDevices({first, second});
        m_fixture->sane->setCapabilities(caps);
        model().refreshDevices(false);
        // Waiting for the two devices as well keeps an idle state from before the search from
        // ending the wait.
        QTRY_VERIFY(model().state().isIdle() && model().devices().size() == 2);
        // The search also selects the first scanner, and its queued opening has to be done before
        // the second is chosen.
        m_fixture->drainQueue();
        QCOMPARE(itemTexts(picker), QStringList({"Acme S1", "Acme S2"}));
        QCOMPARE(picker->currentIndex(), 0);

        // Choosing the second one selects it: remembered, opened, its lists shown.
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(model().selectedDevice(), std::optional(second));
        QCOMPARE(m_fixture->defaults().stringValue("scan.device"), second.id());
        m_fixture->drainQueue();
        // The selection is visible at once, but the scanner is opened by queued work, so the queue
        // is drained first.
        QCOMPARE(m_fixture->sane->openDevice(), std::optional(second));
        // The default list had five resolutions; the two shown now come from the opened scanner.
        QCOMPARE(itemTexts(find<QComboBox>("resolutionPicker")),
                 QStringList({"300 dpi", "600 dpi"}));
    }

    void rescanSearchesVisibly()
    {
        QPushButton *rescan = find<QPushButton>("rescanButton");
        QCOMPARE(rescan->text(), QString("Erneut nach Scannern suchen"));
        QTest::mouseClick(rescan, Qt::LeftButton);
        // The search starts within the click, so the button is already blocked when the click
        // returns, and a second click could not start another search.
        QCOMPARE(model().state(), State::searching());
        QVERIFY(!rescan->isEnabled());
        QTRY_VERIFY(model().state().isIdle());
        QVERIFY(rescan->isEnabled());
    }

    void requestScannerWithoutAnyScanner()
    {
        QPushButton *request = find<QPushButton>("requestScannerButton");
        QCOMPARE(request->text(), QString("Scanner wünschen …"));
        // A user whose scanner is not found needs this button most, so it must work with no device
        // selected.
        QVERIFY(request->isEnabled());
        QTest::mouseClick(request, Qt::LeftButton);
        QVERIFY(model().showScannerRequest());
    }

    void screenshot()
    {
        ScannerCapabilities caps;
        caps.hasScanButton = true;
        // With the button setting on by default, the sensor brings up the status row next to the
        // toggle, so the picture shows both.
        caps.hasPaperSensor = true;
        model().setCapabilities(caps);
        model().setPageLoaded(true);
        m_page->resize(1000, 760);
        // Layout changes from the new rows and the new size are still queued; delivering them
        // first puts the final layout in the picture.
        QCoreApplication::sendPostedEvents();
        QVERIFY(saveScreenshot(m_page.get(), "settings-page"));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
