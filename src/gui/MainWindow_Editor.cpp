// The details panel: showing, editing, saving, starting and deleting a
// contact. The address boxes and the mail and web buttons are
// ContactLinkControls, the photo is ContactPhotoBox.
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "core/store/DatabaseError.h"
#include "core/text/ListText.h"
#include "gui/ContactLinkControls.h"
#include "gui/ContactPhotoBox.h"
#include "gui/KeptLinesBox.h"
#include "gui/MainWindow.h"
#include "gui/MessageDialogs.h"
#include "gui/PanelText.h"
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

} // namespace

void MainWindow::SetupEditor()
{
    // Every field enables Save when it changes (Title, Role and Geolocation
    // included).
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (QLineEdit *edit = EditFor(i)) {
            // Qt's default limit would cut a longer value on Save.
            edit->setMaxLength(std::numeric_limits<int>::max());
            connect(edit, &QLineEdit::textChanged, this, &MainWindow::MarkContactEdited);
            edit->installEventFilter(this); // Ctrl+Z: TextBoxHistoryKey
        }
    }
    connect(ui->notesEdit, &QPlainTextEdit::textChanged, this, &MainWindow::MarkContactEdited);
    ui->notesEdit->installEventFilter(this);
    ContactLinkControls::Widgets links;
    links.home = {ui->homeAddressEdit, ui->editHomeAddressButton};
    links.work = {ui->workAddressEdit, ui->editWorkAddressButton};
    links.mail = {{{ui->email1Edit, ui->sendEmail1Button}, {ui->email2Edit, ui->sendEmail2Button},
        {ui->email3Edit, ui->sendEmail3Button}}};
    links.website = {ui->websiteEdit, ui->openWebsiteButton};
    links.birthday = ui->birthdayEdit;
    links.age = ui->LabelAge;
    m_links = new ContactLinkControls(links, this);
    connect(m_links, &ContactLinkControls::addressEdited, this, &MainWindow::MarkContactEdited);
    m_photoBox = new ContactPhotoBox(
        {ui->photoImage, ui->LabelPhoto, ui->clearPhotoAction, ui->loadPhotoAction, ui->savePhotoAction}, this);
    connect(m_photoBox, &ContactPhotoBox::edited, this, &MainWindow::MarkContactEdited);
    connect(ui->saveButton, &QPushButton::clicked, this, &MainWindow::onSaveButtonClicked);
    connect(ui->deleteButton, &QPushButton::clicked, this, &MainWindow::onDeleteButtonClicked);

    // Below the fields, inside their scroll area: a long list scrolls in
    // its own box and never pushes the fields out of view.
    m_keptBox = new KeptLinesBox(ui->fieldsScrollContents);
    ui->LayoutScroll->addWidget(m_keptBox);
    connect(m_keptBox, &KeptLinesBox::changed, this, &MainWindow::MarkContactEdited);
    SetupGroupPanel();
}

QLineEdit *MainWindow::EditFor(int infoTypeIndex) const
{
    const char *name = kEditNames[infoTypeIndex];
    return *name ? findChild<QLineEdit *>(QString::fromLatin1(name)) : nullptr;
}

void MainWindow::LoadContactDetails()
{
    const int book = m_workspace.book().activeBookNo();
    const int contact = m_workspace.book().activeContactNo();
    const auto &types = InfoTypes::all();
    ContactValues stored;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const QString value = m_workspace.GetContactValue(book, contact, types[size_t(i)]);
        stored[i] = value;
        if (i == kAddress || i == kAddressWork)
            m_links->setStoredAddress(i == kAddressWork, value);
        else if (i == kNotes)
            ui->notesEdit->setPlainText(value);
        else if (i == kPhoto)
            m_photoBox->show(ContactPhoto::FromStoredText(value));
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

void MainWindow::MarkContactEdited()
{
    ui->saveButton->setEnabled(true);
    m_contactEdited = true;
}

QString MainWindow::NotesText() const
{
    // The raw text keeps non-breaking spaces, which toPlainText() turns
    // into spaces; notes are stored with CR LF line breaks.
    QString text = ui->notesEdit->document()->toRawText();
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
    values[kAddress] = m_links->storedAddress(false);
    values[kAddressWork] = m_links->storedAddress(true);
    const QString notes = NotesText();
    values[kNotes] = notes == m_shownValues[kNotes] ? m_loadedValues[kNotes] : notes;
    values[kPhoto] = m_photoBox->photo().storedText();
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
        LoadContacts(m_workspace.book().activeBookNo(), m_workspace.book().activeContactNo());
}

MainWindow::EditsOutcome MainWindow::ResolveContactEdits()
{
    // A new contact whose boxes were emptied again holds nothing to lose.
    if (!m_contactEdited || (m_workspace.book().activeContactNo() == 0 && PanelIsEmpty()))
        return EditsOutcome::None;
    const int answer
        = MessageDialogs::AskYesNoCancel(this, Translate(QStringLiteral("Save the changes to this contact?")));
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        // A refused or failed save keeps the edits, as Cancel does.
        return SaveContact() ? EditsOutcome::Saved : EditsOutcome::Cancelled;
    case MessageDialogs::Answer::No:
        if (m_workspace.book().activeContactNo() > 0)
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
    const int edited = m_workspace.book().activeContactNo();
    for (int row : deletedRows) {
        if (edited > 0 && m_workspace.book().list().ContactNoAt(size_t(row)) == edited)
            return false;
    }
    return true;
}

void MainWindow::StartNewContact()
{
    const EditsOutcome edits = ResolveContactEdits();
    if (edits == EditsOutcome::Cancelled)
        return;
    StartBlankContact();
    ui->firstNameEdit->setFocus();
    if (edits == EditsOutcome::Saved)
        LoadContacts(m_workspace.book().activeBookNo(), 0);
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
    m_links->clearStoredAddresses();
    ui->notesEdit->setPlainText(QString());
    m_keptBox->setStored(QString());
    ShowContactGroups(QString());
    m_photoBox->show(ContactPhoto());
    RememberShownValues({});
    disableEditButtons();
    m_workspace.book().setActiveContactNo(0);
    m_selectItemAttached = true;
}

void MainWindow::onDeleteButtonClicked()
{
    if (m_workspace.book().activeContactNo() <= 0) {
        QApplication::beep();
        return;
    }
    const int book = m_workspace.book().activeBookNo();
    const int contact = m_workspace.book().activeContactNo();
    const QString name
        = ListText::BuildFullName(m_workspace.GetContactValue(book, contact, QStringLiteral("FirstName")),
            m_workspace.GetContactValue(book, contact, QStringLiteral("MiddleName")),
            m_workspace.GetContactValue(book, contact, QStringLiteral("LastName")));
    if (!MessageDialogs::ConfirmYesNo(
            this, Translate(QStringLiteral("Delete Contact?")) + QStringLiteral("\n\n") + name))
        return;
    m_workspace.DeleteActiveContact();
    RefreshDatabase();
}

void MainWindow::enableEditButtons()
{
    // Save follows typed edits, Delete a contact shown: an import that
    // changed nothing in the panel leaves both as they were.
    ui->saveButton->setEnabled(m_contactEdited);
    ui->deleteButton->setEnabled(m_workspace.book().activeContactNo() > 0);
}

void MainWindow::disableEditButtons()
{
    ui->saveButton->setEnabled(false);
    ui->deleteButton->setEnabled(false);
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
    else if (watched == ui->notesEdit)
        ownStep = undo ? ui->notesEdit->document()->isUndoAvailable() : ui->notesEdit->document()->isRedoAvailable();
    else
        return false;
    if (ownStep)
        return false;
    event->ignore();
    return true;
}
