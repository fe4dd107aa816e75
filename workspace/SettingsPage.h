#pragma once

#include <QWidget>

class FormSection;
class FormToggle;
class QComboBox;
class QLabel;
class QPushButton;
class ScanModel;

// The settings page: scan defaults, post-processing, workflow switches and the scanner, each
// control bound straight to the model, which stores every change at once. Keeps nothing of
// its own; filling the controls from the model writes nothing back.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    // model must outlive the page.
    explicit SettingsPage(ScanModel *model, QWidget *parent = nullptr);

    // "Scanner wünschen …": asks the window for the scanner-request form.
    void requestScanner();

private:
    void buildScanSection(FormSection *section);
    void buildPostProcessingSection(FormSection *section);
    void buildWorkflowSection(FormSection *section);
    void buildDeviceSection(FormSection *section);
    FormToggle *addToggle(FormSection *section, const QString &objectName, const QString &title,
                          const QString &subtitle = {});

    void showSettings();
    void showCapabilities();
    void showDevices();
    void showState();
    void showWorkflow();

    ScanModel *const m_model;
    QPushButton *m_rescan = nullptr;
    QWidget *m_form = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_resolution = nullptr;
    FormToggle *m_autoCrop = nullptr;
    FormToggle *m_skipBlank = nullptr;
    FormToggle *m_blankSeparates = nullptr;
    FormToggle *m_ocr = nullptr;
    FormToggle *m_removeAfterSave = nullptr;
    FormToggle *m_hardwareButton = nullptr;
    QWidget *m_hardwareButtonRow = nullptr;
    QWidget *m_paperRow = nullptr;
    QLabel *m_paperIcon = nullptr;
    QLabel *m_paperText = nullptr;
    QComboBox *m_device = nullptr;
};
