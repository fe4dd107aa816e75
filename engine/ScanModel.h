#pragma once

#include "engine/CancelFlag.h"
#include "engine/HardwareStatus.h"
#include "engine/ScanDocument.h"
#include "engine/ScanSettings.h"
#include "engine/ScannedPage.h"
#include "engine/ScannerCapabilities.h"
#include "engine/ScannerDevice.h"
#include "engine/ScannerHub.h"
#include "engine/ScannerQueue.h"
#include "engine/TargetBox.h"
#include "engine/UpdateQuestion.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTimer;
class UpdateManager;
class UserDefaults;

// The one model of scanning and documents. Lives on the GUI thread, where every property
// changes; every driver call runs on the serial scanner queue.
class ScanModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ScannerDevice> devices READ devices WRITE setDevices NOTIFY devicesChanged)
    Q_PROPERTY(std::optional<ScannerDevice> selectedDevice READ selectedDevice WRITE
                   setSelectedDevice NOTIFY selectedDeviceChanged)
    Q_PROPERTY(ScanSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(ScannerCapabilities capabilities READ capabilities WRITE setCapabilities NOTIFY
                   capabilitiesChanged)
    Q_PROPERTY(bool ocrEnabled READ ocrEnabled WRITE setOcrEnabled NOTIFY ocrEnabledChanged)
    Q_PROPERTY(bool hardwareButtonEnabled READ hardwareButtonEnabled WRITE setHardwareButtonEnabled
                   NOTIFY hardwareButtonEnabledChanged)
    Q_PROPERTY(bool removeAfterSave READ removeAfterSave WRITE setRemoveAfterSave NOTIFY
                   removeAfterSaveChanged)
    Q_PROPERTY(bool pageLoaded READ pageLoaded WRITE setPageLoaded NOTIFY pageLoadedChanged)
    Q_PROPERTY(bool showScannerRequest READ showScannerRequest WRITE setShowScannerRequest NOTIFY
                   showScannerRequestChanged)
    Q_PROPERTY(bool showStackTutorial READ showStackTutorial WRITE setShowStackTutorial NOTIFY
                   showStackTutorialChanged)
    Q_PROPERTY(
        QList<ScanDocument> documents READ documents WRITE setDocuments NOTIFY documentsChanged)
    Q_PROPERTY(std::optional<QUuid> currentDocumentID READ currentDocumentID WRITE
                   setCurrentDocumentID NOTIFY currentDocumentIDChanged)
    Q_PROPERTY(QSet<QUuid> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(ScanModel::State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(
        QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage NOTIFY
                   errorMessageChanged)
    Q_PROPERTY(std::optional<int> previewIndex READ previewIndex WRITE setPreviewIndex NOTIFY
                   previewIndexChanged)

public:
    // What the model is busy with. Scans, device searches and saves start only from idle.
    struct State {
        enum class Kind { idle, scanning, searching, exporting };
        Kind kind = Kind::idle;
        int pages = 0; // pages received so far, while scanning

        static State idle() { return {}; }
        static State scanning(int pages) { return {Kind::scanning, pages}; }
        static State searching() { return {Kind::searching, 0}; }
        static State exporting() { return {Kind::exporting, 0}; }
        bool isIdle() const { return kind == Kind::idle; }
        bool operator==(const State &) const = default;
    };

    // Builds the drivers; run on the scanner queue the first time a job needs the hub, so the
    // drivers are made, used and destroyed there. Must not throw: drivers report failures from
    // their operations.
    using DriverFactory = std::function<std::vector<std::shared_ptr<ScannerDriver>>()>;

    // Settings are read from and written to defaults, which must outlive the model.
    ScanModel(DriverFactory drivers, UserDefaults *defaults, QObject *parent = nullptr);
    ~ScanModel() override;

    static constexpr std::chrono::milliseconds shutdownBound{3000};

    // Published properties.
    QList<ScannerDevice> devices() const { return m_devices; }
    void setDevices(const QList<ScannerDevice> &devices);
    std::optional<ScannerDevice> selectedDevice() const { return m_selectedDevice; }
    void setSelectedDevice(const std::optional<ScannerDevice> &device);
    ScanSettings settings() const { return m_settings; }
    void setSettings(const ScanSettings &settings);
    ScannerCapabilities capabilities() const { return m_capabilities; }
    void setCapabilities(const ScannerCapabilities &capabilities);
    bool ocrEnabled() const { return m_ocrEnabled; }
    void setOcrEnabled(bool on);
    bool hardwareButtonEnabled() const { return m_hardwareButtonEnabled; }
    void setHardwareButtonEnabled(bool on);
    bool removeAfterSave() const { return m_removeAfterSave; }
    void setRemoveAfterSave(bool on);
    bool pageLoaded() const { return m_pageLoaded; }
    void setPageLoaded(bool loaded);
    bool showScannerRequest() const { return m_showScannerRequest; }
    void setShowScannerRequest(bool show);
    bool showStackTutorial() const { return m_showStackTutorial; }
    void setShowStackTutorial(bool show);
    QList<ScanDocument> documents() const { return m_documents; }
    void setDocuments(const QList<ScanDocument> &documents);
    std::optional<QUuid> currentDocumentID() const { return m_currentDocumentID; }
    void setCurrentDocumentID(const std::optional<QUuid> &id);
    QSet<QUuid> selection() const { return m_selection; }
    void setSelection(const QSet<QUuid> &selection);
    State state() const { return m_state; }
    void setState(const State &state);
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &message);
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &message);
    std::optional<int> previewIndex() const { return m_previewIndex; }
    void setPreviewIndex(const std::optional<int> &index);

    // Settings stored as JSON under a user-defaults key.
    void saveSettings(const ScanSettings &settings, const QString &key);
    std::optional<ScanSettings> loadSettings(const QString &key) const;

    // Documents and their editing. Ids that match nothing and indices outside a document make
    // every operation do nothing.
    std::optional<ScanDocument> currentDocument() const;
    QList<ScannedPage> allPages() const;
    std::optional<std::pair<int, int>> locatePage(const QUuid &pageID) const;
    void removeAllDocuments();
    void moveSelectedPage(int delta);
    void splitDocument(const QUuid &pageID);
    void splitIntoSinglePages(const QUuid &documentID);
    void mergeWithPrevious(const QUuid &documentID);
    void removeDocument(const QUuid &documentID);
    void setFileName(const QString &name, const QUuid &documentID);
    void rotatePages(const QSet<QUuid> &pageIDs);
    void deletePages(const QSet<QUuid> &pageIDs);
    void insertDocument(const QList<ScannedPage> &pages, int index, const QDateTime &createdAt);
    QString uniqueFileName(const QString &base) const;
    int nextDocumentNumber() const { return m_nextDocumentNumber; }

    // Saving. The recorder notes each saved file with the number of pages written.
    using HistoryRecorder = std::function<void(const QUrl &file, qint64 pages)>;
    void setHistoryRecorder(HistoryRecorder recorder) { m_historyRecorder = std::move(recorder); }
    // Writes the document as PDF at file (chosen and confirmed by the caller) on the global
    // pool; afterwards records it, takes it out of the workspace unless keep or removal is off,
    // and runs completion. Only from idle and for a document with pages; a failure shows its
    // error and records, removes and completes nothing.
    void saveDocument(const ScanDocument &document, const QUrl &file, bool keep,
                      std::function<void()> completion);

    // Scan runs: a whole batch from the selected device, into a new or the current document.
    void startScan(bool appending);
    void cancelScan();

    // Device search; a silent one shows nothing until it finds a change.
    void refreshDevices(bool silent);
    // Starts or stops the hardware poll of the selected device.
    void updatePollTimer();
    bool isPolling() const { return m_pollTimer != nullptr; }

    // Brings the application's window to the front; set by the application.
    void setBringToFront(std::function<void()> hook) { m_bringToFront = std::move(hook); }

    // Before an update restarts the program: true when it may go on. With documents open it
    // asks first ("Ungespeicherte Dokumente").
    bool confirmRestartForUpdate(const UpdateQuestion::Ask &ask) const;
    // Installs confirmRestartForUpdate as the manager's shouldInstall hook, asking through ask.
    // The hook holds the model weakly and lets the update go on once the model is gone.
    void registerUpdateHook(UpdateManager &manager, UpdateQuestion::Ask ask);

signals:
    void devicesChanged();
    void selectedDeviceChanged();
    void settingsChanged();
    void capabilitiesChanged();
    void ocrEnabledChanged();
    void hardwareButtonEnabledChanged();
    void removeAfterSaveChanged();
    void pageLoadedChanged();
    void showScannerRequestChanged();
    void showStackTutorialChanged();
    void documentsChanged();
    void currentDocumentIDChanged();
    void selectionChanged();
    void stateChanged();
    void statusMessageChanged();
    void errorMessageChanged();
    void previewIndexChanged();

protected:
    // What a queue job works with. Touched only on the scanner queue.
    struct QueueSide {
        DriverFactory makeDrivers;
        std::unique_ptr<ScannerHub> hub;
        // The hub, built from the factory on first use.
        ScannerHub &scanner();
    };

    // Posts work back to the model on its own thread, in the order posted. Safe to copy into
    // queue jobs: what arrives after the model is gone is dropped.
    class ReplyPath {
    public:
        template <typename F> void operator()(F &&work) const
        {
            QMetaObject::invokeMethod(
                m_receiver.get(),
                [model = m_model, work = std::forward<F>(work)]() mutable {
                    if (model)
                        work(*model);
                },
                Qt::QueuedConnection);
        }

    private:
        friend class ScanModel;
        std::shared_ptr<QObject> m_receiver;
        QPointer<ScanModel> m_model;
    };

    // Steps of the device search, connection and hardware poll that run on the GUI thread.
    void finishDeviceSearch(bool silent, const QList<ScannerDevice> &devices,
                            const std::optional<QString> &error);
    void selectDevice(const std::optional<ScannerDevice> &previous);
    void connectDevice();
    void applyCapabilities(const ScannerCapabilities &capabilities, const ScannerDevice &device);
    void pollTick();
    void handleHardwareStatus(const std::optional<HardwareStatus> &status);

    // Steps of a scan run on the GUI thread.
    void receivePage(const ScannedPage &page, bool newDocument, int count,
                     const std::shared_ptr<TargetBox> &target);
    ScanDocument makeDocument();
    void appendPage(const ScannedPage &page, const QUuid &documentID);
    void finishScan(const std::optional<QString> &error, int pages, int documents,
                    const ScanSettings &userSettings);

    // The images of the folder named by LEAFTARN_TEST_IMAGES as scanned pages.
    void loadTestImages();

    // The German description of a failure caught on the queue.
    static QString describe(const std::exception_ptr &error);

    using QueueJob = std::function<void(ScannerHub &hub)>;
    // Runs job on the scanner queue with the hub, after every job submitted before.
    void submitToScanner(QueueJob job);
    ReplyPath replyPath() const { return m_replyPath; }
    const std::shared_ptr<CancelFlag> &cancelFlag() const { return m_cancelFlag; }

private:
    // What travels from a save request to its outcome.
    struct SaveRequest {
        ScanDocument document;
        QUrl file;
        bool ocr = true;
        bool keep = false;
        std::function<void()> completion;
        // Set when the model goes away, so the export stops without writing.
        std::shared_ptr<const CancelFlag> cancel;
    };
    static void exportDocument(const ReplyPath &reply, SaveRequest request);
    void finishExport(const std::optional<QString> &error, const SaveRequest &request);

    QList<ScanDocument>::iterator findDocument(const QUuid &documentID);
    void publishDocuments();

    UserDefaults *const m_defaults;

    QList<ScannerDevice> m_devices;
    std::optional<ScannerDevice> m_selectedDevice;
    ScanSettings m_settings;
    ScannerCapabilities m_capabilities;
    bool m_ocrEnabled = true;
    bool m_hardwareButtonEnabled = true;
    bool m_removeAfterSave = true;
    bool m_pageLoaded = false;
    bool m_showScannerRequest = false;
    bool m_showStackTutorial = false;
    QList<ScanDocument> m_documents;
    std::optional<QUuid> m_currentDocumentID;
    QSet<QUuid> m_selection;
    State m_state;
    QString m_statusMessage = QStringLiteral("Bereit");
    std::optional<QString> m_errorMessage;
    std::optional<int> m_previewIndex;

    std::shared_ptr<QueueSide> m_queueSide;
    std::unique_ptr<ScannerQueue> m_queue;
    std::shared_ptr<CancelFlag> m_cancelFlag;
    std::shared_ptr<CancelFlag> m_exportCancel;
    ReplyPath m_replyPath;
    QTimer *m_pollTimer = nullptr;
    bool m_pollInFlight = false;
    bool m_buttonWasDown = false;
    int m_nextDocumentNumber = 1;
    HistoryRecorder m_historyRecorder;
    std::function<void()> m_bringToFront;
};
