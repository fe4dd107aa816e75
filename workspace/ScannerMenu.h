#pragma once

#include "engine/ScannerDevice.h"
#include "workspace/Page.h"
#include "workspace/PickerItem.h"

#include <QColor>
#include <QList>
#include <QToolButton>
#include <optional>

class MainViewState;
class QAction;
class QActionGroup;
class QMenu;
class ScanModel;

// The scanner control of the toolbar. Closed, a status dot, one line of text and a chevron;
// opened, a menu with the status line, scan, append or cancel, the device choice, a new
// search, the scanner request and the three pages. Every text, mark and enabling follows the
// model and the page at once, also while the menu is open.
class ScannerMenu : public QToolButton {
    Q_OBJECT

public:
    enum class StatusColor { red, green, secondary, orange };

    // model and state must outlive the menu.
    ScannerMenu(ScanModel *model, MainViewState *state, QWidget *parent = nullptr);

    // The closed control.
    QString labelText() const;
    StatusColor statusColor() const;
    static QColor color(StatusColor status, const QPalette &palette);
    // The header of the open menu.
    QString statusText() const;

    QMenu *content() const { return m_menu; }
    // The device rows in menu order; "Kein Scanner" while no device is listed.
    QList<QAction *> deviceEntries() const;

    // Shows the documents page, then starts the scan.
    void startScan(bool appending);
    void cancelScan();
    void searchScanners();
    void requestScanner();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int dotSide = 7;
    static constexpr int spacing = 6;
    static constexpr int padding = 10;
    static constexpr int controlHeight = 30;
    // The chevron, drawn as a 9-point semibold symbol.
    static constexpr int chevronSide = 9;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAction *addEntry(const QString &objectName, const Label &label);
    QAction *pageButton(Page page);
    void refresh();
    void rebuildDeviceRows();
    void markSelectedDevice();

    ScanModel *m_model;
    MainViewState *m_state;
    QMenu *m_menu;
    QAction *m_status = nullptr;
    QAction *m_cancel = nullptr;
    QAction *m_scan = nullptr;
    QAction *m_append = nullptr;
    QAction *m_deviceTitle = nullptr;
    QActionGroup *m_deviceGroup = nullptr;
    QAction *m_rescan = nullptr;
    QAction *m_request = nullptr;
    QList<QAction *> m_pageEntries;
    // What each device row stands for, in the order of the rows.
    QList<PickerItem<std::optional<ScannerDevice>>> m_deviceItems;
};
