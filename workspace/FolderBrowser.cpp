/*
 * Shows one folder of a tree at a time and turns the selection and the typed name into the
 * location of a PDF. Moves between folders go through navigate, which stores the path, clears the
 * selection, relists and then renews the watch; goUp, setRoot and the loss of the shown folder
 * lead there too. Signals of the watcher arrive in folderChanged, which relists or falls back to
 * the root. Paths are cleaned before they become the root or the shown folder, so that plain
 * comparisons of urls and strings work.
 */
#include "workspace/FolderBrowser.h"

#include "workspace/ViewHelpers.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString rootKey = QStringLiteral("browser.root");
const QString currentKey = QStringLiteral("browser.current");

QString pathOf(const QUrl &url)
{
    return url.toLocalFile();
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// An absolute, cleaned path of a stored or given location; empty when it names none.
QString cleanedPath(const QString &path)
{
    // A relative path would depend on the working directory of the process, so it counts as no
    // location.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

QUrl folderURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Gives nullopt for a missing key as well as for an empty or relative value, so the value_or of
// the constructor covers both.
std::optional<QString> storedPath(const UserDefaults &defaults, const QString &key)
{
    const auto stored = defaults.optionalString(key);
    if (!stored)
        return std::nullopt;
    const QString path = cleanedPath(*stored);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Names in natural order: runs of digits by value, case ignored. The C locale's collation knows
// no numeric mode, so it gives way to a real one.
QCollator nameCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // Numeric mode puts "Scan 2" before "Scan 10"; a comparison by characters would put "Scan 10"
    // first.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QStringList componentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

} // namespace

QString timestampName()
{
    return timestampName(QDateTime::currentDateTime());
}

QString timestampName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy_MM_dd_HH_mm"));
}

FolderBrowser::FolderBrowser(QObject *parent)
    : QObject(parent), m_fileName(timestampName()), m_monitor(new QFileSystemWatcher)
{
    connect(m_monitor.get(), &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &path) {
                // The parent only tells of a rename or removal of the shown folder.
                if (path != pathOf(m_currentURL) && isFolder(pathOf(m_currentURL)))
                    return;
                folderChanged();
            });

    const QString fallback = defaultFolder();
    const QString rootCandidate = storedPath(m_defaults, rootKey).value_or(fallback);
    const QString currentCandidate = storedPath(m_defaults, currentKey).value_or(rootCandidate);
    // A stored root that is no longer a folder gives way to the default folder, and a shown folder
    // outside the resulting root gives way to that root.
    const QString root = isFolder(rootCandidate) ? rootCandidate : fallback;
    const QString current =
        isFolder(currentCandidate) && isInside(currentCandidate, root) ? currentCandidate : root;
    // Set directly because navigate would store the shown folder and so replace the saved one with
    // a fallback.
    m_rootURL = folderURL(root);
    m_currentURL = folderURL(current);
    reload();
    startMonitoring();
}

FolderBrowser::~FolderBrowser() = default;

QString FolderBrowser::defaultFolder()
{
    const QString documents =
        cleanedPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The location Qt names for documents need not exist on disk, hence the check.
    if (isFolder(documents))
        return documents;
    return QDir::cleanPath(QDir::homePath());
}

bool FolderBrowser::isInside(const QString &path, const QString &root)
{
    const QString p = QDir::cleanPath(path);
    const QString r = QDir::cleanPath(root);
    if (p == r)
        return true;
    // The slash makes the prefix end at a whole component: /data/scan holds /data/scan/a but not
    // /data/scans. The root "/" already ends in one, and a second slash would match nothing.
    return p.startsWith(r.endsWith(u'/') ? r : r + u'/');
}

void FolderBrowser::setSelection(const std::optional<QUrl> &selection)
{
    // An unchanged value sends no signal, which ends the round trip when a listener writes the
    // same value back.
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionUpdated();
}

void FolderBrowser::setFileName(const QString &name)
{
    if (m_fileName == name)
        return;
    m_fileName = name;
    emit fileNameChanged();
}

void FolderBrowser::reload()
{
    const QDir folder(pathOf(m_currentURL));
    // Hidden names are left out because QDir::Hidden is not asked for.
    const QFileInfoList listed = folder.entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QList<FileEntry> entries;
    entries.reserve(listed.size());
    for (const QFileInfo &info : listed) {
        // Gone since the listing (a dangling link still counts as an entry).
        if (!info.exists() && !info.isSymLink())
            continue;
        FileEntry entry;
        entry.url = QUrl::fromLocalFile(info.absoluteFilePath());
        entry.name = info.fileName();
        entry.isDirectory = info.isDir();
        entry.size = entry.isDirectory ? 0 : std::max<qint64>(0, info.size());
        const QDateTime modified = info.lastModified();
        if (modified.isValid())
            entry.modified = modified;
        entries.append(entry);
    }
    const QCollator collator = nameCollator();
    // Folders come before files, each group in collator order. Names that differ only in case
    // compare equal and keep their order from the raw listing.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const FileEntry &a, const FileEntry &b) {
                         if (a.isDirectory != b.isDirectory)
                             return a.isDirectory;
                         return collator.compare(a.name, b.name) < 0;
                     });
    m_entries = entries;
    // Listeners get the new entries before a stale selection is dropped, so during this signal
    // selectedEntry can be nullopt although a selection is set.
    emit entriesChanged();

    if (m_selection && !listedEntry(*m_selection))
        setSelection(std::nullopt);
}

void FolderBrowser::navigate(const QUrl &url)
{
    const QString path = cleanedPath(pathOf(url));
    if (!isFolder(path))
        return;
    const QUrl target = folderURL(path);
    // Going to the folder already shown still clears the selection and relists, but sends no
    // currentURLChanged. After a real move that signal goes out while the entries are still those
    // of the previous folder.
    const bool moved = target != m_currentURL;
    m_currentURL = target;
    m_defaults.setString(currentKey, path);
    if (moved)
        emit currentURLChanged();
    setSelection(std::nullopt);
    reload();
    startMonitoring();
}

void FolderBrowser::goUp()
{
    const QString current = pathOf(m_currentURL);
    if (current == pathOf(m_rootURL))
        return;
    navigate(folderURL(QFileInfo(current).path()));
}

void FolderBrowser::setRoot(const QUrl &url)
{
    const QString path = cleanedPath(pathOf(url));
    if (path.isEmpty())
        return;
    const QUrl root = folderURL(path);
    const bool moved = root != m_rootURL;
    m_rootURL = root;
    m_defaults.setString(rootKey, path);
    if (moved)
        emit rootURLChanged();
    navigate(root);
}

void FolderBrowser::selectionChanged(const std::optional<QUrl> &selection)
{
    if (!selection)
        return;
    // A folder or an unlisted url leaves the typed name as it is, just like a cleared selection
    // above.
    const auto entry = listedEntry(*selection);
    if (!entry || entry->isDirectory)
        return;
    const QString name = entry->url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Cuts at the last dot, so "Brief.2.pdf" gives "Brief.2". A name without a dot, or with its
    // only dot in front, stays whole.
    setFileName(dot > 0 ? name.left(dot) : name);
}

std::optional<FileEntry> FolderBrowser::listedEntry(const QUrl &url) const
{
    for (const FileEntry &entry : m_entries) {
        if (entry.url == url)
            return entry;
    }
    return std::nullopt;
}

std::optional<FileEntry> FolderBrowser::selectedEntry() const
{
    return m_selection ? listedEntry(*m_selection) : std::nullopt;
}

QUrl FolderBrowser::targetFolder() const
{
    const auto entry = selectedEntry();
    if (entry && entry->isDirectory)
        return entry->url;
    return m_currentURL;
}

QUrl FolderBrowser::targetURL() const
{
    QString name = trimmedOfBlanks(m_fileName);
    // The stamp is made anew on each call, so with a blank name the target can change from one
    // minute to the next.
    if (name.isEmpty())
        name = timestampName();
    // An ending that was typed is removed first so that it is not doubled below: "Teil 1/2.PDF"
    // becomes "Teil 1/2", then "Teil 1-2" and finally "Teil 1-2.pdf". A slash left in the name
    // would point into another folder.
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    name.replace(u'/', u'-');
    name.replace(u':', u'-');
    const QString folder = pathOf(targetFolder());
    return QUrl::fromLocalFile(folder + (folder.endsWith(u'/') ? "" : "/") + name + ".pdf");
}

QList<FolderBrowser::Crumb> FolderBrowser::breadcrumb() const
{
    const QString root = pathOf(m_rootURL);
    const QString rootName = QFileInfo(root).fileName();
    // The root "/" has no file name, so its path serves as the label.
    QList<Crumb> crumbs{{rootName.isEmpty() ? root : rootName, m_rootURL}};
    // Skips as many components as the root has, which relies on the shown folder lying below it.
    // With root /home/a and shown folder /home/a/x/y, two are skipped and the crumbs are a, x and
    // y.
    const QStringList below = componentsOf(pathOf(m_currentURL)).mid(componentsOf(root).size());
    QString running = root;
    for (const QString &component : below) {
        running += (running.endsWith(u'/') ? "" : "/") + component;
        crumbs.append({component, folderURL(running)});
    }
    return crumbs;
}

void FolderBrowser::startMonitoring()
{
    const QStringList watched = m_monitor->directories() + m_monitor->files();
    // removePaths warns when it is given an empty list.
    if (!watched.isEmpty())
        m_monitor->removePaths(watched);
    const QString current = pathOf(m_currentURL);
    if (!m_monitor->addPath(current))
        return;
    const QString parent = QFileInfo(current).path();
    // The parent of "/" is "/" itself, which is already watched.
    if (parent != current)
        m_monitor->addPath(parent);
}

void FolderBrowser::folderChanged()
{
    if (isFolder(pathOf(m_currentURL)))
        reload();
    else
        navigate(m_rootURL);
}
