// The contact list: deferred loads, sorting, letter buttons, search and
// selection.
#include "core/i18n/Translator.h"
#include "core/text/ListText.h"
#include "gui/ContactListModel.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "ui_MainWindow.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>

#include <exception>

void MainWindow::SetupList()
{
    m_model = new ContactListModel(m_workspace.book().list(), this);
    ui->contactList->setModel(m_model);
    ui->contactList->setColumnHidden(ContactListModel::IdColumn, true);
    ui->contactList->setColumnHidden(ContactListModel::LastNameColumn, true);
    ui->contactList->horizontalHeader()->setSectionResizeMode(ContactListModel::FullNameColumn, QHeaderView::Stretch);
    // Fixed row heights keep the view from measuring 100,000 rows.
    QHeaderView *rows = ui->contactList->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(ui->contactList->fontMetrics().height() + 6);
    ui->contactList->setIconSize(QSize(16, 16));
    // Tab leaves the list for the next control; the arrow keys move in it.
    ui->contactList->setTabKeyNavigation(false);
    ui->searchEdit->installEventFilter(this);

    for (int i = 1; i <= 27; ++i)
        m_letterButtons << findChild<QPushButton *>(QStringLiteral("letterButton%1").arg(i));
    SetupGroupFilter();
    UpdateDeleteActions(); // nothing is chosen yet
}

void MainWindow::SetStatusText(const QString &text)
{
    StatusPanel->setText(text);
}

void MainWindow::LoadContacts(int bookNo, int contactNo)
{
    Q_UNUSED(bookNo) // the load reads the active book when it runs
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

void MainWindow::LoaderStep(int showContactNo, int nearRow)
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
        ShowServerStatus();
        m_model->setShowLastNameFirst(ui->sortByLastNameAction->isChecked());
        m_model->reload();

        UpdateDeleteActions();

        const ContactList &list = m_workspace.book().list();
        if (list.NewContactAfterLoad) {
            // After a deletion: the keys go on in the list, where Delete
            // and Undo act on contacts.
            m_workspace.book().setNewContactAfterLoad(false);
            ui->contactList->clearSelection();
            StartBlankContact();
            ui->contactList->setFocus();
            return;
        }
        if (showContactNo > 0 && !SelectContactRow(showContactNo) && nearRow >= 0) {
            if (list.ListRows.empty()) {
                StartBlankContact();
                ui->contactList->setFocus();
            } else {
                SelectListRow(std::min(nearRow, int(list.ListRows.size()) - 1));
            }
        }
        MatchPanelToList();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void MainWindow::MatchPanelToList()
{
    const int shown = m_workspace.book().activeContactNo();
    if (shown <= 0)
        return; // a new contact is in no list
    const int row = m_workspace.book().list().RowOf(shown);
    if (row >= 0) {
        // A reload forgets the selection; the shown contact is chosen again
        // without loading it anew (its edits stay) or moving the focus.
        if (!ui->contactList->selectionModel()->hasSelection())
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
        LoadContacts(m_workspace.book().activeBookNo(), m_workspace.book().activeContactNo());
        return;
    }
    StartBlankContact();
}

bool MainWindow::SelectContactRow(int contactNo)
{
    const int row = m_workspace.book().list().RowOf(contactNo);
    if (row < 0)
        return false;
    SelectListRow(row);
    return true;
}

void MainWindow::SelectRowsQuietly(const QList<int> &rows, int currentRow)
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
    QItemSelectionModel *model = ui->contactList->selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (currentRow >= 0) {
        const QModelIndex current = m_model->index(currentRow, 0);
        model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        ui->contactList->scrollTo(current, QAbstractItemView::EnsureVisible);
    }
    m_selectItemAttached = true;
    UpdateDeleteActions();
}

void MainWindow::SelectListRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    ui->contactList->clearSelection();
    ui->contactList->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui->contactList->scrollTo(index, QAbstractItemView::EnsureVisible);
    ui->contactList->setFocus();
}

void MainWindow::ShowError(const QString &error)
{
    if (!error.isEmpty())
        MessageDialogs::ShowMessage(this, error, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
}

void MainWindow::RefreshDatabase()
{
    m_workspace.RefreshDatabase();
    LoadContacts(m_workspace.book().activeBookNo(), 0);
}

void MainWindow::updateContactCount()
{
    SetStatusText(Translate(QStringLiteral("Number of Contacts: %s"))
                      .replace(QStringLiteral("%s"),
                          ListText::FormatThousands(qint64(m_workspace.book().list().ListRows.size()))));
}

void MainWindow::onSortByFirstNameActionTriggered()
{
    ui->sortByFirstNameAction->setChecked(true);
    SortList(false);
    m_workspace.settings().SetSort(QStringLiteral("FullName"));
}

void MainWindow::onSortByLastNameActionTriggered()
{
    ui->sortByLastNameAction->setChecked(true);
    SortList(true);
    m_workspace.settings().SetSort(QStringLiteral("LastName"));
}

void MainWindow::SortList(bool byLastName)
{
    // The selection follows the contacts to their new rows: a position
    // kept would point at another contact than the panel shows.
    const ContactList &list = m_workspace.book().list();
    QSet<int> selected;
    for (int row : SelectedRows())
        selected.insert(list.ContactNoAt(size_t(row)));
    const QModelIndex current = ui->contactList->selectionModel()->currentIndex();
    const int currentContact = current.isValid() ? list.ContactNoAt(size_t(current.row())) : 0;

    m_workspace.book().sortRows(byLastName);
    m_model->setShowLastNameFirst(byLastName);
    m_model->rowsReordered();

    QList<int> rows;
    int currentRow = -1;
    for (size_t i = 0; i < list.ListRows.size(); ++i) {
        const int contactNo = list.ListRows[i].contactNo;
        if (selected.contains(contactNo))
            rows << int(i);
        if (contactNo == currentContact && currentContact > 0)
            currentRow = int(i);
    }
    if (currentRow < 0 && !rows.isEmpty())
        currentRow = rows.first();
    SelectRowsQuietly(rows, currentRow);
}

void MainWindow::onLetterButtonClicked(QPushButton *button)
{
    const QString letter = button->text();
    highlightLetterButton(letter, button);
    m_workspace.book().setLetterFilter(letter);
    LoadContacts(m_workspace.book().activeBookNo(), 0);
}

void MainWindow::highlightLetterButton(const QString &letter, QPushButton *letterButton)
{
    const QFont regular = font();
    for (QPushButton *button : std::as_const(m_letterButtons))
        button->setFont(regular);
    if (m_workspace.book().list().LetterFilter != letter) {
        QFont highlight = regular;
        highlight.setBold(true);
        highlight.setPointSizeF(regular.pointSizeF() * 1.5);
        letterButton->setFont(highlight);
    }
}

bool MainWindow::onSearchEditKeyPressed(QObject *watched, QEvent *event)
{
    if (watched != ui->searchEdit || event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Down)
        return false;
    FocusListFromSearch();
    return true;
}

void MainWindow::FocusListFromSearch()
{
    ui->contactList->setFocus(Qt::TabFocusReason);
    // Down starts at the top of the list when no row is chosen yet.
    if (SelectedRows().isEmpty() && m_model->rowCount() > 0) {
        ui->contactList->selectionModel()->setCurrentIndex(
            m_model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void MainWindow::onSelectAllActionTriggered()
{
    m_selectItemAttached = false;
    ui->contactList->selectAll();
    m_selectItemAttached = true;
    updateContactCount();
    ui->contactList->setFocus();
}

QList<int> MainWindow::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : ui->contactList->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::UpdateDeleteActions()
{
    const bool chosen = ui->contactList->selectionModel()->hasSelection();
    ui->deleteAction->setEnabled(chosen);
}

void MainWindow::onContactListSelectionChanged()
{
    UpdateDeleteActions();
    if (!m_selectItemAttached)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const int chosen = m_workspace.book().list().ContactNoAt(size_t(rows.first()));
    if (m_contactEdited && chosen == m_workspace.book().activeContactNo())
        return; // the edited contact stays in the panel as it is
    const EditsOutcome edits = ResolveContactEdits();
    if (edits == EditsOutcome::Cancelled) {
        // The selection goes back to the contact the panel still shows.
        m_selectItemAttached = false;
        ui->contactList->clearSelection();
        if (m_workspace.book().activeContactNo() > 0)
            SelectContactRow(m_workspace.book().activeContactNo());
        m_selectItemAttached = true;
        return;
    }
    m_workspace.book().setActiveContactNo(chosen);
    LoadContactDetails();
    if (edits == EditsOutcome::Saved)
        LoadContacts(m_workspace.book().activeBookNo(), chosen); // the saved contact's row may have changed
}

void MainWindow::onBookComboChanged(int index)
{
    // Contact numbers count within a book: the panel's contact is none of
    // another book's.
    if (index != m_workspace.book().bookIndex()) {
        if (ResolveContactEdits() == EditsOutcome::Cancelled) {
            ui->bookCombo->setCurrentIndex(m_workspace.book().bookIndex());
            return;
        }
        StartBlankContact();
    }
    m_workspace.SelectBook(index);
    LoadContacts(m_workspace.book().activeBookNo(), 0);
}
