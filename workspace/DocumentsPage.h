#pragma once

#include "workspace/GridColumn.h"

#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class ActivityIndicator;
class DocumentSection;
class ElidedLabel;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ScanModel;
class ThumbnailCache;

// The page on which the user works with what was scanned: the header "Dokumente" with the scan
// buttons, the row of editing commands (while there are documents) and one card per document
// of the workspace, or a placeholder without documents. Documents, selection, current document
// and state all live in the ScanModel; every command is one of its operations. Shown for the
// first time in a run, the page offers the stack tutorial once (ScanModel.showStackTutorial).
class DocumentsPage : public QWidget {
    Q_OBJECT

public:
    // Asks where to save, proposing a file name; nullopt when the user cancels.
    using SaveChooser =
        std::function<std::optional<QUrl>(QWidget *parent, const QString &proposedName)>;
    // A model operation on a set of pages.
    using PagesOperation = void (ScanModel::*)(const QSet<QUuid> &);

    static constexpr int tutorialDelayMs = 600;

    // model must outlive the page. openPreview shows the window "preview" (or brings it to the
    // front); columns lay out each card's page grid.
    DocumentsPage(ScanModel *model, QList<GridColumn> columns, std::function<void()> openPreview,
                  QWidget *parent = nullptr);
    ~DocumentsPage() override;

    // Replaces the system save panel of saveAs.
    void setSaveChooser(SaveChooser chooser);

    // Set once in a run, the first time the page offers the stack tutorial.
    static bool stackTutorialOffered();

    // The commands of the page.
    void startScan(bool appending);
    void cancelScan();
    // A click on a page: with Ctrl the page is toggled in the selection, otherwise it becomes the
    // selection and is previewed; either way its document becomes current.
    void selectPage(const QUuid &pageID, Qt::KeyboardModifiers modifiers);
    // The page's place in the flat list of all pages becomes the preview index, then the preview
    // window opens; nothing for a page that is not there.
    void openPreview(const QUuid &pageID);
    // The space key: previews the first selected page; false (not handled) without a selection.
    bool handleSpaceKey();
    void moveSelectedPage(int delta);
    void splitAtSelection();
    void applyToSelection(PagesOperation operation);
    // "Sichern unter…": asks for a place, then saves the current document there.
    void saveAs();
    void askDeleteAll();
    void deleteAll();

    // The delete-all question is open.
    bool confirmDeleteAll() const { return m_confirmDeleteAll; }
    QMessageBox *deleteAllQuestion() const { return m_deleteAllQuestion; }
    // "Alle 3 Dokumente löschen?" for the present documents.
    QString deleteAllTitle() const;
    static QString deleteAllMessage();

    // The sections in list order.
    QList<DocumentSection *> sections() const;
    DocumentSection *section(const QUuid &documentID) const { return m_sections.value(documentID); }
    ThumbnailCache *thumbnailCache() const { return m_cache; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildScanBar();
    QWidget *buildToolbar();
    QWidget *buildPlaceholder();
    QToolButton *toolButton(const QString &objectName, const QString &title, const QString &symbol,
                            const QString &help);

    // The page's task when it comes on screen.
    void showStackTutorialOnce();
    void offerStackTutorial();
    // The backdrop behind the cards and the secondary texts, for the present palette.
    void applyColours();

    // Follow the model.
    void scheduleSync();
    void syncSections();
    void updateCurrent();
    void updateSelection();
    void updateState();
    void updateActions();
    std::optional<QUuid> firstSelectedPage() const;

    ScanModel *const m_model;
    const QList<GridColumn> m_columns;
    std::function<void()> m_openPreview;
    SaveChooser m_saveChooser;
    ThumbnailCache *m_cache;

    bool m_confirmDeleteAll = false;
    QPointer<QMessageBox> m_deleteAllQuestion;
    QTimer m_tutorialTimer;
    QTimer m_syncTimer;

    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_appendButton = nullptr;
    QPushButton *m_scanButton = nullptr;

    QWidget *m_toolbarArea = nullptr;
    QToolButton *m_previewButton = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    QToolButton *m_splitButton = nullptr;
    QToolButton *m_rotateButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QToolButton *m_saveAsButton = nullptr;
    ActivityIndicator *m_progress = nullptr;
    ElidedLabel *m_status = nullptr;
    QToolButton *m_deleteAllButton = nullptr;

    QWidget *m_placeholder = nullptr;
    QLabel *m_placeholderSymbol = nullptr;
    QLabel *m_placeholderText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QHash<QUuid, DocumentSection *> m_sections;
};
