/*
 * Writes a document's pages to a PDF on a pool thread and brings the outcome back to the model.
 * saveDocument marks the model as exporting, exportDocument does the slow work without touching
 * the model, and finishExport, run through the reply path, clears the state, reports the result
 * and may drop the document from the workspace. The request travels through all three steps, so
 * the last one can compare what was written with what the workspace holds by then.
 */
#include "engine/PDFExporter.h"
#include "engine/ScanModel.h"

#include <QThreadPool>
#include <algorithm>

namespace {

// The same pages in the same order with the same pixels: nothing was turned, deleted or
// merged in since they were written.
bool samePages(const QList<ScannedPage> &now, const QList<ScannedPage> &written)
{
    // With both end iterators given, lists of different length compare unequal. The pixels are
    // compared last, after the cheap checks on id and dpi.
    return std::equal(now.begin(), now.end(), written.begin(), written.end(),
                      [](const ScannedPage &a, const ScannedPage &b) {
                          return a.id == b.id && a.dpi == b.dpi && a.image == b.image;
                      });
}

} // namespace

void ScanModel::saveDocument(const ScanDocument &document, const QUrl &file, bool keep,
                             std::function<void()> completion)
{
    if (!m_state.isIdle() || document.pages.isEmpty())
        return;
    setState(State::exporting());
    setStatusMessage(m_ocrEnabled ? QStringLiteral("Erkenne Text und schreibe PDF…")
                                  : QStringLiteral("Schreibe PDF…"));
    SaveRequest request{document, file, m_ocrEnabled, keep, std::move(completion), m_exportCancel};
    QThreadPool::globalInstance()->start(
        [reply = replyPath(), request = std::move(request)]() mutable {
            exportDocument(reply, std::move(request));
        });
}

void ScanModel::exportDocument(const ReplyPath &reply, SaveRequest request)
{
    std::optional<QString> error;
    try {
        // False ends the job without a reply, so finishExport and the completion do not run for
        // it.
        if (!PDFExporter::exportPages(request.document.pages, request.file.toLocalFile(),
                                      request.ocr, request.cancel.get()))
            return;
    } catch (const EngineError &e) {
        error = e.description();
    } catch (const std::exception &e) {
        error = QStringLiteral("PDF-Export fehlgeschlagen: ") + QString::fromLocal8Bit(e.what());
    }
    reply([error = std::move(error), request = std::move(request)](ScanModel &model) {
        model.finishExport(error, request);
    });
}

void ScanModel::finishExport(const std::optional<QString> &error, const SaveRequest &request)
{
    // Idle comes before the completion call: a completion that saves the next document would
    // otherwise be turned away by saveDocument.
    setState(State::idle());
    if (error) {
        setErrorMessage(*error);
        setStatusMessage(QStringLiteral("PDF-Export fehlgeschlagen"));
        return;
    }
    setStatusMessage("Dokument " + QString::number(request.document.number) +
                     " gespeichert: " + request.file.fileName());
    if (m_historyRecorder)
        m_historyRecorder(request.file, request.document.pages.size());
    if (m_removeAfterSave && !request.keep) {
        const auto it =
            std::find_if(m_documents.cbegin(), m_documents.cend(),
                         [&](const ScanDocument &d) { return d.id == request.document.id; });
        // The document is looked up afresh by id, since it may have been changed or removed while
        // the PDF was written.
        if (it != m_documents.cend() && samePages(it->pages, request.document.pages))
            removeDocument(request.document.id);
    }
    if (request.completion)
        request.completion();
}
