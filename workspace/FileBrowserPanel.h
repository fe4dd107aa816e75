#pragma once

#include "workspace/FileEntry.h"
#include "workspace/Label.h"

#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class DesktopActions;
class ElidedLabel;
class FolderBrowser;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QToolButton;
class ScanModel;

// The storage side panel: walks the folder tree of the one FolderBrowser (header with reload,
// root line and breadcrumb; the listing with its parent and empty rows, double click and
// context menu; new subfolders) and saves the current document of the ScanModel into it (the
// document and target lines, the file name, the save buttons and the question before a file
// is replaced). It keeps no folder state of its own. Failures go to ScanModel::errorMessage.
class FileBrowserPanel : public QWidget {
    Q_OBJECT

public:
    // Asks for a folder, starting in start; nullopt when the user cancels.
    using FolderChooser = std::function<std::optional<QUrl>(QWidget *parent, const QUrl &start)>;

    // model, browser and desktop must outlive the panel.
    FileBrowserPanel(ScanModel *model, FolderBrowser *browser, DesktopActions *desktop,
                     QWidget *parent = nullptr);
    ~FileBrowserPanel() override;

    // Replaces the folder dialog of chooseRoot.
    void setRootChooser(FolderChooser chooser);

    // The replace question is open.
    bool confirmReplace() const { return m_confirmReplace; }
    // The keep flag of the save waiting for the replace question.
    bool keepAfterConfirm() const { return m_keepAfterConfirm; }
    // A file is selected in the listing, or something exists at the target.
    bool willReplace() const;
    // The model is idle and has a current document: the save buttons and Return work.
    bool isReadyToSave() const;

    // Saves the current document at the browser's target. Unconfirmed onto an existing item it
    // asks first and remembers target, document and keep; confirmed it saves exactly there.
    void save(bool confirmed, bool keep);
    // The file name becomes the time stamp of the current document's scan (or of now).
    void useTimestampName();

    // Browsing.
    void chooseRoot();
    void createSubfolder();
    void openEntry(const FileEntry &entry);
    void openFolder(const QUrl &url);
    void openFile(const QUrl &url);
    void revealInFinder(const QUrl &url);
    void showCurrentInFinder();
    // The context menu of a row: "Öffnen" or "Mit Standard-App öffnen", then "Im Dateimanager
    // zeigen". The caller owns it.
    QMenu *entryMenu(const FileEntry &entry, QWidget *parent = nullptr);

    // The target as the target line shows it: its path below the root, else its file name.
    static QString targetPathText(const QUrl &target, const QUrl &root);
    // Creates the subfolder name (one path component, not "." or "..") directly in folder and
    // returns its url; throws WorkspaceError with the reason otherwise.
    static QUrl makeSubfolder(const QUrl &folder, const QString &name);
    // The title of the replace question: „Rechnung.pdf“ ersetzen?
    static QString replaceTitle(const QUrl &target);
    static QString replaceMessage();

    // "Ersetzen und speichern" while the save would replace a file, else "PDF hier speichern";
    // with "square.and.arrow.down.fill", stretched to the full width.
    static Label saveButtonLabel(bool willReplace);
    // "Speichern und behalten" with "square.and.arrow.down.on.square", full width.
    static Label keepButtonLabel();
    // After a successful save: lists the folder again and selects the written file.
    static void saveFinished(FolderBrowser &browser, const QUrl &file);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // What a list row stands for.
    enum class RowKind { parent, entry, empty };

    QWidget *makeHeader();
    QWidget *makeSaveArea();

    // Follow the browser and the model.
    void refreshHeader();
    void rebuildBreadcrumb();
    void rebuildList();
    // Selects the browser's selection in the list; scroll brings it into view.
    void showBrowserSelection(bool scroll);
    void listSelectionChanged();
    void refreshSaveArea();
    void placeNewFolderButton();

    // The reactions: the list selection names the file, the current document gives the name,
    // the typed name goes back into the current document.
    void onSelectionChange();
    void documentChanged();
    void fileNameChanged(const QString &name);

    // Saves document at target without asking.
    void startSave(const QUuid &documentID, const QUrl &target, bool keep);
    void askReplace(const QUuid &documentID, const QUrl &target, bool keep);
    void replaceAnswered(bool replace);
    void createSubfolderNamed(const QString &typed);

    ScanModel *const m_model;
    FolderBrowser *const m_browser;
    DesktopActions *const m_desktop;
    FolderChooser m_rootChooser;

    bool m_confirmReplace = false;
    bool m_keepAfterConfirm = false;
    // Named by the open replace question.
    QUrl m_pendingTarget;
    QUuid m_pendingDocument;
    QPointer<QMessageBox> m_replaceQuestion;

    // The list is being filled or follows the browser: its selection signals are not the user's.
    bool m_syncingList = false;
    // The folder the list shows.
    QUrl m_listedFolder;
    // The typed name does not go back into the current document.
    bool m_holdNameWriteBack = false;

    // Header.
    QLabel *m_title = nullptr;
    QToolButton *m_reloadButton = nullptr;
    QToolButton *m_showCurrentButton = nullptr;
    QPushButton *m_rootButton = nullptr;
    QLabel *m_rootIcon = nullptr;
    QLabel *m_rootCaption = nullptr;
    QLabel *m_rootName = nullptr;
    QLabel *m_rootChange = nullptr;
    QScrollArea *m_breadcrumbArea = nullptr;
    QWidget *m_breadcrumb = nullptr;
    // List.
    QListWidget *m_list = nullptr;
    QWidget *m_newFolderOverlay = nullptr;
    QToolButton *m_newFolderButton = nullptr;
    // Save area.
    QLabel *m_documentIcon = nullptr;
    QLabel *m_documentText = nullptr;
    QLabel *m_targetIcon = nullptr;
    QLabel *m_targetCaption = nullptr;
    ElidedLabel *m_targetPath = nullptr;
    QLineEdit *m_fileNameField = nullptr;
    QLabel *m_extension = nullptr;
    QToolButton *m_timestampButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_keepButton = nullptr;
};
