#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a grouped form: its title above a rounded box whose rows are parted by thin
// lines. Hidden rows take no room and no line.
class FormSection : public QWidget {
    Q_OBJECT

public:
    explicit FormSection(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // A row with the label at the leading edge and the control at the trailing edge.
    QWidget *addRow(const QString &label, QWidget *control);
    // A row that is all content, stretched across the box.
    QWidget *addRow(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *appendRow(QWidget *row);

    QLabel *m_title;
    QWidget *m_box;
    QVBoxLayout *m_rows;
    QList<QWidget *> m_rowWidgets;
};
