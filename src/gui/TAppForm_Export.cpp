// Exports: the vCard file in the checked version, the five CSV layouts, and
// the version menu.
#include "core/i18n/Translator.h"
#include "core/vcard/VCardWriter.h"
#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"
#include "gui/TAppForm.h"
#include "ui_TAppForm.h"

#include <QLabel>

// Each export menu item runs its handler, and Export1 also gets Ctrl+Shift+E.
void TAppForm::SetupExport()
{
    connect(ui->Export1, &QAction::triggered, this, &TAppForm::Export1Click);
    connect(ui->vCard21, &QAction::triggered, this, &TAppForm::vCard21Click);
    connect(ui->vCard30, &QAction::triggered, this, &TAppForm::vCard30Click);
    connect(ui->vCard40, &QAction::triggered, this, &TAppForm::vCard40Click);
    connect(ui->DefaultCSVFormat1, &QAction::triggered, this, &TAppForm::DefaultCSVFormat1Click);
    connect(ui->ExcelCSVFormat1, &QAction::triggered, this, &TAppForm::ExcelCSVFormat1Click);
    connect(ui->GoogleCSVFormat1, &QAction::triggered, this, &TAppForm::GoogleCSVFormat1Click);
    connect(ui->OutlookCSVFormat1, &QAction::triggered, this, &TAppForm::OutlookCSVFormat1Click);
    connect(ui->YahooCSVFormat1, &QAction::triggered, this, &TAppForm::YahooCSVFormat1Click);
    ui->Export1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}

// 4.0 is checked before 3.0, and 2.1 is the fallback when neither is checked. The result is a
// selector string of the kind DosyaKaydet passes to VCardWriter::VersionForSelector.
QString TAppForm::CheckedVersionSelector() const
{
    if (ui->vCard40->isChecked())
        return QStringLiteral("VCF4.0");
    if (ui->vCard30->isChecked())
        return QStringLiteral("VCF3.0");
    return QStringLiteral("VCF2.1");
}

namespace {

// How many of the book's contacts a filtered export wrote; fewer than the
// book holds. One exported contact, or a book of one, take texts of their
// own, as their words are singular.
QString partialExportText(int exported, int book)
{
    // This is used only for a partial export, so a one-contact book exported none of its contacts.
    if (book == 1)
        return Translate(QStringLiteral("The only contact was not exported (a letter or search filter is applied)."));
    // The singular text holds one "%s", for the book count; the plural holds two, for the exported
    // count and then the book count.
    QString only = exported == 1
        ? Translate(QStringLiteral("Only 1 of the %s contacts was exported (a letter or search filter is applied)."))
        : Translate(QStringLiteral("Only %s of the %s contacts were exported (a letter or search filter is applied)."));
    // The counts fill the placeholders in order.
    const QList<int> counts = exported == 1 ? QList<int> {book} : QList<int> {exported, book};
    // Each pass fills the first "%s" still left: 3 of 10 gives "Only 3 of the 10 contacts were
    // exported…". A translation lacking a placeholder simply drops that count.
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
    // The path goes in after translation, replacing every "%s" in the translated "Filename" line.
    QString message = Translate(QStringLiteral("Process completed!")) + QStringLiteral("\n\n")
        + Translate(QStringLiteral("Filename: %s")).replace(QStringLiteral("%s"), path);
    if (outcome.partial())
        message += QStringLiteral("\n\n") + partialExportText(outcome.result.contacts, outcome.bookContacts);
    return message;
}

} // namespace

bool TAppForm::DosyaKaydet(const QString &hangiFormat, Workspace::ExportScope scope)
{
    // Any selector beginning with "VCF" writes a vCard; "CSV" takes the other branch.
    const bool vcard = hangiFormat.startsWith(QLatin1String("VCF"));
    const bool quotedPrintable = ui->QuotedPrintable1->isChecked();
    const FileDialogs::Filter filter = vcard
        ? FileDialogs::Filter {Translate(QStringLiteral("VCF File (*.vcf)")), {QStringLiteral("*.vcf")}}
        : FileDialogs::Filter {Translate(QStringLiteral("CSV File (*.csv)")), {QStringLiteral("*.csv")}};
    // An empty path means the dialog was cancelled: nothing is written and false is returned.
    const QString path
        = FileDialogs::SaveFile(this, filter, vcard ? QStringLiteral("vcf") : QStringLiteral("csv"), true);
    if (path.isEmpty())
        return false;

    // Both writers are built, but only one is used through the ExportFormat reference. The cast
    // gives the conditional's operands one type, and both writers outlive the Export call.
    const VCardWriter vcardWriter(VCardWriter::VersionForSelector(hangiFormat), quotedPrintable);
    const CsvWriter csvWriter = CsvWriter::ForFormat(m_csvFormat, m_workspace.CsvSeparator);
    const ExportFormat &format = vcard ? static_cast<const ExportFormat &>(vcardWriter) : csvWriter;
    // Progress shows as "done / total", for example "40 / 200". The callback always returns true.
    const Workspace::ExportOutcome outcome = m_workspace.Export(format, path, scope, [this](int done, int total) {
        SetStatusText(QStringLiteral("%1 / %2").arg(done).arg(total));
        // Painting goes on; commands wait until the file is written.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    // The progress text is cleared whether the export succeeded or failed.
    SetStatusText(QString());
    if (!outcome.result.written) {
        // Unlike the success caption, the error caption is not translated.
        MessageDialogs::ShowMessage(this, outcome.result.error, QStringLiteral("ERROR"), MessageDialogs::Kind::Error);
        return false;
    }
    MessageDialogs::ShowMessage(this, completionMessage(path, outcome), Translate(QStringLiteral("SUCCESS")),
        MessageDialogs::Kind::Information);
    return true;
}

void TAppForm::Export1Click()
{
    // The version comes from the checked menu item, and the scope is the default, the listed
    // contacts.
    DosyaKaydet(CheckedVersionSelector());
}

void TAppForm::ChooseVersion(QAction *item, const QString &version)
{
    // The chosen version is also stored in the settings, so it lasts beyond this export.
    item->setChecked(true);
    m_workspace.settings().SetVCardVersion(version);
    // Quoted-printable is disabled and unchecked only for 4.0. For 2.1 and 3.0 it is enabled
    // again, keeping whatever check it had.
    ui->QuotedPrintable1->setEnabled(item != ui->vCard40);
    if (item == ui->vCard40)
        ui->QuotedPrintable1->setChecked(false);
}

void TAppForm::vCard21Click()
{
    ChooseVersion(ui->vCard21, QStringLiteral("2.1"));
}

void TAppForm::vCard30Click()
{
    ChooseVersion(ui->vCard30, QStringLiteral("3.0"));
}

void TAppForm::vCard40Click()
{
    ChooseVersion(ui->vCard40, QStringLiteral("4.0"));
}

void TAppForm::ExportCsv(CsvFormat format)
{
    // DosyaKaydet reads m_csvFormat to pick the CSV layout, so it must be set first; it also stays
    // set after a cancelled dialog.
    m_csvFormat = format;
    DosyaKaydet(QStringLiteral("CSV"));
}

void TAppForm::DefaultCSVFormat1Click()
{
    ExportCsv(CsvFormat::Default);
}

void TAppForm::ExcelCSVFormat1Click()
{
    ExportCsv(CsvFormat::Excel);
}

void TAppForm::GoogleCSVFormat1Click()
{
    ExportCsv(CsvFormat::Google);
}

void TAppForm::OutlookCSVFormat1Click()
{
    ExportCsv(CsvFormat::Outlook);
}

void TAppForm::YahooCSVFormat1Click()
{
    ExportCsv(CsvFormat::Yahoo);
}
