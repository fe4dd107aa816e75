/*
 * Keeps the list of saved files in memory and mirrors it as a JSON array in the user defaults.
 * Loading, recording and removing all go through setEntries, which replaces the list, announces it
 * and then stores it. Saves arrive through the recorder that attach hands to the model.
 */
#include "workspace/SaveHistory.h"

#include "engine/ScanModel.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

const QString storeKey = QStringLiteral("history.saved");

std::optional<QList<HistoryEntry>> decode(const QByteArray &stored)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<HistoryEntry> entries;
    for (const QJsonValue &value : doc.array()) {
        const auto entry = HistoryEntry::fromJson(value);
        // One entry that does not decode rejects the whole list, so no partial list is written
        // back.
        if (!entry)
            return std::nullopt;
        entries << *entry;
    }
    return entries;
}

} // namespace

SaveHistory::SaveHistory(UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    const auto stored = m_defaults->rawJson(storeKey);
    if (!stored)
        return;
    if (const auto entries = decode(*stored))
        setEntries(*entries);
}

void SaveHistory::setEntries(const QList<HistoryEntry> &entries)
{
    m_entries = entries;
    emit entriesChanged();
    persist();
}

void SaveHistory::record(const QUrl &file, qint64 pages)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.path();
    QList<HistoryEntry> list = m_entries;
    list.removeIf([&](const HistoryEntry &e) { return e.path == path; });
    // Each step is its own assignment: listeners first see the list without this path, then with
    // it in front, and a full list briefly holds eleven entries before the last is cut.
    setEntries(list);
    list.prepend({QUuid::createUuid(), path, pages, QDateTime::currentDateTimeUtc()});
    setEntries(list);
    if (list.size() > limit) {
        list.resize(limit);
        setEntries(list);
    }
}

void SaveHistory::remove(const HistoryEntry &entry)
{
    QList<HistoryEntry> list = m_entries;
    // Matched by id, so an entry recorded anew for the same path is not hit.
    list.removeIf([&](const HistoryEntry &e) { return e.id == entry.id; });
    setEntries(list);
}

void SaveHistory::persist()
{
    QJsonArray array;
    for (const HistoryEntry &entry : std::as_const(m_entries))
        array.append(entry.toJson());
    m_defaults->setJson(storeKey, array);
}

void SaveHistory::attach(ScanModel &model)
{
    // The model may outlive this history; the QPointer is null by then and the save goes
    // unrecorded.
    model.setHistoryRecorder(
        [history = QPointer<SaveHistory>(this)](const QUrl &file, qint64 pages) {
            if (history)
                history->record(file, pages);
        });
}
