/*
 * Drives a scanner session and its scan jobs over eSCL as a chain of callbacks. openSession reads
 * the capabilities, builds the functional units, reads the status once and then starts the polling
 * timer. startScan posts a job, fetchNext takes one document at a time and passes it to
 * writeDocument, and endJob deletes the job before reporting completion. Session, status and scan
 * requests each have their own guarded pointer, so one can be aborted without touching the others.
 * m_job is non-empty only while a job exists that still needs deleting.
 */
#include "platform/imagecapture/EsclScanner.h"

#include "platform/imagecapture/EsclStatus.h"

#include <QImage>
#include <QRect>
#include <QXmlStreamWriter>

namespace imagecapture {

namespace {

const char *pwgNs = "http://www.pwg.org/schemas/2010/12/sm";
const char *scanNs = "http://schemas.hp.com/imaging/escl/2011/05/03";

QString mimeForUti(const QString &uti)
{
    if (uti == "public.png")
        return "image/png";
    if (uti == "public.jpeg")
        return "image/jpeg";
    // Any other type is fetched as TIFF.
    return "image/tiff";
}

bool readable(const QString &mime)
{
    return mime == "image/jpeg" || mime == "image/png" || mime == "image/tiff";
}

} // namespace

EsclScanner::EsclScanner(const QString &name, const QString &uuid, TransportType transport,
                         const QUrl &base, const EsclTiming &timing)
    : Scanner(name, uuid, transport), m_client(base, timing)
{
    // Only the interval is set here; polling starts once a session has opened and stops in
    // closeSession.
    m_statusTimer.setInterval(timing.statusPollMs);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { readStatus(); });
}

EsclScanner::~EsclScanner()
{
    abortRequests();
}

DeviceError EsclScanner::httpError(int status, const QString &what)
{
    return DeviceError(DeviceError::Code::failed,
                       QString("Der Scanner meldet den Fehler %1 (%2).").arg(status).arg(what));
}

// Deleting a handle drops its callback uncalled, which matters because the callbacks capture this.
// Finished requests have already set their QPointer to null, and deleting null does nothing.
void EsclScanner::abortRequests()
{
    delete m_statusRequest;
    delete m_sessionRequest;
    delete m_scanRequest;
}

void EsclScanner::openSession()
{
    const QString what = "Fähigkeiten lesen";
    m_sessionRequest = m_client.send(
        "GET", m_client.url("ScannerCapabilities"), {}, what, true,
        [this, what](const EsclClient::Reply &r) {
            // The error is tested before the status, since a scanner that stayed busy too long
            // delivers an error together with status 503.
            if (r.error) {
                sessionOpened(r.error);
                return;
            }
            if (r.status != 200) {
                sessionOpened(httpError(r.status, what));
                return;
            }
            m_caps = EsclCapabilities::parse(r.body);
            if (!m_caps) {
                sessionOpened(DeviceError(DeviceError::Code::failed,
                                          "Der Scanner beschreibt seine Fähigkeiten unlesbar."));
                return;
            }
            QList<std::shared_ptr<FunctionalUnit>> units;
            if (m_caps->platen) {
                auto flatbed = std::make_shared<FunctionalUnit>(unit::flatbed);
                flatbed->setSupportedResolutions(m_caps->platen->resolutions);
                // The capabilities count in 1/300 inch: a maxWidth of 2550 becomes 8.5 inches.
                flatbed->setPhysicalSizeInches(
                    QSizeF(m_caps->platen->maxWidth / 300.0, m_caps->platen->maxHeight / 300.0));
                units.append(flatbed);
            }
            if (m_caps->adfSimplex) {
                auto feeder = std::make_shared<DocumentFeeder>();
                feeder->setSupportedResolutions(m_caps->adfSimplex->resolutions);
                feeder->setPhysicalSizeInches(QSizeF(m_caps->adfSimplex->maxWidth / 300.0,
                                                     m_caps->adfSimplex->maxHeight / 300.0));
                // The parser fills adfSimplex from adfDuplex when needed, so this one feeder unit
                // stands for both modes.
                feeder->setSupportsDuplexScanning(m_caps->adfDuplex.has_value());
                units.append(feeder);
            }
            setFunctionalUnits(units);
            // The feeder's state before the session counts as open; a failed read is no
            // reason to refuse the session.
            m_sessionRequest = m_client.send(
                "GET", m_client.url("ScannerStatus"), {}, "Status lesen", false,
                [this](const EsclClient::Reply &s) {
                    if (s.status == 200) {
                        if (const auto status = EsclStatus::parse(s.body); status && feeder())
                            feeder()->setDocumentLoaded(status->adfLoaded());
                    }
                    // Started only after the first status read has finished, so the two do not
                    // overlap.
                    m_statusTimer.start();
                    sessionOpened(std::nullopt);
                });
        });
}

void EsclScanner::readStatus()
{
    // Skips this tick while the previous read is still running, so slow answers do not pile up.
    // The status is used only for the feeder, so a scanner without one is not polled.
    if (m_statusRequest || !feeder())
        return;
    m_statusRequest = m_client.send("GET", m_client.url("ScannerStatus"), {}, "Status lesen", false,
                                    [this](const EsclClient::Reply &r) {
                                        // A failed or unreadable answer keeps the last known paper
                                        // state; the next tick tries again.
                                        if (r.status != 200 || !feeder())
                                            return;
                                        if (const auto status = EsclStatus::parse(r.body))
                                            feeder()->setDocumentLoaded(status->adfLoaded());
                                    });
}

void EsclScanner::closeSession()
{
    m_statusTimer.stop();
    if (m_deletingJob)
        m_scanRequest.clear(); // the job's deletion goes on without us
    // Stops a running page fetch before its job is deleted below, so no callback of the closed
    // session follows from it.
    abortRequests();
    // Not reached while endJob is already deleting, because endJob empties m_job first; the job is
    // thus not deleted twice.
    if (m_job.isValid()) {
        // Leave no job behind on the device; nobody waits for the answer.
        m_client.send("DELETE", m_job, {}, "Scanauftrag löschen", false,
                      [](const EsclClient::Reply &) {});
        m_job.clear();
    }
}

// Returns a pointer into m_caps, valid until the capabilities are read again, or null when the
// source is unknown. Duplex falls back to the single-sided caps if the device lists none of its
// own.
const EsclInputCaps *EsclScanner::capsFor(bool feeder, bool duplex) const
{
    if (!m_caps)
        return nullptr;
    if (!feeder)
        return m_caps->platen ? &*m_caps->platen : nullptr;
    if (duplex && m_caps->adfDuplex)
        return &*m_caps->adfDuplex;
    return m_caps->adfSimplex ? &*m_caps->adfSimplex : nullptr;
}

QByteArray EsclScanner::scanSettingsXml(const QString &inputSource, const QString &colorMode,
                                        int resolution, const QString &format, const QRect &region,
                                        std::optional<bool> duplex)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Declared before the root element is opened, so that the writer places both namespaces on the
    // root.
    xml.writeNamespace(pwgNs, "pwg");
    xml.writeNamespace(scanNs, "scan");
    xml.writeStartElement(scanNs, "ScanSettings");
    xml.writeTextElement(pwgNs, "Version", "2.0");
    xml.writeTextElement(scanNs, "Intent", "Document");
    // An empty region leaves the element out, and the choice of area to the device.
    if (!region.isEmpty()) {
        xml.writeStartElement(pwgNs, "ScanRegions");
        xml.writeStartElement(pwgNs, "ScanRegion");
        xml.writeTextElement(pwgNs, "ContentRegionUnits", "escl:ThreeHundredthsOfInches");
        xml.writeTextElement(pwgNs, "XOffset", QString::number(region.x()));
        xml.writeTextElement(pwgNs, "YOffset", QString::number(region.y()));
        xml.writeTextElement(pwgNs, "Width", QString::number(region.width()));
        xml.writeTextElement(pwgNs, "Height", QString::number(region.height()));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeTextElement(pwgNs, "InputSource", inputSource);
    xml.writeTextElement(scanNs, "ColorMode", colorMode);
    xml.writeTextElement(scanNs, "XResolution", QString::number(resolution));
    xml.writeTextElement(scanNs, "YResolution", QString::number(resolution));
    xml.writeTextElement(pwgNs, "DocumentFormat", format);
    xml.writeTextElement(scanNs, "DocumentFormatExt", format);
    // Left out entirely for nullopt, which startScan passes for the flatbed; a feeder job states
    // true or false.
    if (duplex)
        xml.writeTextElement(scanNs, "Duplex", *duplex ? "true" : "false");
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Picks format, colour mode and region from what the caller wants and the device offers, then
// posts the job. The outcome goes to scanCompleted, either directly when the job cannot be created
// or through fetchNext and endJob.
void EsclScanner::startScan(quint64 scanId)
{
    const auto unit = selectedFunctionalUnit();
    auto *feederUnit = dynamic_cast<DocumentFeeder *>(unit.get());
    // The caller's wish alone is not enough: duplex set on a feeder that cannot do it scans
    // single-sided.
    const bool duplex =
        feederUnit && feederUnit->duplexScanningEnabled() && feederUnit->supportsDuplexScanning();
    const EsclInputCaps *caps = capsFor(feederUnit != nullptr, duplex);

    // Ask for the file type the caller wants when the device has it, else for one we can
    // read and convert.
    QString format = mimeForUti(documentUTI());
    // An empty list means the device did not say, so the wanted type is requested as it is.
    const QStringList offered = caps ? caps->documentFormats : QStringList();
    if (!offered.isEmpty() && !offered.contains(format)) {
        // Cleared so that an empty format after the loop means none of the three readable types is
        // offered. If the caller wants TIFF and the device lists PDF and JPEG, JPEG is chosen.
        format.clear();
        for (const char *m : {"image/jpeg", "image/png", "image/tiff"}) {
            if (offered.contains(m)) {
                format = m;
                break;
            }
        }
    }
    if (format.isEmpty() || !readable(format)) {
        scanCompleted(scanId, DeviceError(DeviceError::Code::notAvailable,
                                          "Der Scanner liefert kein lesbares Bildformat."));
        return;
    }
    // Black and white falls back to gray only if the device lists its modes and 1-bit is not among
    // them; with an empty list 1-bit is requested anyway.
    QString colorMode = "RGB24";
    if (unit->pixelDataType() == PixelDataType::gray)
        colorMode = "Grayscale8";
    else if (unit->pixelDataType() == PixelDataType::blackAndWhite)
        colorMode =
            caps && !caps->colorModes.isEmpty() && !caps->colorModes.contains("BlackAndWhite1")
                ? "Grayscale8" // made 1-bit when written
                : "BlackAndWhite1";
    QRect region;
    if (caps && caps->maxWidth > 0 && caps->maxHeight > 0) {
        region = QRect(0, 0, caps->maxWidth, caps->maxHeight);
        // A feeder job takes the full size; only the flatbed follows the selected area.
        if (!feederUnit) {
            const QRectF area = unit->scanAreaInches();
            // Inches to 1/300 inch, cut to the glass. An area at 1, 1 of 8 by 10 inches becomes
            // 300, 300, 2400, 3000; on a bed of 2550 by 3300 the width shrinks to 2250, as 300 +
            // 2400 passes the edge.
            region = QRect(qRound(area.x() * 300), qRound(area.y() * 300),
                           qRound(area.width() * 300), qRound(area.height() * 300))
                         .intersected(region);
        }
    }
    const QByteArray body =
        scanSettingsXml(feederUnit ? "Feeder" : "Platen", colorMode, unit->resolution(), format,
                        region, feederUnit ? std::optional<bool>(duplex) : std::nullopt);
    // The state of the previous job is reset before the request goes out, so that a stop arriving
    // before the answer finds no old job to delete.
    m_platenJob = !feederUnit;
    m_deletingJob = false;
    m_documents = 0;
    m_job.clear();
    const QString what = "Scanauftrag anlegen";
    m_scanRequest = m_client.send(
        "POST", m_client.url("ScanJobs"), body, what, true,
        [this, scanId, what, isFeeder = feederUnit != nullptr](const EsclClient::Reply &r) {
            if (r.error) {
                scanCompleted(scanId, r.error);
                return;
            }
            if (r.status == 409 && isFeeder) {
                // Refused for an empty feeder: a scan without pages, no failure.
                m_scanRequest =
                    m_client.send("GET", m_client.url("ScannerStatus"), {}, "Status lesen", false,
                                  [this, scanId, what](const EsclClient::Reply &s) {
                                      const auto status = s.status == 200
                                                              ? EsclStatus::parse(s.body)
                                                              : std::nullopt;
                                      // Only a status that confirms the empty feeder turns the 409
                                      // into a normal end; if the status cannot be read, the 409
                                      // is reported as an error.
                                      if (status && status->adfEmpty()) {
                                          if (feeder())
                                              feeder()->setDocumentLoaded(false);
                                          scanCompleted(scanId, std::nullopt);
                                      } else {
                                          scanCompleted(scanId, httpError(409, what));
                                      }
                                  });
                return;
            }
            if (r.status != 201 && r.status != 200) {
                scanCompleted(scanId, httpError(r.status, what));
                return;
            }
            // The Location header is the only name the job has; without it neither pages nor the
            // deletion could be addressed.
            if (!r.location.isValid() || r.location.isEmpty()) {
                scanCompleted(scanId, DeviceError(DeviceError::Code::failed,
                                                  "Der Scanner nennt seinen Scanauftrag nicht."));
                return;
            }
            m_job = r.location;
            fetchNext(scanId);
        });
}

// Fetches one document and, on success, calls itself for the next. Each round waits for a network
// answer in the event loop, so a long stack of paper does not deepen the call stack.
void EsclScanner::fetchNext(quint64 scanId)
{
    // The glass holds one page, so the job ends after the first document without asking for
    // another.
    if (m_platenJob && m_documents > 0) {
        endJob(scanId, std::nullopt);
        return;
    }
    QString text = m_job.toString();
    if (!text.endsWith('/'))
        text += '/';
    const QString what = "Seite holen";
    m_scanRequest = m_client.send(
        "GET", QUrl(text + "NextDocument"), {}, what, true,
        [this, scanId, what](const EsclClient::Reply &r) {
            if (r.error) {
                endJob(scanId, r.error);
                return;
            }
            // The regular end of a job: no further document. This also applies before the first
            // page, giving a scan without pages and without error.
            if (r.status == 404) {
                endJob(scanId, std::nullopt);
                return;
            }
            if (r.status != 200) {
                endJob(scanId, httpError(r.status, what));
                return;
            }
            // Decoded from the data itself rather than from the requested format, so a device that
            // answers in another readable type still works.
            const QImage image = QImage::fromData(r.body);
            if (image.isNull()) {
                endJob(scanId, DeviceError(DeviceError::Code::failed,
                                           "Der Scanner liefert eine unlesbare Seite."));
                return;
            }
            ++m_documents;
            // A page that cannot be written ends the whole job, and its error becomes the result
            // of the scan.
            if (auto error = writeDocument(scanId, image)) {
                endJob(scanId, error);
                return;
            }
            fetchNext(scanId);
        });
}

// Passes on the given result once the deletion has been answered; how the deletion itself went
// does not change that result.
void EsclScanner::endJob(quint64 scanId, const std::optional<DeviceError> &error)
{
    // Nothing to delete, for instance when the scan is stopped before the job was created, so
    // completion is reported at once.
    if (!m_job.isValid()) {
        scanCompleted(scanId, error);
        return;
    }
    const QUrl job = m_job;
    // Emptied before the request is sent, so that a stop or a closing session during the deletion
    // does not delete the job again.
    m_job.clear();
    // Tells closeSession to let this request finish instead of aborting it.
    m_deletingJob = true;
    m_scanRequest = m_client.send(
        "DELETE", job, {}, "Scanauftrag löschen", false,
        [this, scanId, error](const EsclClient::Reply &) { scanCompleted(scanId, error); });
}

void EsclScanner::stopScan(quint64 scanId)
{
    // The running request goes first, so that no page arrives and no further fetch begins after
    // the cancellation.
    delete m_scanRequest;
    endJob(scanId, cancelledError());
}

} // namespace imagecapture
