// The contact list: deferred loads, sorting, letter buttons, search and
// selection.
#include "core/i18n/Translator.h"
#include "core/text/ListText.h"
#include "gui/ContactListModel.h"
#include "gui/MessageDialogs.h"
#include "gui/TAppForm.h"
#include "ui_TAppForm.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>

#include <exception>

void TAppForm::SetupList()
{
    m_model = new ContactListModel(m_workspace.List, this);
    ui->ListView1->setModel(m_model);
    ui->ListView1->setColumnHidden(ContactListModel::IdColumn, true);
    ui->ListView1->setColumnHidden(ContactListModel::LastNameColumn, true);
    ui->ListView1->horizontalHeader()->setSectionResizeMode(ContactListModel::FullNameColumn, QHeaderView::Stretch);
    // Fixed row heights keep the view from measuring 100,000 rows.
    QHeaderView *rows = ui->ListView1->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(ui->ListView1->fontMetrics().height() + 6);
    ui->ListView1->setIconSize(QSize(16, 16));
    // Tab leaves the list for the next control; the arrow keys move in it.
    ui->ListView1->setTabKeyNavigation(false);
    ui->SearchBox1->installEventFilter(this);

    for (int i = 1; i <= 27; ++i)
        m_letterButtons << findChild<QPushButton *>(QStringLiteral("Button%1").arg(i));
    SetupGroupFilter();
    UpdateDeleteActions(); // nothing is chosen yet
}

void TAppForm::SetStatusText(const QString &text)
{
    StatusPanel->setText(text);
}

void TAppForm::LoadContacts(int bookNo, int contactNo)
{
    Q_UNUSED(bookNo) // the load reads ActiveBookNo when it runs
    SetStatusText(Translate(QStringLiteral("Loading...")));
    StatusPanel->repaint();
    // Queued calls run one after another at the next return to the event
    // loop, each with the filters current at that moment.
    ++m_loadsQueued;
    QMetaObject::invokeMethod(
        this,
        [this, contactNo, nearRow = std::exchange(m_nearRowAfterLoad, -1)] {
            --m_loadsQueued;
            LoaderStep(contactNo, nearRow);
        },
        Qt::QueuedConnection);
}

void TAppForm::LoaderStep(int showContactNo, int nearRow)
{
    // A load queued before the close would open the deleted working
    // database again and leave it behind.
    if (m_closed)
        return;
    // Every change to the book is followed by a load.
    UpdateUndoActions();
    if (ImportRunning()) {
        // The import's worker holds the connection; the end of the import
        // runs the load.
        m_loadWaitingContactNo = showContactNo;
        return;
    }
    try {
        m_workspace.LoadNow();
        RefreshGroupFilter();
        KisiSayisiGoster();
        ShowServerStatus();
        m_model->setShowLastNameFirst(ui->LastName1->isChecked());
        m_model->reload();

        UpdateDeleteActions();

        ContactList &list = m_workspace.List;
        if (list.NewContactAfterLoad) {
            // After a deletion: the keys go on in the list, where Delete
            // and Undo act on contacts.
            list.NewContactAfterLoad = false;
            ui->ListView1->clearSelection();
            StartBlankContact();
            ui->ListView1->setFocus();
            return;
        }
        if (showContactNo > 0 && !SelectContactRow(showContactNo) && nearRow >= 0) {
            if (list.ListRows.empty()) {
                StartBlankContact();
                ui->ListView1->setFocus();
            } else {
                SelectListRow(std::min(nearRow, int(list.ListRows.size()) - 1));
            }
        }
        MatchPanelToList();
    } catch (const std::exception &e) {
        MyThreadTerminate(QString::fromUtf8(e.what()));
    }
}

void TAppForm::MatchPanelToList()
{
    const int shown = m_workspace.ActiveContactNo;
    if (shown <= 0)
        return; // a new contact is in no list
    const int row = m_workspace.List.RowOf(shown);
    if (row >= 0) {
        // A reload forgets the selection; the shown contact is chosen again
        // without loading it anew (its edits stay) or moving the focus.
        if (!ui->ListView1->selectionModel()->hasSelection())
            SelectRowsQuietly({row}, row);
        return;
    }
    // The filters hide the shown contact: the panel lets it go, so Save and
    // Delete can only act on what the list shows. Typed edits are asked
    // about first; Cancel keeps them in the panel.
    const EditsOutcome edits = ResolveContactEdits();
    if (edits == EditsOutcome::Cancelled)
        return;
    if (edits == EditsOutcome::Saved) {
        // The saved name may be one the filters keep.
        LoadContacts(m_workspace.ActiveBookNo, m_workspace.ActiveContactNo);
        return;
    }
    StartBlankContact();
}

bool TAppForm::SelectContactRow(int contactNo)
{
    const int row = m_workspace.List.RowOf(contactNo);
    if (row < 0)
        return false;
    SelectListRow(row);
    return true;
}

void TAppForm::SelectRowsQuietly(const QList<int> &rows, int currentRow)
{
    // Neighbouring rows become one range: selecting every row of a large
    // list stays one range instead of one per row.
    QItemSelection selection;
    int first = -1;
    int last = -2;
    const auto flush = [&] {
        if (first >= 0)
            selection.select(m_model->index(first, 0), m_model->index(last, ContactListModel::ColumnCount - 1));
    };
    for (int row : rows) {
        if (row != last + 1) {
            flush();
            first = row;
        }
        last = row;
    }
    flush();
    m_selectItemAttached = false;
    QItemSelectionModel *model = ui->ListView1->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (currentRow >= 0) {
        const QModelIndex current = m_model->index(currentRow, 0);
        model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        ui->ListView1->scrollTo(current, QAbstractItemView::EnsureVisible);
    }
    m_selectItemAttached = true;
    UpdateDeleteActions();
}

void TAppForm::SelectListRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    ui->ListView1->clearSelection();
    ui->ListView1->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->ListView1->scrollTo(index, QAbstractItemView::EnsureVisible);
    ui->ListView1->setFocus();
}

void TAppForm::MyThreadTerminate(const QString &error)
{
    if (!error.isEmpty())
        MessageDialogs::ShowMessage(this, error, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
}

void TAppForm::RefreshDatabase()
{
    m_workspace.RefreshDatabase();
    LoadContacts(m_workspace.ActiveBookNo, 0);
}

void TAppForm::KisiSayisiGoster()
{
    SetStatusText(
        Translate(QStringLiteral("Number of Contacts: %s"))
            .replace(QStringLiteral("%s"), ListText::FormatThousands(qint64(m_workspace.List.ListRows.size()))));
}

void TAppForm::FullName1Click()
{
    ui->FullName1->setChecked(true);
    SortList(false);
    m_workspace.settings().SetSort(QStringLiteral("FullName"));
}

void TAppForm::LastName1Click()
{
    ui->LastName1->setChecked(true);
    SortList(true);
    m_workspace.settings().SetSort(QStringLiteral("LastName"));
}

void TAppForm::SortList(bool byLastName)
{
    // The selection follows the contacts to their new rows: a position
    // kept would point at another contact than the panel shows.
    ContactList &list = m_workspace.List;
    QSet<int> selected;
    for (int row : SelectedRows())
        selected.insert(list.ContactNoAt(size_t(row)));
    const QModelIndex current = ui->ListView1->selectionModel()->currentIndex();
    const int currentContact = current.isValid() ? list.ContactNoAt(size_t(current.row())) : 0;

    m_workspace.SortByLastName = byLastName;
    if (byLastName)
        list.Column2Sort();
    else
        list.Column1Sort();
    m_model->setShowLastNameFirst(byLastName);
    m_model->rowsReordered();

    QList<int> rows;
    int currentRow = -1;
    for (size_t i = 0; i < list.ListRows.size(); ++i) {
        const int contactNo = list.ListRows[i].FNo;
        if (selected.contains(contactNo))
            rows << int(i);
        if (contactNo == currentContact && currentContact > 0)
            currentRow = int(i);
    }
    if (currentRow < 0 && !rows.isEmpty())
        currentRow = rows.first();
    SelectRowsQuietly(rows, currentRow);
}

void TAppForm::LetterButtonClick(QPushButton *button)
{
    const QString letter = button->text();
    DugmeFontDegistir(letter, button);
    m_workspace.List.LetterFilter = letter;
    LoadContacts(m_workspace.ActiveBookNo, 0);
}

void TAppForm::DugmeFontDegistir(const QString &harf, QPushButton *dugme)
{
    const QFont regular = font();
    for (QPushButton *button : std::as_const(m_letterButtons))
        button->setFont(regular);
    if (m_workspace.List.LetterFilter != harf) {
        QFont highlight = regular;
        highlight.setBold(true);
        highlight.setPointSizeF(regular.pointSizeF() * 1.5);
        dugme->setFont(highlight);
    }
}

bool TAppForm::SearchBox1KeyDown(QObject *watched, QEvent *event)
{
    if (watched != ui->SearchBox1 || event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Down)
        return false;
    FocusListFromSearch();
    return true;
}

void TAppForm::FocusListFromSearch()
{
    ui->ListView1->setFocus(Qt::TabFocusReason);
    // Down starts at the top of the list when no row is chosen yet.
    if (SelectedRows().isEmpty() && m_model->rowCount() > 0) {
        ui->ListView1->selectionModel()->setCurrentIndex(
            m_model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TAppForm::SelectAll1Click()
{
    m_selectItemAttached = false;
    ui->ListView1->selectAll();
    m_selectItemAttached = true;
    KisiSayisiGoster();
}

void TAppForm::SelectAll2Click()
{
    SelectAll1Click();
    ui->ListView1->setFocus();
}

QList<int> TAppForm::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : ui->ListView1->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TAppForm::UpdateDeleteActions()
{
    const bool chosen = ui->ListView1->selectionModel()->hasSelection();
    ui->Delete1->setEnabled(chosen);
    ui->Delete2->setEnabled(chosen);
}

void TAppForm::ListView1SelectItem()
{
    UpdateDeleteActions();
    if (!m_selectItemAttached)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const int chosen = m_workspace.List.ContactNoAt(size_t(rows.first()));
    if (m_contactEdited && chosen == m_workspace.ActiveContactNo)
        return; // the edited contact stays in the panel as it is
    const EditsOutcome edits = ResolveContactEdits();
    if (edits == EditsOutcome::Cancelled) {
        // The selection goes back to the contact the panel still shows.
        m_selectItemAttached = false;
        ui->ListView1->clearSelection();
        if (m_workspace.ActiveContactNo > 0)
            SelectContactRow(m_workspace.ActiveContactNo);
        m_selectItemAttached = true;
        return;
    }
    m_workspace.ActiveContactNo = chosen;
    LoadContactDetails();
    if (edits == EditsOutcome::Saved)
        LoadContacts(m_workspace.ActiveBookNo, chosen); // the saved contact's row may have changed
}

void TAppForm::ComboBox1Change(int index)
{
    // Contact numbers count within a book: the panel's contact is none of
    // another book's.
    if (index != m_workspace.BookIndex) {
        if (ResolveContactEdits() == EditsOutcome::Cancelled) {
            ui->ComboBox1->setCurrentIndex(m_workspace.BookIndex);
            return;
        }
        StartBlankContact();
    }
    m_workspace.SelectBook(index);
    LoadContacts(m_workspace.ActiveBookNo, 0);
}
