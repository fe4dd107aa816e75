#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

// Release notes, verbatim and selectable, in a tinted rounded box; notes taller than the box's
// limit scroll inside it.
class UpdateNotesBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumTextHeight = 140;
    static constexpr int padding = 10;

    // contentWidth: the width the box gets in its view.
    explicit UpdateNotesBox(int contentWidth, QWidget *parent = nullptr);

    void setNotes(const QString &notes);
    QString notes() const;

    QLabel *textLabel() const { return m_text; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_contentWidth;
    QScrollArea *m_scroll;
    QLabel *m_text;
};
