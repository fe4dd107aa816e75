// Scan runs: the batch on the scanner queue, its pages into documents on the GUI thread, and
// the outcome text.
#include "engine/PageImaging.h"
#include "engine/ScanModel.h"
#include "engine/ScanRun.h"
#include "engine/ScannerError.h"

namespace {

QString pagePhrase(int pages)
{
    return pages == 1 ? QStringLiteral("1 Seite") : QString::number(pages) + " Seiten";
}

} // namespace

void ScanModel::startScan(bool appending)
{
    if (!m_state.isIdle() || !m_selectedDevice)
        return;
    // The flag is shared with the scanner job and may still be set from a cancelled run; the
    // driver would then see the new run as cancelled at once.
    m_cancelFlag->set(false);
    setState(State::scanning(0));
    setStatusMessage(QStringLiteral("Scanne…"));

    const ScanSettings user = m_settings;
    // One box is shared by all page replies of this run and holds the id of the document that
    // takes the next page. It stays empty when not appending or when there is no current document,
    // and receivePage then makes a document for the first page.
    auto target = std::make_shared<TargetBox>();
    if (appending)
        if (const auto current = currentDocument())
            target->id = current->id;
    const ScannerDevice device = *m_selectedDevice;

    // Settings and device are captured by value, so changes made in the window during the run do
    // not reach it.
    submitToScanner(
        [device, user, target, flag = m_cancelFlag, reply = m_replyPath](ScannerHub &hub) {
            // The outer callback may hold references because run lives no longer than this job.
            // The reply inside it can run later on the GUI thread and therefore holds its own
            // copies and a share of the box.
            ScanRun run(user, isBlankPage,
                        [&reply, &target](const ScannedPage &page, bool newDocument, int count) {
                            reply([page, newDocument, count, target](ScanModel &model) {
                                model.receivePage(page, newDocument, count, target);
                            });
                        });
            std::optional<QString> error;
            try {
                hub.open(device);
                ScannerDriver *driver = hub.current();
                if (!driver)
                    throw ScannerError::noDevice();
                driver->scan(
                    run.driverSettings(), [&flag] { return flag->value(); },
                    [&run](const ScannedPage &page) { run.handleScannedPage(page); });
                // Skipped when scan throws, so a sheet still incomplete at a failure is not handed
                // over.
                run.finish();
            } catch (...) {
                error = describe(std::current_exception());
            }
            reply([error, pages = run.pages(), documents = run.documents(),
                   user](ScanModel &model) { model.finishScan(error, pages, documents, user); });
        });
}

void ScanModel::cancelScan()
{
    // This only raises the flag. The model stays in the scanning state until the driver has
    // noticed it and finishScan runs.
    m_cancelFlag->set(true);
    setStatusMessage(QStringLiteral("Breche ab…"));
}

void ScanModel::receivePage(const ScannedPage &page, bool newDocument, int count,
                            const std::shared_ptr<TargetBox> &target)
{
    if (newDocument)
        target->id.reset();
    // A document deleted during the run counts as missing too. Without this check appendPage would
    // find nothing and drop the page.
    if (!target->id || findDocument(*target->id) == m_documents.end())
        target->id = makeDocument().id;
    appendPage(page, *target->id);
    setState(State::scanning(count));
    setStatusMessage("Seite " + QString::number(count) + " gescannt…");
}

ScanDocument ScanModel::makeDocument()
{
    ScanDocument document;
    document.number = m_nextDocumentNumber;
    document.createdAt = QDateTime::currentDateTime();
    document.fileName = uniqueFileName(ScanDocument::defaultFileName(document.createdAt));
    ++m_nextDocumentNumber;
    m_documents.append(document);
    publishDocuments();
    setCurrentDocumentID(document.id);
    // The returned copy has no pages and does not follow later changes to the list; callers use
    // only its id.
    return document;
}

void ScanModel::appendPage(const ScannedPage &page, const QUuid &documentID)
{
    const auto it = findDocument(documentID);
    if (it == m_documents.end())
        return;
    it->pages.append(page);
    publishDocuments();
    setCurrentDocumentID(documentID);
}

void ScanModel::finishScan(const std::optional<QString> &error, int pages, int documents,
                           const ScanSettings &userSettings)
{
    // Set on every path, failure included, or startScan and saveDocument would refuse all further
    // work.
    setState(State::idle());
    if (error) {
        setErrorMessage(*error);
        setStatusMessage(QStringLiteral("Scan fehlgeschlagen"));
        return;
    }
    if (pages > 0) {
        // Three pages in two documents give "3 Seiten in 2 Dokumenten gescannt", a single page
        // gives "1 Seite gescannt". After a cancel the pages already received stay in the
        // workspace and are counted.
        if (m_cancelFlag->value())
            setStatusMessage("Abgebrochen nach " + pagePhrase(pages));
        else if (documents < 2)
            setStatusMessage(pagePhrase(pages) + " gescannt");
        else
            setStatusMessage(pagePhrase(pages) + " in " + QString::number(documents) +
                             " Dokumenten gescannt");
        return;
    }
    // The settings of the run itself decide here, as m_settings may have changed while it ran.
    setStatusMessage(userSettings.source == ScanSettings::Source::flatbed
                         ? QStringLiteral("Keine Seite gescannt")
                         : QStringLiteral("Kein Papier im Einzug"));
}
