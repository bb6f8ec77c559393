// The details panel: showing a contact and starting a new one.
#include "core/store/InfoTypes.h"
#include "gui/TAppForm.h"
#include "ui_TAppForm.h"

namespace {

// The line edit of each information type, by position in InfoTypes::all();
// empty for the types shown otherwise (notes, photo).
constexpr const char *kEditNames[InfoTypes::kCount] = {
    "Edit1", "Edit2", "Edit3", "Edit19", "Edit20", "Edit4",  "Edit17", "Edit5", "Edit6", "Edit7", "Edit8",
    "Edit9", "Edit10", "Edit11", "Edit14", "Edit15", "Edit12", "Edit13", "Edit18", "",     "",
};

// These are positions in InfoTypes::all(). In kEditNames, 5 names "Edit4" and 6 names "Edit17";
// the loader fills those through ui so it can keep the raw address. The entry at 19 is empty.
constexpr int kAddress = 5;
constexpr int kAddressWork = 6;
constexpr int kNotes = 19;

// Each ";" becomes a space and the ends are trimmed: ";;Main St 5;Town;;" shows as "Main St 5
// Town", while "a;;b" keeps a double space.
QString flattenAddress(QString stored)
{
    return stored.replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
}

} // namespace

QLineEdit *TAppForm::EditFor(int infoTypeIndex) const
{
    // infoTypeIndex must lie in 0..kCount-1, since the table is not bounds-checked. An empty name,
    // or no child with that name, gives nullptr.
    const char *name = kEditNames[infoTypeIndex];
    return *name ? findChild<QLineEdit *>(QString::fromLatin1(name)) : nullptr;
}

void TAppForm::LoadContactDetails()
{
    const int book = m_workspace.ActiveBookNo;
    const int contact = m_workspace.ActiveContactNo;
    const auto &types = InfoTypes::all();
    // Addresses keep their stored ";"-joined value for later saving and show the flattened text.
    // Notes go to the memo. Any other type without a line edit is written as text into LabelPhoto.
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const QString value = m_workspace.GetContactValue(book, contact, types[size_t(i)]);
        if (i == kAddress) {
            m_storedAddress = value;
            ui->Edit4->setText(flattenAddress(value));
        } else if (i == kAddressWork) {
            m_storedAddressWork = value;
            ui->Edit17->setText(flattenAddress(value));
        } else if (i == kNotes) {
            ui->MemoNotes->setPlainText(value);
        } else if (QLineEdit *edit = EditFor(i)) {
            edit->setText(value);
        } else {
            ui->LabelPhoto->setText(value);
        }
    }
    // Save starts disabled because nothing is edited yet; Delete is then enabled again, since a
    // stored contact is shown.
    DisabledYap();
    ui->ButtonDelete->setEnabled(true);
}

void TAppForm::ButtonNewClick()
{
    m_selectItemAttached = false;
    ui->ListView1->clearSelection();
    // An invalid index with NoUpdate drops the current row without touching the now-empty
    // selection.
    ui->ListView1->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (QLineEdit *edit = EditFor(i))
            edit->clear();
    }
    m_storedAddress.clear();
    m_storedAddressWork.clear();
    ui->MemoNotes->clear();
    ui->LabelPhoto->clear();
    ui->Edit1->setFocus();
    DisabledYap();
    // Zero marks the panel as a new contact, so the next save does not overwrite the one shown
    // before.
    m_workspace.ActiveContactNo = 0;
    m_selectItemAttached = true;
}

void TAppForm::New1Click()
{
    ButtonNewClick();
}

void TAppForm::EnabledYap()
{
    ui->ButtonSave->setEnabled(true);
    ui->ButtonDelete->setEnabled(true);
}

void TAppForm::DisabledYap()
{
    ui->ButtonSave->setEnabled(false);
    ui->ButtonDelete->setEnabled(false);
}
