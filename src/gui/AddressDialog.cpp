/*
 * Edits a stored address as one text box per component. setStoredValue splits the stored value
 * with AddressValue and fills the boxes in component order, and storedValue joins the box texts
 * back the same way. SetUp translates the form's texts and then derives mnemonics and accessible
 * names from the translated captions.
 */
#include "gui/AddressDialog.h"

#include "core/editor/AddressValue.h"
#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/Mnemonics.h"
#include "ui_AddressDialog.h"

#include <QLabel>

#include <limits>

AddressDialog::AddressDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::AddressDialog>())
{
    ui->setupUi(this);
    // The title bar has only a close button, and the size is fixed.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    SetUp();
    connect(ui->okButton, &QPushButton::clicked, this, &AddressDialog::onOkButtonClicked);
    connect(ui->cancelButton, &QPushButton::clicked, this, &AddressDialog::onCancelButtonClicked);
}

AddressDialog::~AddressDialog() = default;

void AddressDialog::SetUp()
{
    // The texts designed in the form are used as translation keys.
    setWindowTitle(Translate(windowTitle()));
    for (QLabel *label : findChildren<QLabel *>())
        label->setText(Translate(label->text()));
    ui->okButton->setText(Translate(ui->okButton->text()));
    ui->cancelButton->setText(Translate(ui->cancelButton->text()));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    // Qt's default limit would cut a longer component.
    for (int i = 0; i < AddressValue::kComponentCount; ++i)
        box(i)->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit *AddressDialog::box(int component) const
{
    // The array order is the component order of AddressValue, so the index must lie within these
    // seven boxes.
    QLineEdit *const boxes[] = {ui->poBoxEdit, ui->extendedEdit, ui->streetEdit, ui->cityEdit, ui->regionEdit,
        ui->postalCodeEdit, ui->countryEdit};
    return boxes[component];
}

void AddressDialog::setStoredValue(const QString &stored)
{
    const AddressValue::Components parts = AddressValue::Split(stored);
    for (int i = 0; i < AddressValue::kComponentCount; ++i)
        box(i)->setText(parts[size_t(i)]);
}

QString AddressDialog::storedValue() const
{
    AddressValue::Components parts;
    for (int i = 0; i < AddressValue::kComponentCount; ++i)
        parts[size_t(i)] = box(i)->text();
    return AddressValue::Join(parts);
}

void AddressDialog::onOkButtonClicked()
{
    accept();
}

void AddressDialog::onCancelButtonClicked()
{
    reject();
}
