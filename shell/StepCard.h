#pragma once

#include "shell/RoundedPanel.h"

#include <QString>

class QLabel;

// One numbered step of the stack tutorial: a drawing, a badge with the number, the title and
// a short text, on a faint rounded card.
class StepCard : public RoundedPanel {
    Q_OBJECT
public:
    // Takes ownership of picture.
    StepCard(int number, const QString &title, const QString &text, QWidget *picture,
             QWidget *parent = nullptr);

    int number() const { return m_number; }
    QWidget *picture() const { return m_picture; }

    static constexpr int cardWidth = 196;
    static constexpr int padding = 14;
    static constexpr int pictureHeight = 120;
    static constexpr int badgeSide = 22;

private:
    int m_number;
    QWidget *m_picture;
};
