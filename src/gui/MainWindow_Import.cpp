// Imports: vCard files chosen, dropped or named on the command line, run by
// a worker; CSV files from the command line.
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "gui/BusyCursor.h"
#include "gui/ContactListModel.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "gui/DuplicatesWindow.h"
#include "gui/ImportThread.h"
#include "ui_MainWindow.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>

namespace {

// The extension after the last "." of the file name, ASCII lower case.
QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot < 0 ? QString() : name.mid(dot);
    for (QChar &c : ext) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return ext;
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

void MainWindow::SetupImport()
{
    connect(ui->loadVCardsAction, &QAction::triggered, this, &MainWindow::onLoadVCardsActionTriggered);
    // The button runs the menu's command itself.
    connect(ui->loadButton, &QPushButton::clicked, ui->loadVCardsAction, &QAction::trigger);
}

bool MainWindow::ImportRunning() const
{
    // A server job uses the store the same way.
    return m_importer != nullptr || ServerBusy();
}

bool MainWindow::Idle() const
{
    return !m_firstLoadDelay->isActive() && m_commandLineFiles.isEmpty() && !ImportRunning() && m_loadsQueued == 0
        && !m_offeringOrphans;
}

void MainWindow::onLoadVCardsActionTriggered()
{
    if (ImportRunning())
        return;
    const QStringList paths
        = FileDialogs::OpenFiles(this, {Translate(QStringLiteral("VCF File (*.vcf)")), {QStringLiteral("*.vcf")}});
    if (paths.isEmpty() || ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    ImportVCardFiles(paths);
}

void MainWindow::ImportCommandLineFiles()
{
    // The files wait for the first load and for the questions about left
    // books (they run an event loop of their own). The CSV import writes on
    // the main thread: files dropped at once may have started an import
    // that owns the connection, so they wait for it too. The first load and
    // the import's end both call here.
    if (m_commandLineFiles.isEmpty() || m_firstLoadDelay->isActive() || m_offeringOrphans || ImportRunning())
        return;
    const QStringList files = std::exchange(m_commandLineFiles, {});
    if (files.isEmpty())
        return;
    m_workspace.StartImportReport();
    bool csvImported = false;
    QStringList vcards;
    for (const QString &path : files) {
        if (!QFileInfo(path).isFile())
            continue;
        const QString ext = extensionOf(path);
        if (ext == QLatin1String(".csv")) {
            importCsvFile(path);
            csvImported = true;
        } else if (ext == QLatin1String(".vcf"))
            vcards << path;
    }
    if (csvImported)
        ShowImportOutcome();
    if (vcards.isEmpty())
        return;
    if (ImportRunning())
        m_pendingDrops << vcards;
    else
        ImportVCardFiles(vcards, false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Files dropped during an import wait for it to end: the running import
    // owns the queued lines.
    if (ImportRunning()) {
        m_pendingDrops << paths;
        return;
    }
    if (ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    ImportVCardFiles(paths);
}

void MainWindow::ImportVCardFiles(const QStringList &paths, bool newReport)
{
    m_workspace.ImportLines.clear();
    if (newReport)
        m_workspace.StartImportReport();
    for (const QString &path : paths)
        queueVCardFile(path);
    StartImport();
}

void MainWindow::queueVCardFile(const QString &path)
{
    VCardFileResult result;
    {
        BusyCursor busy;
        result = m_workspace.queueVCardFile(path);
    }
    if (!result.exists)
        return;
    if (result.emptyFile) {
        const FileWarning w = EmptyFileWarning(path);
        MessageDialogs::ShowMessage(this, w.text, w.caption, MessageDialogs::Kind::Warning);
    }
    if (!result.error.isEmpty()) {
        const FileWarning w = ReadErrorWarning(result.error);
        MessageDialogs::ShowMessage(this, w.text, w.caption, MessageDialogs::Kind::Warning);
    }
    // Checking an item directly runs none of its handlers: the stored
    // setting stays, only the next export follows the imported files.
    switch (result.version) {
    case VCardVersion::V40:
        ui->vcard40Action->setChecked(true);
        ui->quotedPrintableAction->setChecked(false);
        ui->quotedPrintableAction->setEnabled(false);
        break;
    case VCardVersion::V30:
        ui->vcard30Action->setChecked(true);
        ui->quotedPrintableAction->setEnabled(true);
        break;
    case VCardVersion::V21:
        ui->vcard21Action->setChecked(true);
        ui->quotedPrintableAction->setEnabled(true);
        break;
    case VCardVersion::None:
        break;
    }
    enableEditButtons();
}

void MainWindow::StartImport()
{
    SetImportRunning(true);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    SetStatusText(Translate(QStringLiteral("Importing...")));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_importer = new ImportThread(m_workspace, this);
    connect(m_importer, &ImportThread::progressChanged, ui->progressBar, &QProgressBar::setValue);
    connect(m_importer, &QThread::finished, this, &MainWindow::ImportFinished);
    m_importer->start();
}

void MainWindow::ImportFinished()
{
    if (!m_importer)
        return;
    ImportThread *importer = std::exchange(m_importer, nullptr);
    importer->wait();
    QApplication::restoreOverrideCursor();
    SetImportRunning(false);
    ui->progressBar->hide();
    ui->progressBar->setValue(0);
    const QString error = importer->error();
    const double seconds = importer->elapsedSeconds();
    importer->deleteLater();

    LoaderStep(std::exchange(m_loadWaitingContactNo, 0));
    if (error.isEmpty())
        SetStatusText(Translate(QStringLiteral("Elapsed Time: %s sec"))
                          .replace(QStringLiteral("%s"), QLocale().toString(seconds, 'f', 3)));
    else
        ShowError(error);
    ShowImportOutcome();

    if (!m_pendingDrops.isEmpty())
        ImportVCardFiles(std::exchange(m_pendingDrops, {}));
    ImportCommandLineFiles();
}

void MainWindow::SetImportRunning(bool running)
{
    // Everything that reads or writes the store or the queued lines waits
    // for the import; sorting, settings and the help windows stay usable.
    ui->listSplitter->setEnabled(!running);
    for (QAction *action : {ui->clearAction, ui->newContactAction, ui->loadVCardsAction, ui->exportVCardAction, ui->defaultCsvAction,
             ui->excelCsvAction, ui->googleCsvAction, ui->outlookCsvAction, ui->yahooCsvAction, ui->deleteAction,
             ui->deleteDuplicatesAction, ui->findDuplicatesAction, ui->selectAllAction, ui->resetToDefaultsAction, ui->importReportAction})
        action->setEnabled(!running);
    if (m_duplicatesForm)
        m_duplicatesForm->setEnabled(!running);
    // The running import writes the report.
    ButtonReport->setEnabled(!running);
    // It also records its step when it ends.
    if (running) {
        ui->undoAction->setEnabled(false);
        ui->redoAction->setEnabled(false);
    } else {
        UpdateUndoActions();
    }
}

void MainWindow::WaitForImport()
{
    if (!m_importer)
        return;
    m_pendingDrops.clear(); // the window is closing: nothing more is imported
    // The end is handled here; the queued end signal must not run it again.
    disconnect(m_importer, &QThread::finished, this, &MainWindow::ImportFinished);
    {
        BusyCursor busy;
        m_importer->wait();
    }
    ImportFinished();
}

void MainWindow::importCsvFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    Workspace::CsvOutcome outcome;
    {
        BusyCursor busy;
        ui->progressBar->setValue(0);
        ui->progressBar->show();
        SetStatusText(Translate(QStringLiteral("Importing...")));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        outcome = m_workspace.importCsvFile(path, [this](int line, int lines) {
            SetStatusText(QStringLiteral("%1 / %2").arg(line).arg(lines));
            ui->progressBar->setValue(lines > 0 ? int(100LL * line / lines) : 0);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
        ui->progressBar->hide();
    }
    if (!outcome.readError.isEmpty()) {
        const FileWarning w = ReadErrorWarning(outcome.readError);
        MessageDialogs::ShowMessage(this, w.text, w.caption, MessageDialogs::Kind::Warning);
        return;
    }
    if (!outcome.error.isEmpty()) {
        MessageDialogs::ShowMessage(this, outcome.error, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return;
    }
    LoadContacts(m_workspace.book().activeBookNo(), 0);
}
