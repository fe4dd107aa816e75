#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

class ScanModel;

// The tray item's label: a symbol that shows whether the program is busy or holds documents,
// and the main window brought up whenever a scan run starts, whatever started it. It follows
// the model also where the desktop offers no tray; the tray icon itself is then absent.
class MenuBarLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY symbolNameChanged)

public:
    // model must outlive the label. With withTray the label shows itself as a tray icon.
    MenuBarLabel(ScanModel *model, std::function<void()> openMainWindow,
                 bool withTray = QSystemTrayIcon::isSystemTrayAvailable(),
                 QObject *parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    // Null without a tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }

signals:
    void symbolNameChanged();
    // The tray icon was clicked.
    void clicked();

private:
    void stateChanged();
    void updateSymbol();

    ScanModel *const m_model;
    const std::function<void()> m_openMainWindow;
    QPointer<QSystemTrayIcon> m_tray;
    QString m_symbolName;
};
