#pragma once

#include "shell/SetupStep.h"

#include <QList>
#include <QWidget>

class StepRow;

// The column of steps on the left of the setup assistant, optionally headed by the brand
// line. A click on a row other than "Willkommen" chooses that step; the list only reports it,
// the assistant holds the step.
class StepList : public QWidget {
    Q_OBJECT
public:
    StepList(SetupStep step, bool showsBrand, QWidget *parent = nullptr);

    SetupStep step() const { return m_step; }
    // Redraws the rows for the current step.
    void setStep(SetupStep step);
    bool showsBrand() const { return m_brand != nullptr; }
    QWidget *brandHeader() const { return m_brand; }
    StepRow *row(SetupStep step) const;

    static constexpr int listWidth = 200;
    static constexpr int horizontalPadding = 20;
    static constexpr int verticalPadding = 24;
    static constexpr int rowSpacing = 2;
    static constexpr int brandSpacing = 8;
    static constexpr int brandPadding = 18;
    static constexpr qreal backgroundOpacity = 0.35;

signals:
    // A row was clicked; welcome is never chosen.
    void stepChosen(SetupStep step);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SetupStep m_step;
    QWidget *m_brand = nullptr;
    QList<StepRow *> m_rows;
};
