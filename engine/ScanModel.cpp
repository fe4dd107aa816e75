/*
 * Sets up and tears down the scanning model and holds its property setters. Every setter but
 * setDocuments goes through assign, which emits only on a real change; settings and three switches
 * are also written to the user defaults, from which the constructor reads them back. Scanner jobs
 * pass through submitToScanner to one queue, where the hub is built on first use. The destructor
 * raises both cancel flags before it queues the hub's destruction and shuts the queue down.
 */
#include "engine/ScanModel.h"

#include "engine/EngineError.h"
#include "platform/UserDefaults.h"

namespace {

const QString settingsKey = QStringLiteral("scan.settings");
const QString ocrKey = QStringLiteral("scan.ocr");
const QString hardwareButtonKey = QStringLiteral("scan.hwbutton");
const QString removeAfterSaveKey = QStringLiteral("scan.removeAfterSave");

// Assigns and announces a change; unchanged values stay quiet.
template <typename T, typename Signal>
void assign(ScanModel *model, T &field, const T &value, Signal changed)
{
    // This also ends signal loops: a listener that sets the same value again triggers nothing.
    if (field == value)
        return;
    // Stored before the signal goes out, so listeners already read the new value.
    field = value;
    emit(model->*changed)();
}

} // namespace

ScannerHub &ScanModel::QueueSide::scanner()
{
    // The hub is built once and then reused; without a factory it gets an empty driver list.
    if (!hub)
        hub = std::make_unique<ScannerHub>(
            makeDrivers ? makeDrivers() : std::vector<std::shared_ptr<ScannerDriver>>{});
    return *hub;
}

ScanModel::ScanModel(DriverFactory drivers, UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults),
      m_queueSide(std::make_shared<QueueSide>(QueueSide{std::move(drivers), nullptr})),
      m_queue(std::make_unique<ScannerQueue>()), m_cancelFlag(std::make_shared<CancelFlag>()),
      m_exportCancel(std::make_shared<CancelFlag>())
{
    // Queue jobs hold copies of this pointer, so the last one may be released on the queue's
    // thread. deleteLater hands the deletion back to the thread the receiver lives on.
    m_replyPath.m_receiver =
        std::shared_ptr<QObject>(new QObject, [](QObject *receiver) { receiver->deleteLater(); });
    m_replyPath.m_model = this;

    if (const auto stored = loadSettings(settingsKey)) {
        // Stored again so that older source names are rewritten with their raw values.
        setSettings(*stored);
    }
    // An absent key must leave the member's initial true alone; reading it without this check
    // would return the fallback false and switch the option off.
    if (m_defaults->contains(ocrKey))
        setOcrEnabled(m_defaults->boolValue(ocrKey, false));
    if (m_defaults->contains(hardwareButtonKey))
        setHardwareButtonEnabled(m_defaults->boolValue(hardwareButtonKey, false));
    if (m_defaults->contains(removeAfterSaveKey))
        setRemoveAfterSave(m_defaults->boolValue(removeAfterSaveKey, false));
    loadTestImages();
}

ScanModel::~ScanModel()
{
    // A running batch sees the flag and returns; the drivers are destroyed on the queue, after
    // every job that still holds them.
    m_cancelFlag->set(true);
    // A running save stops and leaves the target as it was.
    m_exportCancel->set(true);
    // Moving the pointer leaves m_queueSide null, so nothing may be submitted to the scanner after
    // this. The hub goes before the factory that made its drivers, and both are cleared here
    // explicitly, whoever drops the last reference to the side.
    m_queue->submit([side = std::move(m_queueSide)] {
        side->hub.reset();
        side->makeDrivers = nullptr;
    });
    m_queue->shutdown(shutdownBound);
}

void ScanModel::submitToScanner(QueueJob job)
{
    // The job shares ownership of the queue side, not of the model, so it can still run while the
    // model is being destroyed.
    m_queue->submit([side = m_queueSide, job = std::move(job)] { job(side->scanner()); });
}

QString ScanModel::describe(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the way to get the type back from an exception_ptr; EngineError is tried
        // first so that its own description is used.
        std::rethrow_exception(error);
    } catch (const EngineError &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

void ScanModel::saveSettings(const ScanSettings &settings, const QString &key)
{
    m_defaults->setJson(key, settings.toJson());
}

std::optional<ScanSettings> ScanModel::loadSettings(const QString &key) const
{
    const auto stored = m_defaults->jsonValue(key);
    if (!stored)
        return std::nullopt;
    return ScanSettings::fromJson(*stored);
}

void ScanModel::setDevices(const QList<ScannerDevice> &devices)
{
    assign(this, m_devices, devices, &ScanModel::devicesChanged);
}

void ScanModel::setSelectedDevice(const std::optional<ScannerDevice> &device)
{
    // Copied before the assignment, because selectDevice compares old and new to tell a real
    // change from the same device set again.
    const std::optional<ScannerDevice> previous = m_selectedDevice;
    assign(this, m_selectedDevice, device, &ScanModel::selectedDeviceChanged);
    selectDevice(previous);
}

void ScanModel::setSettings(const ScanSettings &settings)
{
    assign(this, m_settings, settings, &ScanModel::settingsChanged);
    // Runs even when assign found no change; the constructor relies on this to rewrite the stored
    // form.
    saveSettings(m_settings, settingsKey);
}

void ScanModel::setCapabilities(const ScannerCapabilities &capabilities)
{
    assign(this, m_capabilities, capabilities, &ScanModel::capabilitiesChanged);
}

void ScanModel::setOcrEnabled(bool on)
{
    assign(this, m_ocrEnabled, on, &ScanModel::ocrEnabledChanged);
    m_defaults->setBool(ocrKey, on);
}

void ScanModel::setHardwareButtonEnabled(bool on)
{
    assign(this, m_hardwareButtonEnabled, on, &ScanModel::hardwareButtonEnabledChanged);
    m_defaults->setBool(hardwareButtonKey, on);
    // The switch is one of the conditions for polling, so the timer is decided anew.
    updatePollTimer();
}

void ScanModel::setRemoveAfterSave(bool on)
{
    assign(this, m_removeAfterSave, on, &ScanModel::removeAfterSaveChanged);
    m_defaults->setBool(removeAfterSaveKey, on);
}

void ScanModel::setPageLoaded(bool loaded)
{
    assign(this, m_pageLoaded, loaded, &ScanModel::pageLoadedChanged);
}

void ScanModel::setShowScannerRequest(bool show)
{
    assign(this, m_showScannerRequest, show, &ScanModel::showScannerRequestChanged);
}

void ScanModel::setShowStackTutorial(bool show)
{
    assign(this, m_showStackTutorial, show, &ScanModel::showStackTutorialChanged);
}

void ScanModel::setDocuments(const QList<ScanDocument> &documents)
{
    // ScanDocument has no equality operator, so assign cannot be used and listeners are told each
    // time, even for an identical list.
    m_documents = documents;
    publishDocuments();
}

void ScanModel::publishDocuments()
{
    emit documentsChanged();
}

void ScanModel::setCurrentDocumentID(const std::optional<QUuid> &id)
{
    assign(this, m_currentDocumentID, id, &ScanModel::currentDocumentIDChanged);
}

void ScanModel::setSelection(const QSet<QUuid> &selection)
{
    assign(this, m_selection, selection, &ScanModel::selectionChanged);
}

void ScanModel::setState(const State &state)
{
    assign(this, m_state, state, &ScanModel::stateChanged);
}

void ScanModel::setStatusMessage(const QString &message)
{
    assign(this, m_statusMessage, message, &ScanModel::statusMessageChanged);
}

void ScanModel::setErrorMessage(const std::optional<QString> &message)
{
    assign(this, m_errorMessage, message, &ScanModel::errorMessageChanged);
}

void ScanModel::setPreviewIndex(const std::optional<int> &index)
{
    assign(this, m_previewIndex, index, &ScanModel::previewIndexChanged);
}
