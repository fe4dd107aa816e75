/*
 * Keeps one top-level window around an UpdateView, held in a static QPointer. serve() connects a
 * manager's request signal to open(), which builds the window when there is none and then shows it
 * in front. closeShared() only closes it, so the same object serves the next open(). The window
 * goes away with its manager, after which the pointer reads null and open() builds a new one.
 */
#include "kit/views/UpdateWindow.h"

#include "kit/UiLanguage.h"
#include "kit/UpdateManager.h"
#include "kit/views/UpdateView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

UpdateWindow::UpdateWindow(UpdateManager *manager)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_view(new UpdateView(manager))
{
    setObjectName("updateWindow");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The window follows its content and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(titleFor(manager));
    // deleteLater waits for the event loop, so for a moment a window can exist whose view has lost
    // its manager; open() checks for that.
    connect(manager, &QObject::destroyed, this, &QObject::deleteLater);
}

QPointer<UpdateWindow> &UpdateWindow::instance()
{
    static QPointer<UpdateWindow> window;
    return window;
}

UpdateWindow *UpdateWindow::shared()
{
    return instance();
}

QString UpdateWindow::titleFor(UpdateManager *manager)
{
    return manager->configuration().app.prefix() + QStringLiteral("Tarn – ") +
           localizedText(QStringLiteral("Software-Update"),
                         QStringLiteral("Software") + QStringLiteral(" Update"));
}

void UpdateWindow::open(UpdateManager *manager)
{
    // A reference, so the assignment below fills the shared pointer itself.
    QPointer<UpdateWindow> &window = instance();
    // A window whose manager has gone is of no use.
    if (window && !window->view()->manager())
        delete window;
    if (!window) {
        window = new UpdateWindow(manager);
        // Sizes the window before its first show, since the centring below needs its final size.
        window->adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void UpdateWindow::closeShared()
{
    if (UpdateWindow *window = instance())
        window->close();
}

void UpdateWindow::serve(UpdateManager *manager)
{
    // With manager as context the connection ends with it, so the lambda never uses a dead
    // pointer.
    connect(manager, &UpdateManager::windowRequested, manager, [manager] { open(manager); });
}
