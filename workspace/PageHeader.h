#pragma once

#include <QWidget>

class QLabel;

// The header with which a page opens: its title in bold at 26 points, a flexible gap of at
// least 12 points, the page's own actions at the trailing edge, and a divider below.
class PageHeader : public QWidget {
    Q_OBJECT

public:
    // The header takes actions (may be null) as its child.
    PageHeader(const QString &title, QWidget *actions, QWidget *parent = nullptr);

    QString title() const;
    QWidget *actions() const { return m_actions; }

private:
    QLabel *m_title;
    QWidget *m_actions;
};
