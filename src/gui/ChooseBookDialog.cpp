/*
 * Shows a list of address book names and lets the user pick one; chosen gives the picked row's
 * index once the dialog is accepted.
 */
#include "gui/ChooseBookDialog.h"

#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ChooseBookDialog::ChooseBookDialog(const QStringList &names, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ChooseBookDialog"));
    setWindowTitle(Translate(QStringLiteral("Open Server Address Book")));
    m_list->setObjectName(QStringLiteral("ListBooks"));
    m_list->addItems(names);
    // The first row is preselected, so an immediate OK chooses it. With no names, no row is
    // current.
    m_list->setCurrentRow(0);

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(Translate(QStringLiteral("Address book:")), this);
    // Making the list the label's buddy lets AccessibleNames name the list from this label.
    label->setBuddy(m_list);
    layout->addWidget(label);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonBox"));
    buttons->button(QDialogButtonBox::Ok)->setText(Translate(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(QStringLiteral("Cancel")));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click on a name accepts the dialog with that row current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    AccessibleNames::Assign(this);
}

int ChooseBookDialog::chosen() const
{
    // This is the row index into the names given to the constructor, or -1 if no row is current.
    return m_list->currentRow();
}
