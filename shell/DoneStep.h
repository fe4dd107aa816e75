#pragma once

#include <QWidget>

class FolderBrowser;
class QLabel;
class Row;
class ScanModel;

// The setup assistant's summary: the chosen device, the storage root and text recognition,
// then how to scan. Redrawn whenever one of them changes.
class DoneStep : public QWidget {
    Q_OBJECT
public:
    // model and browser must outlive the step.
    DoneStep(ScanModel *model, FolderBrowser *browser, QWidget *parent = nullptr);

    Row *deviceRow() const { return m_device; }
    Row *folderRow() const { return m_folder; }
    Row *ocrRow() const { return m_ocr; }
    // The symbol at the end of the device row: a check mark with a device, else a warning.
    QString deviceMark() const { return m_deviceMark; }

    static constexpr int spacing = 18;

private:
    void refresh();

    ScanModel *m_model;
    FolderBrowser *m_browser;
    Row *m_device;
    Row *m_folder;
    Row *m_ocr;
    QString m_deviceMark;
};
