#pragma once

#include <QWidget>

class TarnCrown;
class StyledTextView;

// The brand strip: a gold rule across the full width, below it the crown and the tagline.
class TarnFooter : public QWidget {
    Q_OBJECT
public:
    explicit TarnFooter(QWidget *parent = nullptr);

    static constexpr qreal crownWidth = 14;

    TarnCrown *crown() const { return m_crown; }
    StyledTextView *slogan() const { return m_slogan; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TarnCrown *m_crown;
    StyledTextView *m_slogan;
};
