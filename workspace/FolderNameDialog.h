#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The question for a new subfolder's name: the message "Neuer Ordner", the folder it goes
// into, a name field that has the focus at once, and the buttons "Anlegen" (default) and
// "Abbrechen".
class FolderNameDialog : public QDialog {
    Q_OBJECT

public:
    // parentName is the last path component of the folder the new one goes into.
    explicit FolderNameDialog(const QString &parentName, QWidget *parent = nullptr);

    // The name as typed.
    QString name() const;
    QLineEdit *nameField() const { return m_field; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

    static QString informativeText(const QString &parentName);

private:
    QLineEdit *m_field;
    QPushButton *m_create;
    QPushButton *m_cancel;
};
