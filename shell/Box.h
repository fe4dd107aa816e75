#pragma once

#include "shell/RoundedPanel.h"

#include <QList>

class QVBoxLayout;

// The rounded panel the setup steps put their rows in: the window's background with a faint
// outline, its content stacked without spacing.
class Box : public RoundedPanel {
    Q_OBJECT
public:
    explicit Box(const QList<QWidget *> &content = {}, QWidget *parent = nullptr);

    // Replaces the content; the old widgets are hidden and deleted soon after.
    void setContent(const QList<QWidget *> &content);
    QList<QWidget *> content() const { return m_content; }

    static constexpr qreal cornerRadius = 10;
    static constexpr qreal outlineOpacity = 0.25;

private:
    QVBoxLayout *m_column;
    QList<QWidget *> m_content;
};
