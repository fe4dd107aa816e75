#pragma once

#include "platform/UserDefaults.h"
#include "workspace/FileEntry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QFileSystemWatcher;

// The default file name for a save: the local date and time as "yyyy_MM_dd_HH_mm".
QString timestampName();
QString timestampName(const QDateTime &when);

// The storage tree behind the storage panel: a root folder, the folder shown inside it, that
// folder's sorted listing, the selected entry and the file name typed for the next save. The
// root and the shown folder are kept under "browser.root" and "browser.current"; the shown
// folder is watched so that the listing follows changes made by other programs. GUI thread only.
class FolderBrowser : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl rootURL READ rootURL NOTIFY rootURLChanged)
    Q_PROPERTY(QUrl currentURL READ currentURL NOTIFY currentURLChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)

public:
    // A name pair of the path from the root to the shown folder.
    struct Crumb {
        QString name;
        QUrl url;
        bool operator==(const Crumb &) const = default;
    };

    // Restores root and shown folder from the user defaults (only when still valid), then lists
    // and watches the shown folder. Writes nothing.
    explicit FolderBrowser(QObject *parent = nullptr);
    ~FolderBrowser() override;

    QUrl rootURL() const { return m_rootURL; }
    QUrl currentURL() const { return m_currentURL; }
    const QList<FileEntry> &entries() const { return m_entries; }
    std::optional<QUrl> selection() const { return m_selection; }
    void setSelection(const std::optional<QUrl> &selection);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);

    // Lists the shown folder into entries; drops a selection that is no longer listed.
    void reload();
    // Shows the folder at url when it is an existing folder, stores it, clears the selection,
    // lists and watches it; anything else does nothing.
    void navigate(const QUrl &url);
    // The parent folder, unless the shown folder is the root.
    void goUp();
    // Makes url the root and stores it, then navigates to it.
    void setRoot(const QUrl &url);
    // A selected file makes its name without extension the file name.
    void selectionChanged(const std::optional<QUrl> &selection);

    // The listed entry whose url is the selection.
    std::optional<FileEntry> selectedEntry() const;
    // The selected folder, else the shown folder.
    QUrl targetFolder() const;
    // The file a save writes: the cleaned file name plus ".pdf" in the target folder.
    QUrl targetURL() const;
    // From the root to the shown folder.
    QList<Crumb> breadcrumb() const;

    // The folder used when nothing valid is stored: Documents when it exists, else home.
    static QString defaultFolder();
    // Whether path lies in or under root, decided on cleaned paths by whole components.
    static bool isInside(const QString &path, const QString &root);

signals:
    void rootURLChanged();
    void currentURLChanged();
    void entriesChanged();
    void selectionUpdated();
    void fileNameChanged();

private:
    // Moves the watch to the shown folder (and its parent, which sees a rename or removal).
    void startMonitoring();
    // A change under watch: relists, or goes to the root when the shown folder is gone.
    void folderChanged();
    // The first listed entry with that url.
    std::optional<FileEntry> listedEntry(const QUrl &url) const;

    QUrl m_rootURL;
    QUrl m_currentURL;
    QList<FileEntry> m_entries;
    std::optional<QUrl> m_selection;
    QString m_fileName;
    std::unique_ptr<QFileSystemWatcher> m_monitor;
    UserDefaults m_defaults;
};
