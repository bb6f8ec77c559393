// Deleting the selected contacts and the duplicates among the listed ones.
#include "core/i18n/Translator.h"
#include "core/store/DatabaseError.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "ui_MainWindow.h"

#include <algorithm>

namespace {

// Translation runs before the count is filled in, so the translated text keeps its %s; for
// example, 3 gives "Delete 3 Duplicate Contacts?", while 1 uses the singular text unchanged.
QString countedQuestion(qsizetype count, const char *one, const char *many)
{
    if (count == 1)
        return Translate(QString::fromLatin1(one));
    return Translate(QString::fromLatin1(many)).replace(QStringLiteral("%s"), QString::number(count));
}

} // namespace

void MainWindow::onDeleteActionTriggered()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // The question is built before DeleteRows, which may save edits, shows it only after any edits
    // are resolved.
    DeleteRows(rows, DeleteRowsQuestion(rows));
}

QString MainWindow::DeleteRowsQuestion(const QList<int> &rows) const
{
    // The names as the list shows them, so the question names what the
    // user sees chosen; a long selection names only its first rows.
    constexpr qsizetype kNamesShown = 5;
    // Captions follow the list's current name order, so the names read as the list shows them.
    const bool byLastName = ui->sortByLastNameAction->isChecked();
    QString question = rows.size() == 1 ? Translate(QStringLiteral("Delete Selected Contact?"))
                                        : Translate(QStringLiteral("Delete Selected %s Contacts?"))
                                              .replace(QStringLiteral("%s"), QString::number(rows.size()));
    // This newline and the newline before each name leave one blank line between the question and
    // the names.
    question += QLatin1Char('\n');
    // With 7 rows selected, the first 5 captions are listed, followed by "and 2 more".
    for (qsizetype i = 0; i < std::min(rows.size(), kNamesShown); ++i)
        question += QLatin1Char('\n') + m_workspace.book().list().Caption(size_t(rows[i]), byLastName);
    if (rows.size() > kNamesShown) {
        question += QLatin1Char('\n')
            + Translate(QStringLiteral("and %s more"))
                  .replace(QStringLiteral("%s"), QString::number(rows.size() - kNamesShown));
    }
    return question;
}

void MainWindow::DeleteRows(const QList<int> &rows, const QString &question)
{
    // The panel starts a blank contact after the deletion: edits of a
    // contact that stays are offered for saving first.
    EditsOutcome edits = EditsOutcome::None;
    // When the edited contact is itself among the rows, its edits are dropped without asking.
    if (DeletionDropsEdits(rows)) {
        edits = ResolveContactEdits();
        if (edits == EditsOutcome::Cancelled)
            return;
    }
    if (!MessageDialogs::ConfirmYesNo(this, question)) {
        // The save has changed the store although nothing was deleted, so the list is reloaded to
        // show the saved contact.
        if (edits == EditsOutcome::Saved)
            LoadContacts(m_workspace.book().activeBookNo(), m_workspace.book().activeContactNo());
        return;
    }
    try {
        m_workspace.DeleteListRows(rows);
    } catch (const DatabaseError &e) {
        MessageDialogs::ShowMessage(
            this, QString::fromUtf8(e.what()), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
    }
    // This runs after a failed deletion too, so the list shows whatever the store now holds.
    RefreshDatabase();
}

void MainWindow::onDeleteDuplicatesActionTriggered()
{
    Workspace::DuplicateCopies copies;
    try {
        copies = m_workspace.FindDuplicateCopies();
    } catch (const std::exception &e) {
        MessageDialogs::ShowMessage(
            this, QString::fromUtf8(e.what()), QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return;
    }
    // Contacts that only share a name are different people, or hold what
    // a merge must keep: they are left for Find Duplicates.
    const QString differing = copies.differing == 0 ? QString()
                                                    : QStringLiteral("\n\n")
            + Translate(QStringLiteral("%s more share a name but hold other values; Find Duplicates... reviews them."))
                  .replace(QStringLiteral("%s"), QString::number(copies.differing));
    // The note about contacts that only share a name is shown even when nothing can be deleted.
    if (copies.rows.isEmpty()) {
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("No duplicate items found!")) + differing,
            Translate(QStringLiteral("INFORMATION")), MessageDialogs::Kind::Information);
        return;
    }
    constexpr qsizetype kNamesShown = 10;
    QStringList names;
    // At most 10 names are listed, and a blank or whitespace-only name reads as (Unnamed).
    for (qsizetype i = 0; i < copies.names.size() && i < kNamesShown; ++i) {
        const QString name = copies.names[i].trimmed();
        names.append(name.isEmpty() ? Translate(QStringLiteral("(Unnamed)")) : name);
    }
    if (copies.names.size() > kNamesShown)
        names.append(Translate(QStringLiteral("and %s more"))
                         .replace(QStringLiteral("%s"), QString::number(copies.names.size() - kNamesShown)));
    // The count in the question comes from the rows to delete, not from the names listed.
    const QString question
        = countedQuestion(copies.rows.size(), "Delete 1 Duplicate Contact?", "Delete %s Duplicate Contacts?")
        + QStringLiteral("\n\n") + names.join(u'\n') + differing;
    // DeleteRows resolves edits, asks for confirmation, deletes and refreshes, as it does for a
    // manual selection.
    DeleteRows(copies.rows, question);
}
