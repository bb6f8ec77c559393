#include "gui/MainWindow.h"

#include "core/i18n/Translator.h"
#include "gui/BusyCursor.h"
#include "gui/ContactListModel.h"
#include "gui/MessageDialogs.h"
#include "gui/ImportThread.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace {

MainWindow::RestartLauncher &restartLauncher()
{
    static MainWindow::RestartLauncher launcher;
    return launcher;
}

void startNewCopy()
{
    if (restartLauncher())
        restartLauncher()();
    else
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

} // namespace

// The icons live in the GUI library, a static library: its resources must
// be registered by hand before the first window uses them.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

void MainWindow::SetRestartLauncher(RestartLauncher launcher)
{
    restartLauncher() = std::move(launcher);
}

MainWindow::MainWindow(const WorkspaceOptions &options, const QStringList &commandLineFiles, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), m_commandLineFiles(commandLineFiles)
{
    registerResources();
    ui->setupUi(this);
    FormCreate(options);
}

std::unique_ptr<MainWindow> MainWindow::Open(const QStringList &arguments, const WorkspaceOptions &options)
{
    // Every argument after the program name names a file; a "--" that
    // ends the options is not one.
    QStringList files = arguments.mid(1);
    files.removeOne(QStringLiteral("--"));
    auto form = std::make_unique<MainWindow>(options, files);
    form->show();
    return form;
}

MainWindow::~MainWindow()
{
    FormClose();
}

void MainWindow::FormCreate(const WorkspaceOptions &options)
{
    const QString languageError = m_workspace.Start(options);
    setWindowTitle(m_workspace.identity().AppCaption);
    SetupWindow();
    SetupList();
    SetupSearch();
    SetupEditor();
    SetupPhoto();
    SetupImport();
    SetupReport();
    SetupExport();
    SetupServer();
    SetupKeyboard();
    ApplySettings();
    TranslateCaptions();
    ConnectHandlers();
    if (!languageError.isEmpty())
        MessageDialogs::ShowMessage(this, languageError, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);

    TimerLoad = new QTimer(this);
    TimerLoad->setObjectName(QStringLiteral("TimerLoad"));
    TimerLoad->setSingleShot(true);
    TimerLoad->setInterval(10);
    connect(TimerLoad, &QTimer::timeout, this, &MainWindow::TimerLoadTimer);
    TimerLoad->start();
    TimerChecker->start();
}

void MainWindow::ApplySettings()
{
    const Settings &s = m_workspace.settings();
    (s.SortByLastName() ? ui->sortByLastNameAction : ui->sortByFirstNameAction)->setChecked(true);
    m_workspace.SortByLastName = s.SortByLastName();

    ui->quotedPrintableAction->setEnabled(false);
    const QString version = s.VCardVersion();
    if (version == QStringLiteral("2.1")) {
        ui->vcard21Action->setChecked(true);
        ui->quotedPrintableAction->setEnabled(true);
    } else if (version == QStringLiteral("3.0")) {
        ui->vcard30Action->setChecked(true);
        ui->quotedPrintableAction->setEnabled(true);
    } else {
        ui->vcard40Action->setChecked(true);
    }
    ApplyWindowPlacement();
}

void MainWindow::TimerLoadTimer()
{
    TimerLoad->stop();
    {
        BusyCursor busy;
        m_workspace.FirstLoad();
        ui->bookCombo->clear();
        ui->bookCombo->addItems(m_workspace.Books);
        ui->bookCombo->setCurrentIndex(m_workspace.BookIndex);
    }
    // Into the book just found, before the list shows it.
    OfferOrphanBooks();
    LoadContacts(m_workspace.ActiveBookNo, 0);
}

void MainWindow::onClearActionTriggered()
{
    if (ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    // Clear empties the book as closing does, so it asks the close
    // question first: Yes exports the whole book, No lets the contacts go.
    const bool asked = m_workspace.UnsavedChanges;
    if (!FormCloseQuery())
        return;
    {
        BusyCursor busy;
        m_workspace.Clear();
    }
    // The answer settled the changes: an empty book has nothing to offer
    // at exit.
    if (asked)
        m_workspace.UnsavedChanges = false;
    m_model->reload();
    LoadContacts(m_workspace.ActiveBookNo, 0);
    StartBlankContact();
    ui->firstNameEdit->setFocus();
}

void MainWindow::onResetToDefaultsActionTriggered()
{
    if (!MessageDialogs::ConfirmYesNo(this, Translate(QStringLiteral("Restart Application?"))))
        return;
    if (!RestartQuery())
        return;
    QFile::remove(m_workspace.DataFolder() + QStringLiteral("settings.ini"));
    m_settingsReset = true;
    QCoreApplication::processEvents();
    startNewCopy();
    m_skipCloseQuery = true;
    close();
}

void MainWindow::onExitActionTriggered()
{
    close();
}

bool MainWindow::FormCloseQuery()
{
    // Changes not sent to the server come first; kept unsent, they count
    // as unsaved for the export question.
    bool unsent = false;
    if (!ServerCloseQuery(unsent))
        return false;
    if (!m_workspace.UnsavedChanges && !unsent)
        return true;
    const int answer = MessageDialogs::AskYesNoCancel(
        this, Translate(QStringLiteral("Do you want to save the file before exiting?")));
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        // The working database goes with the run: every contact of the
        // book is written, whatever filter the list applies.
        return saveFile(CheckedVersionSelector(), Workspace::ExportScope::WholeBook);
    case MessageDialogs::Answer::Cancel:
        return false;
    default:
        return true;
    }
}

void MainWindow::FormClose()
{
    if (m_closed)
        return;
    WaitForImport();
    WaitForServerJob();
    m_closed = true;
    m_workspace.Close();
}

bool MainWindow::RestartQuery()
{
    WaitForImport();
    return ResolveContactEdits() != EditsOutcome::Cancelled && FormCloseQuery();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The working database is removed at close: a running import or
    // server job ends first.
    WaitForImport();
    WaitForServerJob();
    // A restart has asked its questions already.
    if (!m_skipCloseQuery && (ResolveContactEdits() == EditsOutcome::Cancelled || !FormCloseQuery())) {
        event->ignore();
        return;
    }
    if (!m_settingsReset)
        RememberWindowPlacement();
    FormClose();
    event->accept();
}
