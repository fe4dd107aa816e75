#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class ScanModel;

// The setup step that sets the scan defaults. Every control writes straight into the model
// when the user changes it; filling the controls from the model writes nothing.
class OptionsStep : public QWidget {
    Q_OBJECT
public:
    // model must outlive the step.
    explicit OptionsStep(ScanModel *model, QWidget *parent = nullptr);

    QComboBox *sourcePicker() const { return m_source; }
    QComboBox *modePicker() const { return m_mode; }
    QComboBox *resolutionPicker() const { return m_resolution; }
    QCheckBox *autoCropToggle() const { return m_autoCrop; }
    QCheckBox *skipBlankToggle() const { return m_skipBlank; }
    QCheckBox *blankSeparatesToggle() const { return m_blankSeparates; }
    QCheckBox *ocrToggle() const { return m_ocr; }

    static constexpr int spacing = 18;

private:
    void refreshPickers();
    void refreshToggles();

    ScanModel *m_model;
    QComboBox *m_source;
    QComboBox *m_mode;
    QComboBox *m_resolution;
    QCheckBox *m_autoCrop;
    QCheckBox *m_skipBlank;
    QCheckBox *m_blankSeparates;
    QCheckBox *m_ocr;
};
