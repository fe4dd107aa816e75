#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class FolderBrowser;
class Row;

// The setup step that shows the storage tree's root folder and lets the user choose another.
class FolderStep : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a folder, starting at start; the chosen folder, or none when the user
    // cancelled or chose nothing.
    using FolderChooser = std::function<std::optional<QUrl>(QWidget *parent, const QUrl &start)>;

    // browser must outlive the step. Without a chooser the standard folder dialog asks.
    explicit FolderStep(FolderBrowser *browser, FolderChooser chooser = {},
                        QWidget *parent = nullptr);

    // The standard folder dialog, application-modal, confirming with "Als Wurzel verwenden".
    static std::optional<QUrl> chooseWithDialog(QWidget *parent, const QUrl &start);
    // The folder's own name; the whole path for a folder without one ("/").
    static QString folderName(const QUrl &folder);

    void chooseRoot();
    Row *folderRow() const { return m_row; }

    static constexpr int spacing = 18;

private:
    void refresh();

    FolderBrowser *m_browser;
    FolderChooser m_chooser;
    Row *m_row;
};
