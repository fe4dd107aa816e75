#pragma once

#include "workspace/HistoryEntry.h"

#include <QList>
#include <QObject>
#include <QUrl>

class ScanModel;
class UserDefaults;

// The last saved PDF files, newest first, kept under "history.saved". Every assignment of the
// list announces it and stores it whole. Used on the GUI thread only.
class SaveHistory : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<HistoryEntry> entries READ entries WRITE setEntries NOTIFY entriesChanged)

public:
    static constexpr int limit = 10;

    // Loads the stored list; a stored value that does not decode gives an empty list and stays
    // as it is until the next change. defaults must outlive the history.
    explicit SaveHistory(UserDefaults *defaults, QObject *parent = nullptr);

    QList<HistoryEntry> entries() const { return m_entries; }
    void setEntries(const QList<HistoryEntry> &entries);

    // Puts the file first (dropping earlier entries of the same path) and keeps the newest ten.
    void record(const QUrl &file, qint64 pages);
    void remove(const HistoryEntry &entry);
    void persist();

    // Makes every successful save of model record here, for as long as this history lives.
    void attach(ScanModel &model);

signals:
    void entriesChanged();

private:
    UserDefaults *const m_defaults;
    QList<HistoryEntry> m_entries;
};
