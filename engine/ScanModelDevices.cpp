// Device search, the selected device with its capabilities, and the hardware poll.
#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"

#include <QTimer>

namespace {

// Holds the id of the last selected device, which finishDeviceSearch prefers when it has to choose
// one.
const QString deviceKey = QStringLiteral("scan.device");
constexpr std::chrono::milliseconds pollInterval{300};

} // namespace

void ScanModel::refreshDevices(bool silent)
{
    // A silent search leaves the state idle, so a scan can start while it is still queued or
    // running.
    if (!m_state.isIdle())
        return;
    if (!silent) {
        setState(State::searching());
        setStatusMessage(QStringLiteral("Suche Scanner…"));
    }
    submitToScanner([silent, reply = m_replyPath](ScannerHub &hub) {
        QList<ScannerDevice> devices;
        std::optional<QString> error;
        try {
            devices = hub.listDevices();
        } catch (...) {
            error = describe(std::current_exception());
        }
        // Failure and success take the same way back, so a search that throws still ends the
        // searching state.
        reply([silent, devices, error](ScanModel &model) {
            model.finishDeviceSearch(silent, devices, error);
        });
    });
}

void ScanModel::finishDeviceSearch(bool silent, const QList<ScannerDevice> &devices,
                                   const std::optional<QString> &error)
{
    // A silent search never set the searching state; resetting here would wipe the state of a scan
    // begun in the meantime.
    if (!silent)
        setState(State::idle());
    if (error) {
        // Only the list is emptied; the selected device and its stored id stay as they are.
        setDevices({});
        setErrorMessage(*error);
        setStatusMessage(QStringLiteral("Fehler bei der Gerätesuche"));
        return;
    }
    // An unchanged list leaves the status text and selection untouched.
    if (silent && devices == m_devices)
        return;
    setDevices(devices);

    const auto listed = [&](const QString &id) {
        return std::find_if(devices.cbegin(), devices.cend(),
                            [&](const ScannerDevice &d) { return d.id() == id; });
    };
    // A selection whose id is still listed is kept without reconnecting. Otherwise the remembered
    // device wins, then the first one: with A and B listed and B remembered, B is chosen; with C
    // remembered, A is.
    if (!m_selectedDevice || listed(m_selectedDevice->id()) == devices.cend()) {
        std::optional<ScannerDevice> choice;
        const auto remembered = m_defaults->optionalString(deviceKey);
        if (const auto it = remembered ? listed(*remembered) : devices.cend(); it != devices.cend())
            choice = *it;
        else if (!devices.isEmpty())
            choice = devices.first();
        setSelectedDevice(choice);
    }

    setStatusMessage(devices.isEmpty()
                         ? QStringLiteral("Kein Scanner gefunden – ist er eingeschaltet und "
                                          "angeschlossen?")
                         : QString::number(devices.size()) + " Scanner gefunden");
}

void ScanModel::selectDevice(const std::optional<ScannerDevice> &previous)
{
    // The same device again needs no storing and no new connection, only a fresh decision about
    // the poll.
    if (m_selectedDevice == previous) {
        updatePollTimer();
        return;
    }
    // Clearing the selection also forgets the stored id, so the next search falls back to the
    // first device listed.
    if (m_selectedDevice)
        m_defaults->setString(deviceKey, m_selectedDevice->id());
    else
        m_defaults->remove(deviceKey);
    connectDevice();
    updatePollTimer();
}

void ScanModel::connectDevice()
{
    if (!m_selectedDevice) {
        setCapabilities(ScannerCapabilities());
        return;
    }
    // The device is copied into the job, since m_selectedDevice belongs to the GUI thread and may
    // change before the job runs.
    submitToScanner([device = *m_selectedDevice, reply = m_replyPath](ScannerHub &hub) {
        ScannerCapabilities capabilities;
        try {
            hub.open(device);
            if (ScannerDriver *driver = hub.current())
                capabilities = driver->caps();
        } catch (...) {
            // An open that fails leaves the defaults; the poll and the next scan try again.
            capabilities = ScannerCapabilities();
        }
        reply([capabilities, device](ScanModel &model) {
            model.applyCapabilities(capabilities, device);
        });
    });
}

void ScanModel::applyCapabilities(const ScannerCapabilities &capabilities,
                                  const ScannerDevice &device)
{
    // The selection may have moved on while the device was being opened. After picking A and then
    // B, the late answer for A is dropped here.
    if (m_selectedDevice != device)
        return;
    setCapabilities(capabilities);
    // Limits the settings to what this device offers; setSettings also stores the limited values.
    const ScanSettings clamped = m_settings.clamped(capabilities);
    if (clamped != m_settings)
        setSettings(clamped);
    updatePollTimer();
}

void ScanModel::updatePollTimer()
{
    // The old timer is always dropped, and a null pointer is what isPolling reads as not polling.
    delete m_pollTimer;
    m_pollTimer = nullptr;
    // A paper sensor is reason enough to poll; a scan button counts only while its switch is on.
    const bool poll =
        m_selectedDevice && (m_capabilities.hasPaperSensor ||
                             (m_hardwareButtonEnabled && m_capabilities.hasScanButton));
    if (!poll) {
        // Without a poll nothing here would refresh this value, so a stale true must not remain.
        setPageLoaded(false);
        return;
    }
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(pollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, &ScanModel::pollTick);
    m_pollTimer->start();
}

void ScanModel::pollTick()
{
    // One request at a time: if a status took a second to arrive, ticks 300 ms apart would
    // otherwise pile up about three more jobs ahead of the next scan.
    if (!m_state.isIdle() || m_pollInFlight || !m_selectedDevice)
        return;
    m_pollInFlight = true;
    submitToScanner([device = *m_selectedDevice, reply = m_replyPath](ScannerHub &hub) {
        std::optional<HardwareStatus> status;
        try {
            hub.open(device);
            if (ScannerDriver *driver = hub.current())
                status = driver->hardwareStatus();
        } catch (...) {
            // Silent: the next tick tries again.
            status.reset();
        }
        // Sent even when no status was read, because only handleHardwareStatus clears
        // m_pollInFlight; without the reply every later tick would return early.
        reply([status](ScanModel &model) { model.handleHardwareStatus(status); });
    });
}

void ScanModel::handleHardwareStatus(const std::optional<HardwareStatus> &status)
{
    // Must come before the return for a missing status, or one failed read would end the polling.
    m_pollInFlight = false;
    if (!status)
        return;
    setPageLoaded(status->pageLoaded);
    if (!status->scanButton) {
        m_buttonWasDown = false;
        return;
    }
    // Only the change from up to down starts a scan: readings down, down, up, down start one at
    // the first and one at the fourth. The press is noted even if the switch is off or the model
    // busy, so a button still held later does not start a scan.
    const bool wasDown = m_buttonWasDown;
    m_buttonWasDown = true;
    if (!wasDown && m_hardwareButtonEnabled && m_state.isIdle()) {
        setStatusMessage(QStringLiteral("Scan-Taste gedrückt"));
        startScan(false);
    }
}
