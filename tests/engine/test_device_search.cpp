/*
 * Tests how ScanModel finds, selects and polls scanners, with the fixture's fake drivers in place
 * of real devices. The first tests cover the search: what is listed, which device is selected and
 * stored, and how errors and empty results differ. The next ones cover the capabilities that
 * arrive after a selection, the last ones the polling of button and paper sensor. Work is queued
 * by the model and carried out when the fixture drains the queue, so results are checked after a
 * drain. Each test builds its own fixture and shares no state with the others beyond the constant
 * devices.
 */
#include "engine/ScanModel.h"
#include "tests/support/ModelFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Two devices of one driver and one of the other. The stored form joins the driver and the id, as
// in "sane|fake:0".
const ScannerDevice first = ModelFixture::saneDevice("fake:0", "S1");
const ScannerDevice second = ModelFixture::saneDevice("fake:1", "S2");
const ScannerDevice network = ModelFixture::systemDevice("U1", "N2");

// Leaves all other capabilities at their defaults, so a test varies just the two that decide about
// polling.
ScannerCapabilities capsWith(bool button, bool sensor)
{
    ScannerCapabilities caps;
    caps.hasScanButton = button;
    caps.hasPaperSensor = sensor;
    return caps;
}

// refreshDevices returns while the search is still pending. Without the drain the checks that
// follow would see the state before the result.
void searchAndWait(ModelFixture &f, bool silent)
{
    f.model().refreshDevices(silent);
    f.drainQueue();
}

} // namespace

class TestDeviceSearch : public QObject {
    Q_OBJECT
private slots:
    // Follows one visible search from the status text to the connected device, including a second
    // request made while the first is running.
    void visibleSearch()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.sane->setDevices({first, second});
        f.system->setDevices({network});
        QList<ScanModel::State::Kind> statesWhenListed;
        // Records the state at the moment the list changes. The single idle expected below shows
        // two things: the list is announced once, and the search is already over by then.
        connect(&m, &ScanModel::devicesChanged, this, [&] { statesWhenListed << m.state().kind; });

        m.refreshDevices(false);
        QCOMPARE(m.state().kind, ScanModel::State::Kind::searching);
        QCOMPARE(m.statusMessage(), QString("Suche Scanner…"));
        m.refreshDevices(false); // refused while searching
        f.drainQueue();

        QCOMPARE(statesWhenListed, QList{ScanModel::State::Kind::idle});
        // The devices of the sane driver come before those of the system driver, which also
        // decides which one counts as first.
        QCOMPARE(m.devices(), (QList{first, second, network}));
        QCOMPARE(m.statusMessage(), QString("3 Scanner gefunden"));
        // Two requests but one listing: the second was dropped, not put off until later.
        QCOMPARE(f.sane->calls().count("listDevices"), 1);
        // Nothing was remembered: the first device is selected, stored and connected.
        QCOMPARE(m.selectedDevice(), std::optional(first));
        QCOMPARE(f.defaults().stringValue("scan.device"), QString("sane|fake:0"));
        QVERIFY(f.sane->calls().contains("open fake:0"));
        QVERIFY(f.sane->calls().contains("caps"));
        QCOMPARE(f.driverBuilds(), 1);
    }

    // The stored device is the second in the list, so the selection cannot come from falling back
    // to the first.
    void rememberedDeviceIsRestored()
    {
        ModelFixture f;
        f.defaults().setString("scan.device", "sane|fake:1");
        f.sane->setDevices({first, second});
        searchAndWait(f, false);
        QCOMPARE(f.model().selectedDevice(), std::optional(second));
        QCOMPARE(f.sane->openDevice(), std::optional(second));
        QCOMPARE(f.model().statusMessage(), QString("2 Scanner gefunden"));
    }

    // A silent search with an unchanged result must leave no trace: no signal, no new status text,
    // no stored key and no new connection.
    void silentSearches()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.sane->setDevices({first, second});
        searchAndWait(f, false);
        m.setStatusMessage("unverändert");

        // Created after the visible search, so the counts cover the silent ones alone.
        QSignalSpy devices(&m, &ScanModel::devicesChanged);
        QSignalSpy selected(&m, &ScanModel::selectedDeviceChanged);
        QSignalSpy states(&m, &ScanModel::stateChanged);
        // Selecting a device stores it. With the key removed, its absence after the search shows
        // that nothing was selected again.
        f.defaults().remove("scan.device");
        const int opens = f.sane->calls().count("open fake:0");
        searchAndWait(f, true);
        QCOMPARE(devices.size(), 0);
        QCOMPARE(selected.size(), 0);
        QCOMPARE(states.size(), 0);
        QCOMPARE(m.statusMessage(), QString("unverändert"));
        QVERIFY(!f.defaults().contains("scan.device"));
        QCOMPARE(f.sane->calls().count("open fake:0"), opens);

        // Another order is a change; the selection stays where it is.
        f.sane->setDevices({second, first});
        // The list signal comes once and the status text is renewed, yet the state never changes,
        // unlike in a visible search.
        searchAndWait(f, true);
        QCOMPARE(devices.size(), 1);
        QCOMPARE(states.size(), 0);
        QCOMPARE(m.devices(), (QList{second, first}));
        QCOMPARE(m.selectedDevice(), std::optional(first));
        QCOMPARE(m.statusMessage(), QString("2 Scanner gefunden"));
    }

    // The same id comes back with another model string. The list takes the new entry, while the
    // selection is recognised as the same device and keeps its connection.
    void selectionSurvivesAChangedModelString()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.sane->setDevices({first});
        searchAndWait(f, false);
        ScannerDevice renamed = first;
        renamed.model = "S1 Pro";
        f.sane->setDevices({renamed});
        // Counted after the first connection, so that a further open would raise the number.
        const int opens = f.sane->calls().count("open fake:0");
        searchAndWait(f, false);
        QCOMPARE(m.selectedDevice(), std::optional(first)); // the old value, not the new one
        QCOMPARE(m.devices(), QList{renamed});
        QCOMPARE(f.sane->calls().count("open fake:0"), opens);
    }

    // Loses the selected device twice. While another one is left the selection moves to it and is
    // stored; when none is left, the selection and all that hung on it are cleared.
    void vanishedSelection()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.sane->setDevices({first, second});
        searchAndWait(f, false);
        f.sane->setDevices({second});
        searchAndWait(f, false);
        QCOMPARE(m.selectedDevice(), std::optional(second));
        QCOMPARE(f.defaults().stringValue("scan.device"), QString("sane|fake:1"));

        // Gives the model values that differ from the defaults. Otherwise the checks for cleared
        // capabilities and page state below could pass without any clearing.
        m.setCapabilities(capsWith(false, true));
        m.setPageLoaded(true);
        f.sane->setDevices({});
        searchAndWait(f, false);
        QCOMPARE(m.selectedDevice(), std::nullopt);
        QVERIFY(!f.defaults().contains("scan.device"));
        QCOMPARE(m.capabilities(), ScannerCapabilities());
        QVERIFY(!m.pageLoaded());
        QVERIFY(!m.isPolling());
        QCOMPARE(m.statusMessage(),
                 QString("Kein Scanner gefunden – ist er eingeschaltet und angeschlossen?"));
    }

    // An empty result forgets the stored device only if one was selected before, as in
    // vanishedSelection. Here nothing was selected yet, so the key survives and the later search,
    // though silent, picks the device up.
    void emptySearchAtLaunchKeepsTheRememberedDevice()
    {
        ModelFixture f;
        f.defaults().setString("scan.device", "sane|fake:1");
        searchAndWait(f, false);
        QCOMPARE(f.model().selectedDevice(), std::nullopt);
        QCOMPARE(f.defaults().stringValue("scan.device"), QString("sane|fake:1"));
        f.sane->setDevices({first, second});
        searchAndWait(f, true);
        QCOMPARE(f.model().selectedDevice(), std::optional(second));
    }

    // With both drivers failing the list is emptied and the message of the sane driver is shown,
    // but selection and polling go on. An error is thus treated differently from a search that
    // finds nothing.
    void listingErrors()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.sane->setDevices({first});
        searchAndWait(f, false);
        // The search selected the device; its capabilities come back from a later job.
        f.drainQueue();
        // A paper sensor is enough for polling, which has to run beforehand if its survival is to
        // mean anything.
        m.setCapabilities(capsWith(false, true));
        m.updatePollTimer();
        QVERIFY(m.isPolling());

        f.sane->setListError("sane_get_devices: Error during device I/O");
        f.system->setListError("Dienst fehlt");
        for (const bool silent : {false, true}) {
            // Restores list and message in each round, so that the silent round cannot pass on
            // what the visible one left behind.
            m.setDevices({first});
            m.setErrorMessage(std::nullopt);
            searchAndWait(f, silent);
            QVERIFY(m.devices().isEmpty());
            QCOMPARE(m.errorMessage(),
                     std::optional<QString>("sane_get_devices: Error during device I/O"));
            QCOMPARE(m.statusMessage(), QString("Fehler bei der Gerätesuche"));
            QCOMPARE(m.selectedDevice(), std::optional(first));
            QVERIFY(m.state().isIdle());
            QVERIFY(m.isPolling());
        }

        // One driver failing while the other answers is no error.
        f.system->setListError("");
        f.system->setDevices({network});
        m.setErrorMessage(std::nullopt);
        searchAndWait(f, false);
        // The sane driver still fails at this point; its error is dropped because the other driver
        // delivered a device.
        QCOMPARE(m.devices(), QList{network});
        QCOMPARE(m.errorMessage(), std::nullopt);
    }

    // Setting the selected device once more must neither open it again nor start the polling that
    // was switched off.
    void reassigningTheSameDeviceDoesNotReconnect()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        // A button without a sensor makes polling depend on the button setting alone, so switching
        // that off stops it.
        f.sane->setCapabilities(capsWith(true, false));
        f.selectDevice(first);
        QVERIFY(m.isPolling());
        const int opens = f.sane->calls().count("open fake:0");
        m.setHardwareButtonEnabled(false);
        QVERIFY(!m.isPolling());
        m.setSelectedDevice(first);
        f.drainQueue();
        QCOMPARE(f.sane->calls().count("open fake:0"), opens);
        QVERIFY(!m.isPolling());
    }

    // Qt Test runs the test of the same name once per row. With 150, 300 and 600 on offer, 1200
    // becomes 600 and counts as a change, while 300 stays and must not be stored again.
    void capabilitiesClampTheSettings_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("outside the offer") << 1200 << 600 << true;
        QTest::newRow("within the offer") << 300 << 300 << false;
    }

    void capabilitiesClampTheSettings()
    {
        QFETCH(int, resolution);
        ModelFixture f;
        ScanModelProbe &m = f.model();
        ScanSettings s;
        s.resolution = resolution;
        m.setSettings(s);
        // Removed so that the key can be there at the end only if the arriving capabilities caused
        // a write.
        f.defaults().remove("scan.settings");
        ScannerCapabilities caps;
        caps.resolutions = {150, 300, 600};
        f.sane->setCapabilities(caps);
        f.selectDevice(first);
        QCOMPARE(m.capabilities(), caps);
        // QTEST compares with the column of the current row that is named in the second argument.
        QTEST(m.settings().resolution, "expected");
        QTEST(f.defaults().contains("scan.settings"), "rewritten");
    }

    // A device that cannot be opened falls back to the default capabilities without an error
    // message for the user.
    void openFailureGivesDefaultCapabilities()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.system->setOpenError("Zeitüberschreitung");
        ScannerCapabilities flatbedOnly;
        flatbedOnly.sources = {ScanSettings::Source::flatbed};
        // Set beforehand so that the return to the defaults is a visible change.
        m.setCapabilities(flatbedOnly);
        f.selectDevice(network);
        QCOMPARE(m.capabilities(), ScannerCapabilities());
        QCOMPARE(m.errorMessage(), std::nullopt);
    }

    // Selects a second device while the answer for the first is still outstanding. That answer
    // belongs to a device no longer selected and must not be applied.
    void staleCapabilitiesAreDropped()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        ScannerCapabilities saneCaps;
        saneCaps.resolutions = {75};
        f.sane->setCapabilities(saneCaps);
        ScannerCapabilities systemCaps;
        systemCaps.resolutions = {100, 200};
        f.system->setCapabilities(systemCaps);
        QSignalSpy changes(&m, &ScanModel::capabilitiesChanged);
        m.setSelectedDevice(first);
        m.setSelectedDevice(network); // before the first answer is back
        f.drainQueue();
        QCOMPARE(m.capabilities(), systemCaps);
        // One change, not two: the first answer was thrown away instead of being shown briefly.
        QCOMPARE(changes.size(), 1);
        // Comes from the second device's offer of 100 and 200; the first offers just 75.
        QCOMPARE(m.settings().resolution, 200);
    }

    // Polling needs a device and something to read. The button counts only while its setting is
    // on, the sensor counts regardless, and without a device neither helps.
    void pollRunsOnlyUnderItsConditions_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("sensor");
        QTest::addColumn<bool>("buttonSetting");
        QTest::addColumn<bool>("polling");
        QTest::newRow("neither") << true << false << false << true << false;
        QTest::newRow("button, setting on") << true << true << false << true << true;
        QTest::newRow("button, setting off") << true << true << false << false << false;
        QTest::newRow("sensor, setting off") << true << false << true << false << true;
        QTest::newRow("both, setting off") << true << true << true << false << true;
        QTest::newRow("no device") << false << true << true << true << false;
    }

    void pollRunsOnlyUnderItsConditions()
    {
        QFETCH(bool, device);
        QFETCH(bool, button);
        QFETCH(bool, sensor);
        QFETCH(bool, buttonSetting);
        ModelFixture f;
        ScanModelProbe &m = f.model();
        m.setHardwareButtonEnabled(buttonSetting);
        f.sane->setCapabilities(capsWith(button, sensor));
        // Without a device the capabilities are set directly, so the missing device is the sole
        // reason left for polling to stay off.
        if (device)
            f.selectDevice(first);
        else
            m.setCapabilities(capsWith(button, sensor));
        // Set first so that the check at the end can show the reset: when polling does not run, a
        // loaded page must not stay on display.
        m.setPageLoaded(true);
        m.updatePollTimer();
        QTEST(m.isPolling(), "polling");
        if (!m.isPolling())
            QVERIFY(!m.pageLoaded());
    }

    // Calls pollTick by hand to control the timing. The count of hardwareStatus calls shows which
    // ticks led to a read.
    void pollReadsOnlyWhenIdleAndOneAtATime()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(first); // no button, no sensor: no timer, the test ticks itself
        QVERIFY(!m.isPolling());
        // The first value is the button, the second the paper, so a successful read shows as a
        // loaded page.
        f.sane->setHardwareStatus(HardwareStatus{false, true});

        m.pollTick();
        m.pollTick(); // a read is still under way
        f.drainQueue();
        QCOMPARE(f.sane->calls().count("hardwareStatus"), 1);
        QVERIFY(m.pageLoaded());

        f.sane->setPages({FakeScannerDriver::samplePage(), FakeScannerDriver::samplePage()});
        // The gate holds the fake scan until letGo, which gives the test a reliable moment in
        // which the model is scanning.
        f.sane->setGates({1});
        m.startScan(false);
        QTRY_VERIFY(f.sane->halted());
        m.pollTick(); // scanning
        f.sane->letGo();
        QTRY_VERIFY(m.state().isIdle());
        m.setState(ScanModel::State::exporting());
        m.pollTick();
        m.setState(ScanModel::State::idle());
        f.drainQueue();
        // Still the one read from the start: the ticks during scanning and exporting were skipped,
        // not made up for once idle.
        QCOMPARE(f.sane->calls().count("hardwareStatus"), 1);

        // A failed open or no status: nothing changes, the next tick reads again.
        f.sane->setHardwareStatus(std::nullopt);
        m.pollTick();
        f.drainQueue();
        QVERIFY(m.pageLoaded());
        f.sane->setOpenError("weg");
        m.pollTick();
        f.drainQueue();
        QVERIFY(m.pageLoaded());
        // The missing status was the second read. The failed open never got as far as asking, so
        // there is no third.
        QCOMPARE(f.sane->calls().count("hardwareStatus"), 2);
        QCOMPARE(m.errorMessage(), std::nullopt);
    }

    // A scan starts when the button goes from released to pressed, not while it is held. The
    // status is fed in directly, without timer or driver.
    void scanButtonEdges()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.selectDevice(first);
        f.sane->setPages({FakeScannerDriver::samplePage()});
        QStringList texts;
        connect(&m, &ScanModel::statusMessageChanged, this, [&] { texts << m.statusMessage(); });
        // Waits for a scan that may have started and drains its work, so each press meets an idle
        // model.
        const auto press = [&](bool down) {
            m.handleHardwareStatus(HardwareStatus{down, false});
            QTRY_VERIFY(m.state().isIdle());
            f.drainQueue();
        };

        press(true);
        QCOMPARE(f.sane->scannedWith().size(), 1);
        QCOMPARE(texts.mid(0, 2), (QStringList{"Scan-Taste gedrückt", "Scanne…"}));
        press(true); // held
        press(true);
        QCOMPARE(f.sane->scannedWith().size(), 1);
        press(false);
        // Released in between, so this press is a new one and starts the second scan.
        press(true);
        QCOMPARE(f.sane->scannedWith().size(), 2);

        // Pressed while busy: consumed, and still nothing when the model is idle again.
        press(false);
        m.setState(ScanModel::State::exporting());
        // Seen while exporting: the press is remembered as held, so the same status after the
        // return to idle is no new press.
        m.handleHardwareStatus(HardwareStatus{true, false});
        m.setState(ScanModel::State::idle());
        press(true);
        QCOMPARE(f.sane->scannedWith().size(), 2);

        // Pressed while switched off: likewise.
        press(false);
        m.setHardwareButtonEnabled(false);
        press(true);
        // Switching the button on again does not revive the press made while it was off; it would
        // first have to be released.
        m.setHardwareButtonEnabled(true);
        press(true);
        QCOMPARE(f.sane->scannedWith().size(), 2);
        // One text per started scan: the presses that were ignored announced nothing either.
        QCOMPARE(texts.count("Scan-Taste gedrückt"), 2);
    }

    // The same path with the real timer: select, poll, read the pressed button, scan. The waits
    // are generous at ten seconds, since the test depends on real ticks.
    void timerStartsAScanOnThePressedButton()
    {
        ModelFixture f;
        ScanModelProbe &m = f.model();
        f.sane->setCapabilities(capsWith(true, true));
        f.sane->setPages({FakeScannerDriver::samplePage()});
        f.sane->setHardwareStatus(HardwareStatus{true, true});
        f.selectDevice(first);
        QVERIFY(m.isPolling());
        QTRY_COMPARE_WITH_TIMEOUT(f.sane->scannedWith().size(), 1, 10000);
        QTRY_VERIFY(m.state().isIdle());
        QVERIFY(m.pageLoaded());
        QCOMPARE(m.documents().size(), 1);
        // Held down through further ticks: no second scan.
        const int reads = f.sane->calls().count("hardwareStatus");
        // At least three more reads with the button still down, so the final count of one scan is
        // checked after repeated chances to start another.
        QTRY_VERIFY_WITH_TIMEOUT(f.sane->calls().count("hardwareStatus") >= reads + 3, 10000);
        QCOMPARE(f.sane->scannedWith().size(), 1);
    }
};

// No window is shown here, so an application object without GUI is enough to drive timers and
// signals.
QTEST_GUILESS_MAIN(TestDeviceSearch)
#include "test_device_search.moc"
