#pragma once

#include "workspace/FileEntry.h"
#include "workspace/ForegroundStyle.h"

#include <QIcon>
#include <QLocale>
#include <QWidget>

// One row of the storage listing: the item's file icon at 18 × 18, its name on one line cut in
// the middle when too long, and for files the size at the right edge. Its tool tip names the
// modification date.
class EntryRow : public QWidget {
    Q_OBJECT

public:
    explicit EntryRow(FileEntry entry, QWidget *parent = nullptr);

    const FileEntry &entry() const { return m_entry; }
    // A selected row is drawn in the highlighted-text colours of its list.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The name as drawn at the row's present width.
    QString displayedName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Primary for folders and files ending in ".pdf" (any case), secondary for other files.
    static ForegroundStyle nameStyle(const FileEntry &entry);
    // The size as a byte count ("512 Bytes", "12 KB", "1,2 MB"); empty for folders.
    static QString sizeText(const FileEntry &entry, const QLocale &locale = QLocale());
    // "Geändert: " and the date with its time, both short; empty without a date.
    static QString helpText(const FileEntry &entry, const QLocale &locale = QLocale());

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where the name may be drawn, left of the size.
    QRect nameRect() const;

    FileEntry m_entry;
    QIcon m_icon;
    QString m_sizeText;
    bool m_selected = false;
};
