#pragma once

#include <QPointer>
#include <QWidget>

class UpdateManager;
class UpdateView;

// The one update window of the process: made at its first opening, hidden when closed, shown
// again where it was left.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    // The window, or nullptr before its first opening.
    static UpdateWindow *shared();
    // Makes the window for manager the first time, then brings it to the front.
    static void open(UpdateManager *manager);
    // Hides the window when there is one.
    static void closeShared();
    // Opens the window whenever manager asks for it.
    static void serve(UpdateManager *manager);

    // "LeafTarn – Software-Update", or the English title, by the kit's language now.
    static QString titleFor(UpdateManager *manager);

    UpdateView *view() const { return m_view; }

private:
    explicit UpdateWindow(UpdateManager *manager);

    static QPointer<UpdateWindow> &instance();

    UpdateView *m_view;
};
