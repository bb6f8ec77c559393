// Deleting the selected contacts and the duplicates among the listed ones.
#include "core/i18n/Translator.h"
#include "gui/MessageDialogs.h"
#include "gui/TAppForm.h"
#include "ui_TAppForm.h"

namespace {

// Count 1 takes the `one` text as it is; any other count, zero included, takes `many` with every
// "%s" replaced after translation, so the translated text must keep "%s". For example, 3 with
// "Delete Selected %s Contacts?" gives "Delete Selected 3 Contacts?".
QString countedQuestion(qsizetype count, const char *one, const char *many)
{
    if (count == 1)
        return Translate(QString::fromLatin1(one));
    return Translate(QString::fromLatin1(many)).replace(QStringLiteral("%s"), QString::number(count));
}

} // namespace

void TAppForm::Delete1Click()
{
    const QList<int> rows = SelectedRows();
    // With nothing selected, no question is asked and nothing is deleted.
    if (rows.isEmpty())
        return;
    if (!MessageDialogs::ConfirmYesNo(
            this, countedQuestion(rows.size(), "Delete Selected Contact?", "Delete Selected %s Contacts?")))
        return;
    // Deletes only after a Yes, then reloads the list from the store.
    m_workspace.DeleteListRows(rows);
    RefreshDatabase();
}

void TAppForm::Delete2Click()
{
    Delete1Click();
}

void TAppForm::DeleteDuplicates1Click()
{
    // The rows FindDuplicates marks under the default locale; only these rows are deleted below.
    const QList<int> marked = m_workspace.List.FindDuplicates(QLocale());
    if (marked.isEmpty()) {
        MessageDialogs::ShowMessage(this, Translate(QStringLiteral("No duplicate items found!")),
            Translate(QStringLiteral("INFORMATION")), MessageDialogs::Kind::Information);
        return;
    }
    if (!MessageDialogs::ConfirmYesNo(
            this, countedQuestion(marked.size(), "Delete 1 Duplicate Contact?", "Delete %s Duplicate Contacts?")))
        return;
    m_workspace.DeleteListRows(marked);
    RefreshDatabase();
}

void TAppForm::DeleteDuplicates2Click()
{
    DeleteDuplicates1Click();
}
