// Server address books: the window hands the server book the working
// database and its own parts, and the controller does the rest.
#include "core/carddav/ServerBook.h"
#include "gui/ContactListModel.h"
#include "gui/MainWindow.h"
#include "gui/ServerBookController.h"
#include "ui_MainWindow.h"

void MainWindow::SetupServer()
{
    // The context hands the server book pointers to the workspace's database, history, settings
    // and import report.
    ServerBook::Context context;
    context.db = &m_workspace.database();
    context.history = &m_workspace.history();
    context.settings = &m_workspace.settings();
    // bookNo is a function rather than a number, so it gives the book that is active when the
    // server book calls it, not the one active at setup.
    context.bookNo = [this] { return m_workspace.book().activeBookNo(); };
    context.csvSeparator = m_workspace.CsvSeparator;
    context.importReport = &m_workspace.ImportReport;
    m_serverBook = new ServerBook(std::move(context), this);

    ServerBookController::Window window;
    window.form = this;
    window.fileMenu = ui->fileMenu;
    window.insertBefore = ui->importReportAction;
    window.progressBar = ui->progressBar;
    // The controller treats the window as busy during an import and after the window has been
    // closed.
    window.busy = [this] { return ImportRunning() || m_closed; };
    // Any outcome but Cancelled from settling unsaved contact edits lets the server command go on.
    window.resolveEdits = [this] { return ResolveContactEdits() != EditsOutcome::Cancelled; };
    window.setRunning = [this](bool running) { SetImportRunning(running); };
    window.showStatusText = [this](const QString &text) { SetStatusText(text); };
    window.showImportOutcome = [this] { ShowImportOutcome(); };
    window.markSaved = [this] { m_workspace.book().setUnsavedChanges(false); };
    window.reloadList = [this] {
        m_model->reload();
        LoadContacts(m_workspace.book().activeBookNo(), m_workspace.book().activeContactNo());
    };
    // std::exchange hands LoaderStep the waiting contact number and resets it to 0, so a second
    // call passes 0 rather than the same number.
    window.loadWaiting = [this] { LoaderStep(std::exchange(m_loadWaitingContactNo, 0)); };
    m_serverController = new ServerBookController(*m_serverBook, std::move(window));
}

void MainWindow::ShowServerStatus()
{
    if (m_serverController)
        m_serverController->showStatus();
}

bool MainWindow::ServerBusy() const
{
    // False before SetupServer has made the server book.
    return m_serverBook && m_serverBook->busy();
}

bool MainWindow::ServerCloseQuery(bool &unsent)
{
    return m_serverController->closeQuery(unsent);
}

void MainWindow::WaitForServerJob()
{
    if (m_serverBook)
        m_serverBook->abandon();
}
