#include "shell/MainWindow.h"

#include <QCloseEvent>

MainWindow::MainWindow(RootFactory makeRoot, QWidget *parent)
    : QMainWindow(parent), m_makeRoot(std::move(makeRoot))
{
    setObjectName("main");
    setWindowTitle("LeafTarn");
    setMinimumSize(960, 560);
}

void MainWindow::present()
{
    if (m_needsRoot) {
        if (QWidget *old = centralWidget())
            old->deleteLater();
        setCentralWidget(m_makeRoot ? m_makeRoot(this) : new QWidget(this));
        m_needsRoot = false;
    }
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    m_needsRoot = true;
    QMainWindow::closeEvent(event);
}
