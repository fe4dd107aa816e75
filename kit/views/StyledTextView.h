#pragma once

#include "kit/views/StyledText.h"

#include <QWidget>

// Shows a StyledText on one line in the widget's font; the plain pieces in the primary or the
// secondary text colour.
class StyledTextView : public QWidget {
    Q_OBJECT
public:
    explicit StyledTextView(StyledText text, QWidget *parent = nullptr);

    const StyledText &text() const { return m_text; }
    void setSecondary(bool secondary);
    bool isSecondary() const { return m_secondary; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StyledText m_text;
    bool m_secondary = false;
};
