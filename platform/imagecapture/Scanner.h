#pragma once

#include "platform/imagecapture/DeviceError.h"
#include "platform/imagecapture/DocumentFeeder.h"
#include "platform/imagecapture/FunctionalUnit.h"
#include "platform/imagecapture/ImageCaptureTypes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace imagecapture {

class ScannerDelegate;

// One scanner device: identity, a session, functional units and scanning to files. Lives on
// the service thread; every request is answered later through the delegate on that thread.
// The backings implement the protected hooks.
class Scanner : public QObject {
public:
    Scanner(QString name, QString uuidString, TransportType transport);
    ~Scanner() override;

    QString name() const { return m_name; }
    QString uuidString() const { return m_uuid; }
    TransportType transportType() const { return m_transport; }

    ScannerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ScannerDelegate *delegate) { m_delegate = delegate; }

    bool hasOpenSession() const { return m_sessionOpen; }
    void requestOpenSession();
    void requestCloseSession();

    QList<unsigned> availableFunctionalUnitTypes() const;
    std::shared_ptr<FunctionalUnit> selectedFunctionalUnit() const { return m_selected; }
    void requestSelectFunctionalUnit(unsigned type);

    TransferMode transferMode() const { return m_transferMode; }
    void setTransferMode(TransferMode mode) { m_transferMode = mode; }
    QString downloadsDirectory() const { return m_downloads; }
    void setDownloadsDirectory(const QString &path) { m_downloads = path; }
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }
    // "public.tiff", "public.png" or "public.jpeg".
    QString documentUTI() const { return m_documentUTI; }
    void setDocumentUTI(const QString &uti) { m_documentUTI = uti; }

    void requestScan();
    // Stops the running scan. No file of it is reported or written afterwards; the completion
    // comes with a cancelled error once the device has cleaned up.
    void cancelScan();
    bool isScanning() const { return m_scanId != 0; }

    // The source lost the device: the session ends and the delegate hears of the removal.
    void deviceWasRemoved();

protected:
    // Answer with sessionOpened().
    virtual void openSession() = 0;
    virtual void closeSession() = 0;
    // Deliver pages with writeDocument() and end with scanCompleted().
    virtual void startScan(quint64 scanId) = 0;
    // End the scan at the device, then scanCompleted(scanId, cancelled).
    virtual void stopScan(quint64 scanId) = 0;

    void sessionOpened(const std::optional<DeviceError> &error);
    // The units of the open session; the first one becomes the selected one.
    void setFunctionalUnits(const QList<std::shared_ptr<FunctionalUnit>> &units);
    DocumentFeeder *feeder() const;
    // True while scanId is the running scan and has not been cancelled.
    bool scanIsLive(quint64 scanId) const;
    // Writes one page as the next file of the scan, converted to the selected unit's pixel
    // type, and reports it. Does nothing for a scan that is no longer live.
    std::optional<DeviceError> writeDocument(quint64 scanId, const QImage &image);
    // Several pages in one file (TIFF only).
    std::optional<DeviceError> writeDocument(quint64 scanId, const QList<QImage> &pages);
    void scanCompleted(quint64 scanId, const std::optional<DeviceError> &error);

    static DeviceError cancelledError();

private:
    void later(std::function<void(ScannerDelegate *)> call);
    QImage converted(const QImage &image) const;
    std::optional<DeviceError> nextPath(quint64 scanId, QString &path);
    void finishWrite(quint64 scanId, const QString &path);

    const QString m_name;
    const QString m_uuid;
    const TransportType m_transport;
    ScannerDelegate *m_delegate = nullptr;
    bool m_sessionOpen = false;
    bool m_sessionOpening = false;
    QList<std::shared_ptr<FunctionalUnit>> m_units;
    std::shared_ptr<FunctionalUnit> m_selected;
    TransferMode m_transferMode = TransferMode::fileBased;
    QString m_downloads;
    QString m_documentName = "Scan";
    QString m_documentUTI = "public.tiff";
    quint64 m_scanId = 0;     // the running scan, 0 when none
    quint64 m_lastScanId = 0; // ids are never reused
    bool m_cancelled = false;
    quint64 m_cancelledUpTo = 0; // files of these scans are never reported
    int m_fileCount = 0;
};

} // namespace imagecapture
