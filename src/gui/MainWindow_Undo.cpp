// Edit, Undo and Redo: taking back and bringing again the changes to the
// book, one step at a time.
#include "core/history/HistoryText.h"
#include "core/store/DatabaseError.h"
#include "gui/BusyCursor.h"
#include "gui/Mnemonics.h"
#include "gui/MainWindow.h"
#include "gui/DuplicatesWindow.h"
#include "ui_MainWindow.h"

void MainWindow::onUndoActionTriggered()
{
    TakeHistoryStep(true);
}

void MainWindow::onRedoActionTriggered()
{
    TakeHistoryStep(false);
}

void MainWindow::TakeHistoryStep(bool undo)
{
    const BookHistory &history = m_workspace.history();
    const HistoryStep *step = undo ? history.NextUndo() : history.NextRedo();
    if (ImportRunning() || !step)
        return;
    // Typed edits are no step: they are settled first. Saving them makes a
    // new step, which the menu then names; the user goes on from there.
    const EditsOutcome edits = ResolveContactEdits();
    if (edits == EditsOutcome::Cancelled)
        return;
    if (edits == EditsOutcome::Saved) {
        LoadContacts(m_workspace.book().activeBookNo(), m_workspace.book().activeContactNo());
        return;
    }
    // Where the step's contact is listed now, or else the chosen row: when
    // the contact is gone after the step, the row there is chosen.
    int nearRow = m_workspace.book().list().RowOf(step->focusContactNo);
    if (nearRow < 0) {
        const QList<int> selected = SelectedRows();
        nearRow = selected.isEmpty() ? 0 : selected.first();
    }
    int focus = 0;
    try {
        BusyCursor busy;
        focus = undo ? m_workspace.Undo() : m_workspace.Redo();
    } catch (const DatabaseError &e) {
        ShowError(QString::fromUtf8(e.what()));
        UpdateUndoActions();
        return;
    }
    UpdateUndoActions();
    m_nearRowAfterLoad = nearRow;
    LoadContacts(m_workspace.book().activeBookNo(), focus);
    // Groups listed before the step may be merged again or gone.
    if (m_duplicatesForm && m_duplicatesForm->isVisible())
        m_duplicatesForm->FindDuplicates();
}

void MainWindow::UpdateUndoActions()
{
    // A running import records its step from its own thread: the history
    // is read only when it has ended.
    if (ImportRunning()) {
        ui->undoAction->setEnabled(false);
        ui->redoAction->setEnabled(false);
        return;
    }
    const BookHistory &history = m_workspace.history();
    ui->undoAction->setText(HistoryText::UndoCaption(history.NextUndo()));
    ui->redoAction->setText(HistoryText::RedoCaption(history.NextRedo()));
    ui->undoAction->setEnabled(history.CanUndo());
    ui->redoAction->setEnabled(history.CanRedo());
    Mnemonics::AddToMenu(ui->editMenu); // the new captions need a letter
}
