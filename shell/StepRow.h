#pragma once

#include "shell/SetupStep.h"

#include <QAbstractButton>

// One row of the setup assistant's step list: a round indicator and the step's title, drawn
// after how the step stands to the current one.
class StepRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Standing { passed, current, ahead };

    explicit StepRow(SetupStep step, QWidget *parent = nullptr);

    SetupStep step() const { return m_step; }
    void setCurrent(SetupStep current);
    Standing standing() const;
    // What the indicator shows: a check mark for a passed step, else the raw value.
    bool showsCheckmark() const { return standing() == Standing::passed; }
    QString indicatorText() const;
    QFont titleFont() const;
    QColor titleColor() const;
    QColor indicatorFill() const;    // invalid: not filled
    QColor indicatorOutline() const; // invalid: no outline
    qreal opacity() const { return m_step == SetupStep::welcome ? 0.5 : 1; }

    static constexpr int rowHeight = 34;
    static constexpr int indicatorSide = 20;
    static constexpr int spacing = 10;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SetupStep m_step;
    SetupStep m_current;
};
