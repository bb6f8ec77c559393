// Finding and merging duplicates: the window that lists them, and the list
// reloading after each change it makes.
#include "gui/TAppForm.h"
#include "gui/TFindDuplicatesForm.h"
#include "gui/WindowPlacement.h"
#include "ui_TAppForm.h"

void TAppForm::FindDuplicates1Click()
{
    // The running import owns the store.
    if (ImportRunning())
        return;
    if (!m_duplicatesForm) {
        m_duplicatesForm = new TFindDuplicatesForm(m_workspace, this);
        // A change reloads the list and the panel: typed edits are offered
        // for saving first.
        m_duplicatesForm->SetBeforeChange([this] { return ResolveContactEdits() != EditsOutcome::Cancelled; });
        connect(m_duplicatesForm, &TFindDuplicatesForm::ContactsChanged, this, &TAppForm::DuplicatesChanged);
    }
    if (!m_duplicatesForm->isVisible())
        WindowPlacement::CentreOn(m_duplicatesForm, this);
    m_duplicatesForm->show();
    m_duplicatesForm->raise();
    m_duplicatesForm->activateWindow();
    m_duplicatesForm->FindDuplicates();
}

void TAppForm::FindDuplicates2Click()
{
    FindDuplicates1Click();
}

void TAppForm::DuplicatesChanged(int contactNo)
{
    // A contact merged into another is gone: the panel must not keep it,
    // or Save would bring it back.
    const int shown = m_workspace.ActiveContactNo;
    if (shown > 0 && m_workspace.ReadContacts({shown}).front().isEmpty())
        StartBlankContact();
    LoadContacts(m_workspace.ActiveBookNo, contactNo);
}
