/*
 * Shows the browser's root folder in a row whose button lets the user pick another. The choice
 * goes to the browser, not to the row: its rootURLChanged signal leads back to refresh, which
 * redraws title and path. A root changed elsewhere therefore shows up in the same way.
 */
#include "shell/FolderStep.h"

#include "shell/Box.h"
#include "shell/Row.h"
#include "shell/StepHeader.h"
#include "workspace/FolderBrowser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

// An empty chooser is replaced by the standard dialog, so m_chooser can be called without a check.
FolderStep::FolderStep(FolderBrowser *browser, FolderChooser chooser, QWidget *parent)
    : QWidget(parent), m_browser(browser),
      m_chooser(chooser ? std::move(chooser) : FolderChooser(&FolderStep::chooseWithDialog))
{
    setObjectName("folderStep");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(new StepHeader(
        QStringLiteral("Wohin die PDFs kommen"),
        QStringLiteral("Der Wurzelordner ist der oberste Ordner der Ablage rechts im Fenster. "
                       "Unterordner legst du dort jederzeit an; gespeichert wird immer in den "
                       "Ordner, der gerade offen ist."),
        this));

    auto *change = new QPushButton(QStringLiteral("Ändern…"));
    change->setObjectName("change");
    // Otherwise the button could become the default of an enclosing dialog and react to Enter.
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &FolderStep::chooseRoot);
    // Title and subtitle stay empty until refresh at the end of the constructor.
    m_row = new Row(QStringLiteral("folder"), {}, {}, true, change);
    m_row->setObjectName("root");
    column->addWidget(new Box({m_row}, this));
    column->addStretch(1);

    connect(m_browser, &FolderBrowser::rootURLChanged, this, &FolderStep::refresh);
    refresh();
}

std::optional<QUrl> FolderStep::chooseWithDialog(QWidget *parent, const QUrl &start)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectoryUrl(start);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Als Wurzel verwenden"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> chosen = dialog.selectedUrls();
    // An accepted dialog without a usable URL counts as cancelled, so a returned value is never an
    // empty URL.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

QString FolderStep::folderName(const QUrl &folder)
{
    const QString path = folder.toLocalFile();
    // The path is cleaned first, because a trailing slash would leave no file name: "/data/Scans/"
    // becomes "/data/Scans" and gives "Scans". "/" stays "/" and has no name, so the path itself
    // is returned.
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? QDir::cleanPath(path) : name;
}

void FolderStep::chooseRoot()
{
    // No folder means the root stays as it is. The row is not touched here, since refresh follows
    // from the browser's signal.
    if (const std::optional<QUrl> folder = m_chooser(this, m_browser->rootURL()))
        m_browser->setRoot(*folder);
}

void FolderStep::refresh()
{
    const QUrl root = m_browser->rootURL();
    m_row->setTitle(folderName(root));
    m_row->setSubtitle(QDir::toNativeSeparators(root.toLocalFile()));
}
