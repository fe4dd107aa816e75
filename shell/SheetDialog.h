#pragma once

#include <QDialog>

class QVBoxLayout;

// A window-modal sheet of fixed width, tinted with the accent colour, whose height follows
// its content.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    SheetDialog(int width, QWidget *parent = nullptr);

    // The sheet's one column, without margins or spacing.
    QVBoxLayout *column() const { return m_column; }

protected:
    // Sets the height the content needs at the sheet's width.
    void fitHeight();
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_width;
    QVBoxLayout *m_column;
};
