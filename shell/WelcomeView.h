#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The setup assistant's first screen: logo, greeting, what the program does, four feature
// labels, and the two ways on. Return starts the guided setup.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    WelcomeView(Action start, Action skip, QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_startButton; }
    QPushButton *skipButton() const { return m_skipButton; }
    QLabel *description() const { return m_description; }

    static constexpr int spacing = 22;
    static constexpr int logoSize = 112;
    static constexpr int descriptionWidth = 560;
    static constexpr int footerGap = 14;

private:
    Action m_start;
    Action m_skip;
    QPushButton *m_startButton;
    QPushButton *m_skipButton;
    QLabel *m_description;
};
