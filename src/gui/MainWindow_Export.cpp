// Exports: the vCard file in the checked version, the five CSV layouts, and
// the version menu.
#include "core/i18n/Translator.h"
#include "core/vcard/VCardWriter.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "ui_MainWindow.h"

#include <QLabel>

// Connects the export and version menu items to their handlers and gives vCard export
// Ctrl+Shift+E. Every export ends in saveFile. vCard export passes the selector of the checked
// version item. Each CSV item first stores its layout in m_csvFormat through ExportCsv, because
// saveFile reads that field to build its CSV writer. saveFile asks for a path, hands one writer to
// the workspace's Export with a progress callback, and reports the failure or the completion;
// ChooseVersion keeps the checked item, the stored version setting and the quoted-printable item
// in step.
void MainWindow::SetupExport()
{
    connect(ui->exportVCardAction, &QAction::triggered, this, &MainWindow::onExportVCardActionTriggered);
    connect(ui->vcard21Action, &QAction::triggered, this, &MainWindow::onVCard21ActionTriggered);
    connect(ui->vcard30Action, &QAction::triggered, this, &MainWindow::onVCard30ActionTriggered);
    connect(ui->vcard40Action, &QAction::triggered, this, &MainWindow::onVCard40ActionTriggered);
    connect(ui->defaultCsvAction, &QAction::triggered, this, &MainWindow::onDefaultCsvActionTriggered);
    connect(ui->excelCsvAction, &QAction::triggered, this, &MainWindow::onExcelCsvActionTriggered);
    connect(ui->googleCsvAction, &QAction::triggered, this, &MainWindow::onGoogleCsvActionTriggered);
    connect(ui->outlookCsvAction, &QAction::triggered, this, &MainWindow::onOutlookCsvActionTriggered);
    connect(ui->yahooCsvAction, &QAction::triggered, this, &MainWindow::onYahooCsvActionTriggered);
    ui->exportVCardAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}

// Tests 4.0 before 3.0 and falls back to VCF2.1 when neither is checked; the VCF prefix is what
// sends saveFile down the vCard branch.
QString MainWindow::CheckedVersionSelector() const
{
    if (ui->vcard40Action->isChecked())
        return QStringLiteral("VCF4.0");
    if (ui->vcard30Action->isChecked())
        return QStringLiteral("VCF3.0");
    return QStringLiteral("VCF2.1");
}

namespace {

// How many of the book's contacts a filtered export wrote; fewer than the
// book holds. One exported contact, or a book of one, take texts of their
// own, as their words are singular.
QString partialExportText(int exported, int book)
{
    // Partial means fewer were written than the book holds, so a book of one wrote none and its
    // text carries no counts.
    if (book == 1)
        return Translate(QStringLiteral("The only contact was not exported (a letter or search filter is applied)."));
    QString only = exported == 1
        ? Translate(QStringLiteral("Only 1 of the %s contacts was exported (a letter or search filter is applied)."))
        : Translate(QStringLiteral("Only %s of the %s contacts were exported (a letter or search filter is applied)."));
    // The counts fill the placeholders in order.
    const QList<int> counts = exported == 1 ? QList<int> {book} : QList<int> {exported, book};
    for (const int count : counts) {
        const qsizetype at = only.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            only.replace(at, 2, QString::number(count));
    }
    return only;
}

// The completion notice; a filtered export says how many of the book's
// contacts it left out.
QString completionMessage(const QString &path, const Workspace::ExportOutcome &outcome)
{
    // Translated while the placeholder is still in it, so the key never holds the path; replace
    // then puts the path at every %s.
    QString message = Translate(QStringLiteral("Process completed!")) + QStringLiteral("\n\n")
        + Translate(QStringLiteral("Filename: %s")).replace(QStringLiteral("%s"), path);
    if (outcome.partial())
        message += QStringLiteral("\n\n") + partialExportText(outcome.result.contacts, outcome.bookContacts);
    return message;
}

} // namespace

bool MainWindow::saveFile(const QString &formatName, Workspace::ExportScope scope)
{
    // Only the VCF prefix picks the vCard filter and writer; CSV and any other selector take the
    // CSV ones.
    const bool vcard = formatName.startsWith(QLatin1String("VCF"));
    const bool quotedPrintable = ui->quotedPrintableAction->isChecked();
    const FileDialogs::Filter filter = vcard
        ? FileDialogs::Filter {Translate(QStringLiteral("VCF File (*.vcf)")), {QStringLiteral("*.vcf")}}
        : FileDialogs::Filter {Translate(QStringLiteral("CSV File (*.csv)")), {QStringLiteral("*.csv")}};
    const QString path
        = FileDialogs::SaveFile(this, filter, vcard ? QStringLiteral("vcf") : QStringLiteral("csv"), true);
    // An empty path from the dialog writes nothing and returns false without a message.
    if (path.isEmpty())
        return false;

    // Both writers are built though only one is used; both live to the end of the function, so the
    // reference below stays valid through Export.
    const VCardWriter vcardWriter(VCardWriter::VersionForSelector(formatName), quotedPrintable);
    const CsvWriter csvWriter = CsvWriter::ForFormat(m_csvFormat, m_workspace.CsvSeparator);
    const ExportFormat &format = vcard ? static_cast<const ExportFormat &>(vcardWriter) : csvWriter;
    // Shows progress such as 40 / 120 in the status bar and lets the window repaint without taking
    // input; the callback returns true each time.
    const Workspace::ExportOutcome outcome = m_workspace.Export(format, path, scope, [this](int done, int total) {
        SetStatusText(QStringLiteral("%1 / %2").arg(done).arg(total));
        // Painting goes on; commands wait until the file is written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    SetStatusText(QString());
    if (!outcome.result.written) {
        MessageDialogs::ShowMessage(this, outcome.result.error, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return false;
    }
    MessageDialogs::ShowMessage(this, completionMessage(path, outcome), Translate(QStringLiteral("SUCCESS")),
        MessageDialogs::Kind::Information);
    return true;
}

void MainWindow::onExportVCardActionTriggered()
{
    // Follows the checked item, which an import may have moved to its files' version without
    // changing the stored setting.
    saveFile(CheckedVersionSelector());
}

void MainWindow::ChooseVersion(QAction *item, const QString &version)
{
    // The version items share an exclusive action group made in SetupWindow, so checking one
    // unchecks the others.
    item->setChecked(true);
    m_workspace.settings().SetVCardVersion(version);
    // Quoted-printable is offered for 2.1 and 3.0 only; choosing 4.0 also clears it, so saveFile
    // then passes false for it.
    ui->quotedPrintableAction->setEnabled(item != ui->vcard40Action);
    if (item == ui->vcard40Action)
        ui->quotedPrintableAction->setChecked(false);
}

void MainWindow::onVCard21ActionTriggered()
{
    ChooseVersion(ui->vcard21Action, QStringLiteral("2.1"));
}

void MainWindow::onVCard30ActionTriggered()
{
    ChooseVersion(ui->vcard30Action, QStringLiteral("3.0"));
}

void MainWindow::onVCard40ActionTriggered()
{
    ChooseVersion(ui->vcard40Action, QStringLiteral("4.0"));
}

void MainWindow::ExportCsv(CsvFormat format)
{
    // Stored before saveFile, which reads it to build the CSV writer; the CSV selector sends
    // saveFile down the CSV branch.
    m_csvFormat = format;
    saveFile(QStringLiteral("CSV"));
}

void MainWindow::onDefaultCsvActionTriggered()
{
    ExportCsv(CsvFormat::Default);
}

void MainWindow::onExcelCsvActionTriggered()
{
    ExportCsv(CsvFormat::Excel);
}

void MainWindow::onGoogleCsvActionTriggered()
{
    ExportCsv(CsvFormat::Google);
}

void MainWindow::onOutlookCsvActionTriggered()
{
    ExportCsv(CsvFormat::Outlook);
}

void MainWindow::onYahooCsvActionTriggered()
{
    ExportCsv(CsvFormat::Yahoo);
}
