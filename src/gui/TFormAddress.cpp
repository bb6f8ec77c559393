/*
 * A dialog that edits an address as separate components, one line edit per component, with the
 * boxes named Edit1 onward, up to AddressValue::kComponentCount. setStoredValue splits a stored
 * string into the boxes, and storedValue joins them back, both through AddressValue, so the stored
 * form is the one that class defines. Button1 accepts and Button2 rejects.
 */
#include "gui/TFormAddress.h"

#include "core/editor/AddressValue.h"
#include "core/i18n/Translator.h"
#include "gui/AccessibleNames.h"
#include "gui/Mnemonics.h"
#include "ui_TFormAddress.h"

#include <QLabel>

#include <limits>

TFormAddress::TFormAddress(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFormAddress>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    FormCreate();
    connect(ui->Button1, &QPushButton::clicked, this, &TFormAddress::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TFormAddress::Button2Click);
}

TFormAddress::~TFormAddress() = default;

void TFormAddress::FormCreate()
{
    setWindowTitle(Translate(windowTitle()));
    // Labels, title and buttons hold their untranslated designer text, which is replaced here by
    // its translation.
    for (QLabel *label : findChildren<QLabel *>())
        label->setText(Translate(label->text()));
    ui->Button1->setText(Translate(ui->Button1->text()));
    ui->Button2->setText(Translate(ui->Button2->text()));
    Mnemonics::AddToButtons(this);
    AccessibleNames::Assign(this);
    // Qt's default limit would cut a longer component.
    for (int i = 0; i < AddressValue::kComponentCount; ++i)
        box(i)->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit *TFormAddress::box(int component) const
{
    // Components count from 0 while box names count from 1, so component 2 is Edit3.
    return findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(component + 1));
}

void TFormAddress::setStoredValue(const QString &stored)
{
    const AddressValue::Components parts = AddressValue::Split(stored);
    for (int i = 0; i < AddressValue::kComponentCount; ++i)
        box(i)->setText(parts[size_t(i)]);
}

QString TFormAddress::storedValue() const
{
    AddressValue::Components parts;
    for (int i = 0; i < AddressValue::kComponentCount; ++i)
        parts[size_t(i)] = box(i)->text();
    return AddressValue::Join(parts);
}

void TFormAddress::Button1Click()
{
    accept();
}

void TFormAddress::Button2Click()
{
    reject();
}
