// ScanModel: the question before an update restarts the program.

#include "engine/ScanModel.h"
#include "kit/UpdateManager.h"

bool ScanModel::confirmRestartForUpdate(const UpdateQuestion::Ask &ask) const
{
    // Each document still in the workspace counts as unsaved, so only an empty workspace allows
    // the restart without a question.
    const qsizetype count = m_documents.size();
    if (count == 0)
        return true;
    const QString phrase = count == 1 ? QStringLiteral("Ein Dokument ist")
                                      : QString::number(count) + " Dokumente sind";
    const UpdateQuestion question{QStringLiteral("Ungespeicherte Dokumente"),
                                  "LeafTarn startet für das Update neu. " + phrase +
                                      " noch nicht gespeichert und gingen verloren.",
                                  QStringLiteral("Erst speichern"),
                                  QStringLiteral("Verwerfen und aktualisieren")};
    // Without an ask function the answer is no, and the documents are kept.
    return ask && ask(question);
}

void ScanModel::registerUpdateHook(UpdateManager &manager, UpdateQuestion::Ask ask)
{
    // The QPointer turns null when the model is destroyed. There are then no documents left to
    // lose, and the installation may go ahead.
    manager.setShouldInstall([model = QPointer<const ScanModel>(this), ask = std::move(ask)] {
        return !model || model->confirmRestartForUpdate(ask);
    });
}
