/*
 * Builds the whole dialog in its constructor and leaves the outcome to the caller. The buttons end
 * in accept and reject of QDialog, and name hands back the text of the field neither trimmed nor
 * checked, so the caller has to validate it before a folder is made from it.
 */
#include "workspace/FolderNameDialog.h"

#include "platform/SymbolIcons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

FolderNameDialog::FolderNameDialog(const QString &parentName, QWidget *parent)
    : QDialog(parent), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("folderNameDialog"));
    setWindowTitle(QStringLiteral("Neuer Ordner"));

    auto *icon = new QLabel(this);
    // The style's message box size makes the icon match the system's own questions.
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(symbolIcon(QStringLiteral("folder.badge.plus")).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    auto *message = new QLabel(QStringLiteral("Neuer Ordner"), this);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto *informative = new QLabel(informativeText(parentName), this);
    informative->setWordWrap(true);
    informative->setObjectName(QStringLiteral("informativeText"));

    m_field->setObjectName(QStringLiteral("folderName"));
    m_field->setPlaceholderText(QStringLiteral("Ordnername"));
    m_field->setFixedSize(260, 24);

    auto *buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(QStringLiteral("Anlegen"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    m_create->setObjectName(QStringLiteral("createButton"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return in the name field presses the default button. With autoDefault off, the cancel button
    // does not take over that role when it gets the focus.
    m_create->setDefault(true);
    m_cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(message);
    text->addWidget(informative);
    text->addSpacing(4);
    text->addWidget(m_field);
    // The inner layouts are created without a parent; addLayout gives each to the layout around
    // it, which then owns it.
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(row);
    layout->addSpacing(8);
    layout->addWidget(buttons);

    m_field->setFocus();
}

QString FolderNameDialog::name() const
{
    return m_field->text();
}

QString FolderNameDialog::informativeText(const QString &parentName)
{
    return QStringLiteral("Name des Unterordners in „") + parentName + QStringLiteral("“:");
}
