// Imports: vCard files chosen, dropped or named on the command line, run by
// a worker; CSV files from the command line.
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "gui/BusyCursor.h"
#include "gui/ContactListModel.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/TAppForm.h"
#include "gui/TFindDuplicatesForm.h"
#include "gui/TVCFConvertor.h"
#include "ui_TAppForm.h"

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

void TAppForm::SetupImport()
{
    connect(ui->LoadvCards1, &QAction::triggered, this, &TAppForm::LoadvCards1Click);
    connect(ui->ButtonLoad, &QPushButton::clicked, this, &TAppForm::ButtonLoadClick);
    TimerParam = new QTimer(this);
    TimerParam->setObjectName(QStringLiteral("TimerParam"));
    TimerParam->setSingleShot(true);
    TimerParam->setInterval(100);
    connect(TimerParam, &QTimer::timeout, this, &TAppForm::TimerParamTimer);
    TimerParam->start();
}

bool TAppForm::ImportRunning() const
{
    // A server job uses the store the same way.
    return m_importer != nullptr || m_davWorker != nullptr;
}

bool TAppForm::Idle() const
{
    return !TimerLoad->isActive() && !TimerParam->isActive() && !ImportRunning() && m_loadsQueued == 0
        && !m_offeringOrphans;
}

void TAppForm::LoadvCards1Click()
{
    if (ImportRunning())
        return;
    const QStringList paths
        = FileDialogs::OpenFiles(this, {Translate(QStringLiteral("VCF File (*.vcf)")), {QStringLiteral("*.vcf")}});
    if (paths.isEmpty() || ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    ImportVCardFiles(paths);
}

void TAppForm::ButtonLoadClick()
{
    ui->LoadvCards1->trigger();
}

void TAppForm::TimerParamTimer()
{
    TimerParam->stop();
    // The CSV import writes on the main thread: files dropped at once may
    // have started an import that owns the connection, so wait for it. The
    // files also wait while the start offers left books back: the question
    // runs an event loop of its own.
    if ((ImportRunning() || m_offeringOrphans) && !m_commandLineFiles.isEmpty()) {
        TimerParam->start();
        return;
    }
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
            CSVYukle(path);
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

void TAppForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TAppForm::dropEvent(QDropEvent *event)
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

void TAppForm::ImportVCardFiles(const QStringList &paths, bool newReport)
{
    m_workspace.ImportLines.clear();
    if (newReport)
        m_workspace.StartImportReport();
    for (const QString &path : paths)
        VCFEkle(path);
    StartImport();
}

void TAppForm::VCFEkle(const QString &path)
{
    VCardFileResult result;
    {
        BusyCursor busy;
        result = m_workspace.VCFEkle(path);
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
        ui->vCard40->setChecked(true);
        ui->QuotedPrintable1->setChecked(false);
        ui->QuotedPrintable1->setEnabled(false);
        break;
    case VCardVersion::V30:
        ui->vCard30->setChecked(true);
        ui->QuotedPrintable1->setEnabled(true);
        break;
    case VCardVersion::V21:
        ui->vCard21->setChecked(true);
        ui->QuotedPrintable1->setEnabled(true);
        break;
    case VCardVersion::None:
        break;
    }
    EnabledYap();
}

void TAppForm::StartImport()
{
    SetImportRunning(true);
    ui->ProgressBar1->setValue(0);
    ui->ProgressBar1->show();
    SetStatusText(Translate(QStringLiteral("Importing...")));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_importer = new TVCFConvertor(m_workspace, this);
    connect(m_importer, &TVCFConvertor::ProgressDegistir, ui->ProgressBar1, &QProgressBar::setValue);
    connect(m_importer, &QThread::finished, this, &TAppForm::ImportFinished);
    m_importer->start();
}

void TAppForm::ImportFinished()
{
    if (!m_importer)
        return;
    TVCFConvertor *importer = std::exchange(m_importer, nullptr);
    importer->wait();
    QApplication::restoreOverrideCursor();
    SetImportRunning(false);
    ui->ProgressBar1->hide();
    ui->ProgressBar1->setValue(0);
    const QString error = importer->error();
    const double seconds = importer->elapsedSeconds();
    importer->deleteLater();

    LoaderStep(std::exchange(m_loadWaitingContactNo, 0));
    if (error.isEmpty())
        SetStatusText(Translate(QStringLiteral("Elapsed Time: %s sec"))
                          .replace(QStringLiteral("%s"), QLocale().toString(seconds, 'f', 3)));
    else
        MyThreadTerminate(error);
    ShowImportOutcome();

    if (!m_pendingDrops.isEmpty())
        ImportVCardFiles(std::exchange(m_pendingDrops, {}));
}

void TAppForm::SetImportRunning(bool running)
{
    // Everything that reads or writes the store or the queued lines waits
    // for the import; sorting, settings and the help windows stay usable.
    ui->Splitter1->setEnabled(!running);
    for (QAction *action : {ui->Clear1, ui->New1, ui->LoadvCards1, ui->Export1, ui->DefaultCSVFormat1,
             ui->ExcelCSVFormat1, ui->GoogleCSVFormat1, ui->OutlookCSVFormat1, ui->YahooCSVFormat1, ui->Delete2,
             ui->DeleteDuplicates2, ui->FindDuplicates2, ui->SelectAll2, ui->ResettoDefaults1, ui->ImportReport1})
        action->setEnabled(!running);
    if (m_duplicatesForm)
        m_duplicatesForm->setEnabled(!running);
    // The running import writes the report.
    ButtonReport->setEnabled(!running);
    // It also records its step when it ends.
    if (running) {
        ui->Undo1->setEnabled(false);
        ui->Redo1->setEnabled(false);
    } else {
        UpdateUndoActions();
    }
}

void TAppForm::WaitForImport()
{
    if (!m_importer)
        return;
    m_pendingDrops.clear(); // the window is closing: nothing more is imported
    // The end is handled here; the queued end signal must not run it again.
    disconnect(m_importer, &QThread::finished, this, &TAppForm::ImportFinished);
    {
        BusyCursor busy;
        m_importer->wait();
    }
    ImportFinished();
}

void TAppForm::CSVYukle(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    Workspace::CsvOutcome outcome;
    {
        BusyCursor busy;
        ui->ProgressBar1->setValue(0);
        ui->ProgressBar1->show();
        SetStatusText(Translate(QStringLiteral("Importing...")));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        outcome = m_workspace.CSVYukle(path, [this](int line, int lines) {
            SetStatusText(QStringLiteral("%1 / %2").arg(line).arg(lines));
            ui->ProgressBar1->setValue(lines > 0 ? int(100LL * line / lines) : 0);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
        ui->ProgressBar1->hide();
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
    LoadContacts(m_workspace.ActiveBookNo, 0);
}
