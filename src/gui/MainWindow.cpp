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
    SetUp(options);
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
    EndRun();
}

void MainWindow::SetUp(const WorkspaceOptions &options)
{
    const QString languageError = m_workspace.Start(options);
    setWindowTitle(m_workspace.identity().AppCaption);
    SetupWindow();
    SetupList();
    SetupSearch();
    SetupEditor();
    SetupImport();
    SetupReport();
    SetupExport();
    SetupServer();
    SetupKeyboard();
    ApplySettings();
    TranslateCaptions();
    ConnectHandlers();
    ConnectBook();
    if (!languageError.isEmpty())
        MessageDialogs::ShowMessage(this, languageError, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);

    // The first load runs once the window is up, so it shows while the
    // book is read.
    m_firstLoadDelay = new QTimer(this);
    m_firstLoadDelay->setObjectName(QStringLiteral("firstLoadDelay"));
    m_firstLoadDelay->setSingleShot(true);
    m_firstLoadDelay->setInterval(10);
    connect(m_firstLoadDelay, &QTimer::timeout, this, &MainWindow::LoadFirstBook);
    m_firstLoadDelay->start();
    m_updateCheckDelay->start();
}

void MainWindow::ConnectBook()
{
    const ContactBook &book = m_workspace.book();
    connect(&book, &ContactBook::booksChanged, this, &MainWindow::ShowBooks);
    connect(&book, &ContactBook::listChanged, this, &MainWindow::updateContactCount);
    connect(&book, &ContactBook::sortChanged, this, &MainWindow::ShowSortOrder);
}

void MainWindow::ShowBooks()
{
    ui->bookCombo->clear();
    ui->bookCombo->addItems(m_workspace.book().books());
    ui->bookCombo->setCurrentIndex(m_workspace.book().bookIndex());
}

void MainWindow::ShowSortOrder(bool byLastName)
{
    (byLastName ? ui->sortByLastNameAction : ui->sortByFirstNameAction)->setChecked(true);
}

void MainWindow::ApplySettings()
{
    const Settings &s = m_workspace.settings();
    // The workspace read the order from the settings when it started.
    ShowSortOrder(m_workspace.book().sortByLastName());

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

void MainWindow::LoadFirstBook()
{
    {
        BusyCursor busy;
        m_workspace.FirstLoad();
    }
    // Into the book just found, before the list shows it.
    OfferOrphanBooks();
    LoadContacts(m_workspace.book().activeBookNo(), 0);
    // After the list's first load, which is queued.
    QMetaObject::invokeMethod(this, &MainWindow::ImportCommandLineFiles, Qt::QueuedConnection);
}

void MainWindow::onClearActionTriggered()
{
    if (ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    // Clear empties the book as closing does, so it asks the close
    // question first: Yes exports the whole book, No lets the contacts go.
    const bool asked = m_workspace.book().unsavedChanges();
    if (!AskSaveBeforeClose())
        return;
    {
        BusyCursor busy;
        m_workspace.Clear();
    }
    // The answer settled the changes: an empty book has nothing to offer
    // at exit.
    if (asked)
        m_workspace.book().setUnsavedChanges(false);
    m_model->reload();
    LoadContacts(m_workspace.book().activeBookNo(), 0);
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

bool MainWindow::AskSaveBeforeClose()
{
    // Changes not sent to the server come first; kept unsent, they count
    // as unsaved for the export question.
    bool unsent = false;
    if (!ServerCloseQuery(unsent))
        return false;
    if (!m_workspace.book().unsavedChanges() && !unsent)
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

void MainWindow::EndRun()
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
    return ResolveContactEdits() != EditsOutcome::Cancelled && AskSaveBeforeClose();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The working database is removed at close: a running import or
    // server job ends first.
    WaitForImport();
    WaitForServerJob();
    // A restart has asked its questions already.
    if (!m_skipCloseQuery && (ResolveContactEdits() == EditsOutcome::Cancelled || !AskSaveBeforeClose())) {
        event->ignore();
        return;
    }
    if (!m_settingsReset)
        RememberWindowPlacement();
    EndRun();
    event->accept();
}
