#pragma once

#include "engine/ScannerDevice.h"

#include <QWidget>

class ActivityIndicator;
class Box;
class QLabel;
class QPushButton;
class ScanModel;

// The setup step that searches for scanners, lists what was found and picks the device to
// scan with; a missing scanner can be asked for. It keeps nothing of its own and follows the
// model as it changes.
class ScannerStep : public QWidget {
    Q_OBJECT
public:
    // model must outlive the step.
    explicit ScannerStep(ScanModel *model, QWidget *parent = nullptr);

    // The device's type and where it is reached, joined by " · ".
    static QString deviceLine(const ScannerDevice &device);
    // "Noch kein Gerät gefunden", "1 Gerät gefunden", "3 Geräte gefunden".
    static QString countText(qsizetype devices);

    void select(const ScannerDevice &device);
    void requestScanner();

    QPushButton *searchButton() const { return m_search; }
    Box *deviceBox() const { return m_devices; }

    static constexpr int spacing = 18;

private:
    void refreshSearchRow();
    void refreshDevices();

    ScanModel *m_model;
    QPushButton *m_search;
    ActivityIndicator *m_progress;
    QLabel *m_searchText;
    Box *m_devices;
    QLabel *m_status;
};
