#pragma once

#include <QMainWindow>
#include <functional>

// The main window "main": at least 960 × 560, its root built anew each time it opens.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using RootFactory = std::function<QWidget *(QWidget *parent)>;
    // Answers whether the window may close now (asked before every close).
    using CloseGuard = std::function<bool()>;

    explicit MainWindow(RootFactory makeRoot, QWidget *parent = nullptr);
    void setCloseGuard(CloseGuard guard) { m_closeGuard = std::move(guard); }

    // Shows the window in front.
    void present();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    RootFactory m_makeRoot;
    CloseGuard m_closeGuard;
    bool m_needsRoot = true;
};
