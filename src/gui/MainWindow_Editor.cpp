// The details panel: showing, editing, saving, starting and deleting a
// contact; the address boxes and the mail and web buttons.
#include "core/editor/Birthday.h"
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "core/store/DatabaseError.h"
#include "core/text/ListText.h"
#include "gui/DesktopLinks.h"
#include "gui/KeptLinesBox.h"
#include "gui/MessageDialogs.h"
#include "gui/PanelText.h"
#include "gui/MainWindow.h"
#include "gui/AddressDialog.h"
#include "ui_MainWindow.h"

#include <QKeyEvent>

#include <limits>

namespace {

// The line edit of each information type, by position in InfoTypes::all();
// empty for the types shown otherwise (notes, photo).
constexpr const char *kEditNames[InfoTypes::kCount] = {
    "firstNameEdit",
    "middleNameEdit",
    "lastNameEdit",
    "prefixEdit",
    "suffixEdit",
    "homeAddressEdit",
    "workAddressEdit",
    "organizationEdit",
    "cellPhoneEdit",
    "homePhoneEdit",
    "workPhoneEdit",
    "email1Edit",
    "email2Edit",
    "email3Edit",
    "websiteEdit",
    "birthdayEdit",
    "titleEdit",
    "roleEdit",
    "geolocationEdit",
    "",
    "",
    "",
    "",
};

constexpr int kAddress = 5;
constexpr int kAddressWork = 6;
constexpr int kOrganization = 7;
constexpr int kNotes = 19;
constexpr int kPhoto = 20;
constexpr int kOther = InfoTypes::kOtherProperties;
constexpr int kSources = InfoTypes::kSourceLines; // never shown: kept as loaded
constexpr int kNameFields[] = {0, 1, 2, 3, 4}; // first, middle, last, prefix, suffix

// Keys that open the address editor from a read-only address box.
bool opensAddressEditor(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::KeypadModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const int k = key->key();
    return (k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space
        || k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Home || k == Qt::Key_End;
}

// The text with blanks and control characters removed from both ends.
QString trimmedLink(const QString &text)
{
    return ListText::TrimControl(text);
}

} // namespace

void MainWindow::SetupEditor()
{
    // Every field enables Save when it changes (Title, Role and Geolocation
    // included).
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (QLineEdit *edit = EditFor(i)) {
            // Qt's default limit would cut a longer value on Save.
            edit->setMaxLength(std::numeric_limits<int>::max());
            connect(edit, &QLineEdit::textChanged, this, &MainWindow::DoModifiedContact);
            edit->installEventFilter(this); // Ctrl+Z: TextBoxHistoryKey
        }
    }
    connect(ui->MemoNotes, &QPlainTextEdit::textChanged, this, &MainWindow::DoModifiedContact);
    ui->MemoNotes->installEventFilter(this);
    const std::pair<QLineEdit *, QWidget *> mailBoxes[]
        = {{ui->email1Edit, ui->sendEmail1Button}, {ui->email2Edit, ui->sendEmail2Button}, {ui->email3Edit, ui->sendEmail3Button}};
    for (const auto &[edit, button] : mailBoxes) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit, button] { ShowSendButton(edit, button); });
        connect(static_cast<QToolButton *>(button), &QToolButton::clicked, this,
            [this, edit] { OpenContactLink(QStringLiteral("mailto:") + trimmedLink(edit->text())); });
    }
    connect(ui->websiteEdit, &QLineEdit::textChanged, this, &MainWindow::onWebsiteEditChanged);
    connect(ui->birthdayEdit, &QLineEdit::textChanged, this, &MainWindow::onBirthdayEditChanged);
    connect(ui->openWebsiteButton, &QToolButton::clicked, this, [this] { OpenContactLink(trimmedLink(ui->websiteEdit->text())); });
    connect(ui->saveButton, &QPushButton::clicked, this, &MainWindow::onSaveButtonClicked);
    connect(ui->deleteButton, &QPushButton::clicked, this, &MainWindow::onDeleteButtonClicked);
    connect(ui->editHomeAddressButton, &QToolButton::clicked, this, &MainWindow::onEditHomeAddressClicked);
    connect(ui->editWorkAddressButton, &QToolButton::clicked, this, &MainWindow::onEditWorkAddressClicked);
    ui->homeAddressEdit->installEventFilter(this);
    ui->workAddressEdit->installEventFilter(this);

    // Below the fields, inside their scroll area: a long list scrolls in
    // its own box and never pushes the fields out of view.
    m_keptBox = new KeptLinesBox(ui->fieldsScrollContents);
    ui->LayoutScroll->addWidget(m_keptBox);
    connect(m_keptBox, &KeptLinesBox::changed, this, &MainWindow::DoModifiedContact);
    SetupGroupPanel();
}

QLineEdit *MainWindow::EditFor(int infoTypeIndex) const
{
    const char *name = kEditNames[infoTypeIndex];
    return *name ? findChild<QLineEdit *>(QString::fromLatin1(name)) : nullptr;
}

void MainWindow::LoadContactDetails()
{
    const int book = m_workspace.ActiveBookNo;
    const int contact = m_workspace.ActiveContactNo;
    const auto &types = InfoTypes::all();
    ContactValues stored;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const QString value = m_workspace.GetContactValue(book, contact, types[size_t(i)]);
        stored[i] = value;
        if (i == kAddress || i == kAddressWork)
            SetStoredAddress(i == kAddressWork, value);
        else if (i == kNotes)
            ui->MemoNotes->setPlainText(value);
        else if (i == kPhoto)
            ShowPhoto(ContactPhoto::FromStoredText(value));
        else if (i == kOther)
            m_keptBox->setStored(value);
        else if (i == kOrganization)
            EditFor(i)->setText(PanelText::OrganizationLine(value));
        else if (i != kSources)
            EditFor(i)->setText(value);
    }
    ShowContactGroups(stored[kOther]);
    RememberShownValues(stored);
    disableEditButtons();
    ui->deleteButton->setEnabled(true);
}

void MainWindow::RememberShownValues(const ContactValues &stored)
{
    m_loadedValues = stored;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (QLineEdit *edit = EditFor(i))
            m_shownValues[i] = edit->text();
    }
    m_shownValues[kNotes] = NotesText();
    m_shownValues[kOther] = m_keptBox->stored();
    m_contactEdited = false;
}

void MainWindow::SetStoredAddress(bool work, const QString &stored)
{
    (work ? m_storedAddressWork : m_storedAddress) = stored;
    QLineEdit *box = work ? ui->workAddressEdit : ui->homeAddressEdit;
    box->setText(PanelText::AddressLine(stored));
    box->setCursorPosition(0); // show where the address starts
}

void MainWindow::DoModifiedContact()
{
    ui->saveButton->setEnabled(true);
    m_contactEdited = true;
}

QString MainWindow::NotesText() const
{
    // The raw text keeps non-breaking spaces, which toPlainText() turns
    // into spaces; notes are stored with CR LF line breaks.
    QString text = ui->MemoNotes->document()->toRawText();
    static const QString crlf = QStringLiteral("\r\n");
    text.replace(QChar::ParagraphSeparator, crlf);
    text.replace(QChar::LineSeparator, crlf);
    return text;
}

ContactValues MainWindow::PanelValues() const
{
    // A box that still shows what was loaded gives back the stored value:
    // the widgets may show a value otherwise than it is stored (line
    // breaks), and an untouched contact must save as it was.
    ContactValues values;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (QLineEdit *edit = EditFor(i))
            values[i] = edit->text() == m_shownValues[i] ? m_loadedValues[i] : edit->text();
    }
    values[kAddress] = m_storedAddress;
    values[kAddressWork] = m_storedAddressWork;
    const QString notes = NotesText();
    values[kNotes] = notes == m_shownValues[kNotes] ? m_loadedValues[kNotes] : notes;
    values[kPhoto] = m_photo.storedText();
    const QString kept = m_keptBox->stored();
    values[kOther] = kept == m_shownValues[kOther] ? m_loadedValues[kOther] : kept;
    values[kSources] = m_loadedValues[kSources];
    return values;
}

bool MainWindow::PanelIsEmpty() const
{
    // Addresses count by what the boxes show: an address saved from an
    // empty editor holds only separators.
    const ContactValues values = PanelValues();
    for (int i = 0; i < kSources; ++i) {
        const QString &shown = (i == kAddress || i == kAddressWork) ? EditFor(i)->text() : values[i];
        if (!shown.isEmpty())
            return false;
    }
    return true;
}

bool MainWindow::SaveContact()
{
    if (PanelIsEmpty()) {
        QApplication::beep();
        return false;
    }
    for (int i : kNameFields) {
        QLineEdit *edit = EditFor(i);
        if (edit->text().contains(QLatin1Char(';')))
            edit->setText(QString(edit->text()).replace(QLatin1Char(';'), QLatin1Char(' ')));
    }
    const ContactValues values = PanelValues();
    try {
        m_workspace.SaveActiveContact(values);
    } catch (const DatabaseError &e) {
        MessageDialogs::ShowMessage(
            this, QString::fromUtf8(e.what()), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return false;
    }
    RememberShownValues(values);
    disableEditButtons();
    ui->deleteButton->setEnabled(true);
    UpdateUndoActions();
    return true;
}

void MainWindow::onSaveButtonClicked()
{
    if (SaveContact())
        LoadContacts(m_workspace.ActiveBookNo, m_workspace.ActiveContactNo);
}

MainWindow::EditsOutcome MainWindow::ResolveContactEdits()
{
    // A new contact whose boxes were emptied again holds nothing to lose.
    if (!m_contactEdited || (m_workspace.ActiveContactNo == 0 && PanelIsEmpty()))
        return EditsOutcome::None;
    const int answer
        = MessageDialogs::AskYesNoCancel(this, Translate(QStringLiteral("Save the changes to this contact?")));
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        // A refused or failed save keeps the edits, as Cancel does.
        return SaveContact() ? EditsOutcome::Saved : EditsOutcome::Cancelled;
    case MessageDialogs::Answer::No:
        if (m_workspace.ActiveContactNo > 0)
            LoadContactDetails();
        else
            StartBlankContact();
        return EditsOutcome::Discarded;
    default:
        return EditsOutcome::Cancelled;
    }
}

bool MainWindow::DeletionDropsEdits(const QList<int> &deletedRows) const
{
    // Deleting list rows starts a blank contact afterwards; only deleting
    // the edited contact itself makes its edits moot.
    const int edited = m_workspace.ActiveContactNo;
    for (int row : deletedRows) {
        if (edited > 0 && m_workspace.List.ContactNoAt(size_t(row)) == edited)
            return false;
    }
    return true;
}

void MainWindow::onNewButtonClicked()
{
    const EditsOutcome edits = ResolveContactEdits();
    if (edits == EditsOutcome::Cancelled)
        return;
    StartBlankContact();
    ui->firstNameEdit->setFocus();
    if (edits == EditsOutcome::Saved)
        LoadContacts(m_workspace.ActiveBookNo, 0);
}

void MainWindow::StartBlankContact()
{
    m_selectItemAttached = false;
    ui->contactList->clearSelection();
    ui->contactList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // setText, unlike clear(), leaves nothing in a box's own undo: Ctrl+Z
    // there must not bring back the previous contact's text as if typed.
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (QLineEdit *edit = EditFor(i))
            edit->setText(QString());
    }
    m_storedAddress.clear();
    m_storedAddressWork.clear();
    ui->MemoNotes->setPlainText(QString());
    m_keptBox->setStored(QString());
    ShowContactGroups(QString());
    onClearPhotoActionTriggered();
    RememberShownValues({});
    disableEditButtons();
    m_workspace.ActiveContactNo = 0;
    m_selectItemAttached = true;
}

void MainWindow::onNewContactActionTriggered()
{
    onNewButtonClicked();
}

void MainWindow::onDeleteButtonClicked()
{
    if (m_workspace.ActiveContactNo <= 0) {
        QApplication::beep();
        return;
    }
    const int book = m_workspace.ActiveBookNo;
    const int contact = m_workspace.ActiveContactNo;
    const QString name
        = ListText::BuildFullName(m_workspace.GetContactValue(book, contact, QStringLiteral("FirstName")),
            m_workspace.GetContactValue(book, contact, QStringLiteral("MiddleName")),
            m_workspace.GetContactValue(book, contact, QStringLiteral("LastName")));
    if (!MessageDialogs::ConfirmYesNo(
            this, Translate(QStringLiteral("Delete Contact?")) + QStringLiteral("\n\n") + name))
        return;
    m_workspace.DeleteActiveContact();
    m_workspace.UnsavedChanges = true;
    m_workspace.List.NewContactAfterLoad = true;
    RefreshDatabase();
}

void MainWindow::enableEditButtons()
{
    // Save follows typed edits, Delete a contact shown: an import that
    // changed nothing in the panel leaves both as they were.
    ui->saveButton->setEnabled(m_contactEdited);
    ui->deleteButton->setEnabled(m_workspace.ActiveContactNo > 0);
}

void MainWindow::disableEditButtons()
{
    ui->saveButton->setEnabled(false);
    ui->deleteButton->setEnabled(false);
}

void MainWindow::ShowSendButton(QLineEdit *edit, QWidget *button)
{
    button->setVisible(edit->text().contains(QLatin1Char('@')));
}

void MainWindow::onWebsiteEditChanged()
{
    ui->openWebsiteButton->setVisible(ui->websiteEdit->text().toLower().startsWith(QLatin1String("http")));
}

void MainWindow::onBirthdayEditChanged()
{
    const QString caption = Birthday::ageText(ui->birthdayEdit->text());
    ui->LabelAge->setText(caption);
    ui->LabelAge->setVisible(!caption.isEmpty());
}

void MainWindow::OpenContactLink(const QString &address)
{
    // Only mail and web addresses reach the desktop; anything else in a
    // contact's field is ignored.
    if (!DesktopLinks::Open(QUrl(address, QUrl::TolerantMode)))
        QApplication::beep();
}

void MainWindow::onEditHomeAddressClicked()
{
    EditAddress(false);
}

void MainWindow::onEditWorkAddressClicked()
{
    EditAddress(true);
}

void MainWindow::EditAddress(bool work)
{
    AddressDialog dialog(this);
    dialog.setStoredValue(work ? m_storedAddressWork : m_storedAddress);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetStoredAddress(work, dialog.storedValue());
    DoModifiedContact();
}

bool MainWindow::TextBoxHistoryKey(QObject *watched, QEvent *event)
{
    // A text box claims Undo's and Redo's keys before the window's
    // shortcuts see them (ShortcutOverride). It keeps them only while it
    // has typing of its own to take back or bring again; otherwise they
    // reach the book's Undo and Redo.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    const bool undo = ui->undoAction->shortcuts().contains(pressed);
    if (!undo && !ui->redoAction->shortcuts().contains(pressed))
        return false;
    bool ownStep = false;
    if (const auto *line = qobject_cast<QLineEdit *>(watched))
        ownStep = undo ? line->isUndoAvailable() : line->isRedoAvailable();
    else if (watched == ui->MemoNotes)
        ownStep = undo ? ui->MemoNotes->document()->isUndoAvailable() : ui->MemoNotes->document()->isRedoAvailable();
    else
        return false;
    if (ownStep)
        return false;
    event->ignore();
    return true;
}

bool MainWindow::AddressKeyDown(QObject *watched, QEvent *event)
{
    if ((watched != ui->homeAddressEdit && watched != ui->workAddressEdit) || event->type() != QEvent::KeyPress)
        return false;
    if (!opensAddressEditor(static_cast<QKeyEvent *>(event)))
        return false;
    (watched == ui->homeAddressEdit ? ui->editHomeAddressButton : ui->editWorkAddressButton)->click();
    return true;
}
