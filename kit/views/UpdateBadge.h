#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class UpdateManager;

// The toolbar's notice of a newer release: a button that opens the update window, shown only
// while the manager holds a release; otherwise it takes no room.
class UpdateBadge : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBadge(UpdateManager *manager, QWidget *parent = nullptr);

    QToolButton *button() const { return m_button; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void applyColours();

    QPointer<UpdateManager> m_manager;
    QToolButton *m_button;
};
