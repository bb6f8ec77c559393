// Finding and merging duplicates: the window that lists them, and the list
// reloading after each change it makes.
#include "gui/MainWindow.h"
#include "gui/DuplicatesWindow.h"
#include "gui/WindowPlacement.h"
#include "ui_MainWindow.h"

void MainWindow::onFindDuplicatesActionTriggered()
{
    // The running import owns the store.
    if (ImportRunning())
        return;
    if (!m_duplicatesForm) {
        m_duplicatesForm = new DuplicatesWindow(m_workspace, this);
        // A change reloads the list and the panel: typed edits are offered
        // for saving first.
        m_duplicatesForm->SetBeforeChange([this] { return ResolveContactEdits() != EditsOutcome::Cancelled; });
        connect(m_duplicatesForm, &DuplicatesWindow::ContactsChanged, this, &MainWindow::DuplicatesChanged);
    }
    if (!m_duplicatesForm->isVisible())
        WindowPlacement::CentreOn(m_duplicatesForm, this);
    m_duplicatesForm->show();
    m_duplicatesForm->raise();
    m_duplicatesForm->activateWindow();
    m_duplicatesForm->FindDuplicates();
}

void MainWindow::DuplicatesChanged(int contactNo)
{
    // A contact merged into another is gone: the panel must not keep it,
    // or Save would bring it back.
    const int shown = m_workspace.book().activeContactNo();
    if (shown > 0 && m_workspace.ReadContacts({shown}).front().isEmpty())
        StartBlankContact();
    LoadContacts(m_workspace.book().activeBookNo(), contactNo);
}
