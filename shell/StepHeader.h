#pragma once

#include <QWidget>

class QLabel;

// The heading that opens every step of the setup assistant: a bold title and a secondary
// text that wraps onto as many lines as it needs.
class StepHeader : public QWidget {
    Q_OBJECT
public:
    StepHeader(const QString &title, const QString &text, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }

    static constexpr int spacing = 6;
    static constexpr int titleSize = 22;

private:
    QLabel *m_title;
    QLabel *m_text;
};
