/*
 * Keeps the root widget in step with opening and closing: a close only marks it as outdated, and
 * the next show replaces it.
 */
#include "shell/MainWindow.h"

#include <QCloseEvent>

MainWindow::MainWindow(RootFactory makeRoot, QWidget *parent)
    : QMainWindow(parent), m_makeRoot(std::move(makeRoot))
{
    setObjectName("main");
    setWindowTitle("LeafTarn");
    setMinimumSize(960, 560);
}

void MainWindow::showEvent(QShowEvent *event)
{
    // However the window comes back, it gets a new root after a close.
    if (m_needsRoot) {
        // The old root goes once control is back in the event loop, not in the middle of this
        // show.
        if (QWidget *old = centralWidget())
            old->deleteLater();
        setCentralWidget(m_makeRoot ? m_makeRoot(this) : new QWidget(this));
        m_needsRoot = false;
    }
    QMainWindow::showEvent(event);
}

void MainWindow::present()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A refused close leaves m_needsRoot alone, so the current root stays.
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    m_needsRoot = true;
    QMainWindow::closeEvent(event);
}
