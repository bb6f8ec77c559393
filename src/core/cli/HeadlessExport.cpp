#include "core/cli/HeadlessExport.h"

#include "core/Workspace.h"
#include "core/app/DataLocations.h"
#include "core/app/VersionInfo.h"
#include "core/carddav/SyncReport.h"
#include "core/cli/FileExtension.h"
#include "core/cli/HeadlessDav.h"
#include "core/cli/HeadlessMerge.h"
#include "core/cli/JsonExport.h"
#include "core/cli/ProgressLine.h"
#include "core/cli/ScratchFolder.h"
#include "core/cli/StopSignals.h"
#include "core/csv/CsvWriter.h"
#include "core/i18n/Translator.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/text/WriteAll.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardQueue.h"
#include "core/vcard/VCardWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

namespace {

// The diagnostics of the command line itself are English, like its usage
// text and the option parser's own messages; the texts the window shares
// go through Translate().
QString withValue(QString text, const QString &value)
{
    return text.replace(QLatin1String("%s"), value);
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

std::optional<CsvFormat> csvFormatOf(HeadlessFormat format)
{
    switch (format) {
    case HeadlessFormat::Csv:
        return CsvFormat::Default;
    case HeadlessFormat::Excel:
        return CsvFormat::Excel;
    case HeadlessFormat::Google:
        return CsvFormat::Google;
    case HeadlessFormat::Outlook:
        return CsvFormat::Outlook;
    case HeadlessFormat::Yahoo:
        return CsvFormat::Yahoo;
    default:
        return std::nullopt;
    }
}

// True when at least one input was read: skipped inputs and files that
// could not be decoded carry an error in their report. A file that was read
// but held no card counts as read.
bool anyInputRead(const Workspace &ws)
{
    return std::any_of(
        ws.ImportReport.cbegin(), ws.ImportReport.cend(), [](const FileReport &r) { return r.error.isEmpty(); });
}

// True once a signal asked the run to stop: every step ends early and the
// scratch folder is removed on the way out.
bool stopped()
{
    return StopSignals::Received() != 0;
}

} // namespace

HeadlessEnvironment HeadlessEnvironment::forApplication()
{
    HeadlessEnvironment env;
    env.executablePath = QCoreApplication::applicationFilePath();
    env.programFolder = LocateProgramFiles(QCoreApplication::applicationDirPath()).folder;
    env.locale = QLocale::system();
    env.progressLine = isatty(fileno(stderr)) != 0;
    return env;
}

HeadlessExport::HeadlessExport(HeadlessOptions options, HeadlessEnvironment environment)
    : m_options(std::move(options)),
      m_env(std::move(environment)),
      m_progress(std::make_unique<ProgressLine>(m_env.err, m_env.progressLine))
{
}

HeadlessExport::~HeadlessExport() = default;

int HeadlessExport::Main(const QStringList &arguments, const HeadlessEnvironment &environment)
{
    ParsedHeadlessOptions parsed = HeadlessOptions::Parse(arguments);
    if (!parsed.options) {
        print(environment.err, HeadlessOptions::UsageError(parsed.error));
        return HeadlessOptions::kExitUsage;
    }
    StopSignals stopSignals;
    const int status = HeadlessExport(std::move(*parsed.options), environment).Run();
    // Everything the run made is gone by now.
    stopSignals.EndIfReceived();
    return status;
}

void HeadlessExport::warn(const QString &text)
{
    m_progress->clear();
    // Message boxes break lines with a lone CR, which a terminal would
    // show as the next text overwriting this one.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    print(m_env.err, QStringLiteral("cardwright: ") + line + QLatin1Char('\n'));
}

void HeadlessExport::warn(const FileWarning &warning)
{
    warn(warning.caption + QStringLiteral(": ") + warning.text);
}

int HeadlessExport::Run()
{
    const QString templatePath = QDir(m_env.programFolder).filePath(QStringLiteral("empty.db"));
    if (!QFileInfo(templatePath).isFile()) {
        warn(withValue(QStringLiteral("The database template %s is missing."), templatePath));
        return HeadlessOptions::kExitNotWritten;
    }
    // Folders of earlier runs that were killed: their mark died with them.
    ScratchFolder::RemoveAbandoned(QDir::tempPath());
    // The scratch folder outlives the workspace, which deletes its working
    // database on destruction.
    ScratchFolder scratch(QDir::tempPath());
    if (!scratch.isValid()) {
        warn(withValue(QStringLiteral("Cannot create a temporary folder: %s"), scratch.errorString()));
        return HeadlessOptions::kExitNotWritten;
    }

    WorkspaceOptions o;
    o.executablePath = m_env.executablePath;
    o.programFolder = m_env.programFolder;
    o.userDataBase = scratch.path();
    o.dataFolder = scratch.path();
    o.useSettingsFile = false;
    o.scratchDatabase = true;
    o.locale = m_env.locale;

    Workspace ws;
    try {
        const QString languageError = ws.Start(o);
        if (!languageError.isEmpty())
            warn(languageError);
    } catch (const VersionInfoError &e) {
        warn(QString::fromUtf8(e.what()));
        return HeadlessOptions::kExitNotWritten;
    }
    ws.FirstLoad();
    if (!m_options.passwordFile.isEmpty()) {
        if (const QString error = HeadlessDav::ReadPasswordFile(m_options.passwordFile, m_password); !error.isEmpty()) {
            warn(error);
            return HeadlessOptions::kExitNotWritten;
        }
    }
    if (m_options.separator)
        ws.CsvSeparator = *m_options.separator;
    ws.book().setSortByLastName(m_options.sortByLastName);

    const bool imported = importInputs(ws);
    if (stopped())
        return HeadlessOptions::kExitNotWritten;
    warnAboutEmptyInputs(ws);
    if (!m_options.report.isEmpty() && !writeReport(ws))
        return HeadlessOptions::kExitNotWritten;
    if (!imported)
        return HeadlessOptions::kExitNotWritten;
    if (!anyInputRead(ws)) {
        // An empty OUTPUT would pass for a conversion of empty files; an
        // earlier file there stays as it was.
        warn(QStringLiteral("No input could be read; nothing was written."));
        return HeadlessOptions::kExitNotWritten;
    }

    if (m_options.mergeDuplicates && (!mergeDuplicates(ws) || stopped()))
        return HeadlessOptions::kExitNotWritten;

    ws.book().setLetterFilter(m_options.letter);
    ws.book().setSearchText(m_options.search);
    ws.book().setSearchMode(m_options.searchAllFields ? SearchMode::AllFields : SearchMode::NamesOnly);
    ws.book().setGroupFilter(m_options.group);
    const bool loaded = ws.LoadNow();
    ws.closeConnection();
    if (!loaded) {
        warn(QStringLiteral("The contact list could not be loaded."));
        return HeadlessOptions::kExitNotWritten;
    }
    int status = stopped() ? HeadlessOptions::kExitNotWritten : HeadlessOptions::kExitWritten;
    if (!m_options.upload.isEmpty() && status == HeadlessOptions::kExitWritten)
        status = upload(ws);
    if (!m_options.output.isEmpty() && status == HeadlessOptions::kExitWritten && !stopped())
        status = exportList(ws);
    ws.Close();
    return status;
}

bool HeadlessExport::mergeDuplicates(Workspace &ws)
{
    const HeadlessMerge::Outcome outcome = HeadlessMerge::Run(ws);
    m_progress->clear();
    for (const QString &line : outcome.merged)
        print(m_env.err, line + QLatin1Char('\n'));
    if (!outcome.error.isEmpty()) {
        // An output with only some groups merged would pass for the whole.
        warn(QStringLiteral("ERROR: ") + outcome.error);
        return false;
    }
    print(m_env.err, withValue(QStringLiteral("Groups left for review: %s\n"), QString::number(outcome.left)));
    return true;
}

bool HeadlessExport::importInputs(Workspace &ws)
{
    // As the window's command line: CSV files are imported as they come,
    // vCard files are queued and converted together at the end.
    ws.StartImportReport();
    for (const QString &path : std::as_const(m_options.inputs)) {
        if (stopped())
            return false;
        if (HeadlessDav::IsAddress(path)) {
            importAddressBook(ws, path);
            continue;
        }
        const QString ext = FileExtension::LowerCaseExtension(path);
        const auto kind = ext == QLatin1String("csv") ? FileReport::Kind::Csv
            : ext == QLatin1String("vcf")             ? FileReport::Kind::VCard
                                                      : FileReport::Kind::Other;
        const QFileInfo info(path);
        QString skipped;
        if (!info.exists())
            skipped = withValue(QStringLiteral("The file %s does not exist; skipped."), path);
        else if (!info.isFile()) // a folder, a pipe or a device: reading it could block or mean nothing
            skipped = withValue(QStringLiteral("The file %s is not a regular file; skipped."), path);
        else if (kind == FileReport::Kind::Other)
            skipped = withValue(QStringLiteral("The file %s is neither a .vcf nor a .csv file; skipped."), path);
        if (!skipped.isEmpty()) {
            warn(skipped);
            ws.AddUnreadReport(path, kind, skipped);
        } else if (kind == FileReport::Kind::Csv) {
            if (!importCsv(ws, path))
                return false;
        } else {
            queueVCard(ws, path);
        }
    }
    return !m_anyQueued || (!stopped() && convertQueued(ws));
}

void HeadlessExport::importAddressBook(Workspace &ws, const QString &address)
{
    const QUrl url(address);
    QString error = HeadlessDav::AddressProblem(url);
    if (error.isEmpty()) {
        m_progress->show(Translate(QStringLiteral("Importing...")));
        SyncOutcome outcome;
        error = HeadlessDav::Import(ws, url, m_password, outcome);
        m_progress->clear();
        if (error.isEmpty())
            ws.ImportReport.back().server = SyncReport::Json(outcome);
        for (const QString &problem : std::as_const(outcome.problems))
            warn(problem);
    }
    if (!error.isEmpty()) {
        warn(error);
        ws.AddUnreadReport(HeadlessDav::Shown(url), FileReport::Kind::VCard, error);
    }
}

int HeadlessExport::upload(Workspace &ws)
{
    const QUrl url(m_options.upload);
    QString error = HeadlessDav::AddressProblem(url);
    SyncOutcome outcome;
    if (error.isEmpty()) {
        m_progress->show(QStringLiteral("Uploading..."));
        error = HeadlessDav::Upload(ws, url, m_password, outcome);
        m_progress->clear();
    }
    if (!m_options.report.isEmpty()) {
        // The report written after the import gets the upload's entry too.
        FileReport uploaded;
        uploaded.fileName = HeadlessDav::Shown(url);
        uploaded.kind = FileReport::Kind::Upload;
        uploaded.error = error;
        outcome.error = error;
        uploaded.server = SyncReport::Json(outcome);
        ws.ImportReport.push_back(std::move(uploaded));
        writeReport(ws);
    }
    if (!error.isEmpty()) {
        warn(error);
        return HeadlessOptions::kExitNotWritten;
    }
    for (const QString &problem : std::as_const(outcome.problems))
        warn(problem);
    warn(QStringLiteral("Uploaded to %1: %2 created, %3 updated, %4 unchanged, %5 failed.")
             .arg(HeadlessDav::Shown(url))
             .arg(outcome.sentNew)
             .arg(outcome.sentChanged)
             .arg(outcome.unchanged)
             .arg(outcome.failed));
    return outcome.failed == 0 ? HeadlessOptions::kExitWritten : HeadlessOptions::kExitNotWritten;
}

bool HeadlessExport::importCsv(Workspace &ws, const QString &path)
{
    const QString importing = Translate(QStringLiteral("Importing..."));
    const Workspace::CsvOutcome outcome = ws.importCsvFile(path, [&](int line, int lines) {
        m_progress->show(importing + QStringLiteral(" %1 / %2").arg(line).arg(lines));
        return !stopped();
    });
    ws.closeConnection();
    if (!outcome.readError.isEmpty()) {
        warn(ReadErrorWarning(outcome.readError));
        return true;
    }
    if (!outcome.error.isEmpty()) {
        // The contacts of the lines before stay stored, but an output
        // without the rest would pass for a complete one.
        warn(QStringLiteral("ERROR: ") + outcome.error);
        return false;
    }
    return true;
}

void HeadlessExport::queueVCard(Workspace &ws, const QString &path)
{
    m_anyQueued = true;
    const VCardFileResult result = ws.queueVCardFile(path);
    if (result.emptyFile)
        warn(EmptyFileWarning(path));
    if (!result.error.isEmpty())
        warn(ReadErrorWarning(result.error));
    if (result.version != VCardVersion::None)
        m_version = result.version;
}

bool HeadlessExport::convertQueued(Workspace &ws)
{
    const QString importing = Translate(QStringLiteral("Importing..."));
    try {
        ws.importVCardFiles([&](int percent) {
            m_progress->show(importing + QStringLiteral(" %1%").arg(percent));
            return !stopped();
        });
    } catch (const std::exception &e) {
        // The import was rolled back whole.
        warn(QStringLiteral("ERROR: ") + QString::fromUtf8(e.what()));
        return false;
    }
    m_progress->clear();
    return true;
}

// An input that was read but gave no card at all (binary data, a file in
// another format) would otherwise pass without a word. Empty files have had
// their own warning.
void HeadlessExport::warnAboutEmptyInputs(const Workspace &ws)
{
    for (const FileReport &r : ws.ImportReport) {
        if (r.error.isEmpty() && r.cardsRead == 0 && FileSizeOf(r.fileName) > 0)
            warn(withValue(QStringLiteral("No contacts were found in the file %s."), r.fileName));
    }
}

bool HeadlessExport::writeReport(const Workspace &ws)
{
    QString reason;
    if (SaveAll(m_options.report, ImportReportJson(ws.ImportReport), reason))
        return true;
    warn(withValue(QStringLiteral("Cannot write the report %s: "), m_options.report) + reason);
    return false;
}

std::unique_ptr<ExportFormat> HeadlessExport::makeFormat(const Workspace &ws) const
{
    if (const auto csv = csvFormatOf(m_options.format))
        return std::make_unique<CsvWriter>(CsvWriter::ForFormat(*csv, ws.CsvSeparator));
    VCardVersion version = m_version;
    if (m_options.format == HeadlessFormat::Vcf21)
        version = VCardVersion::V21;
    else if (m_options.format == HeadlessFormat::Vcf30)
        version = VCardVersion::V30;
    else if (m_options.format == HeadlessFormat::Vcf40)
        version = VCardVersion::V40;
    // The writer ignores quoted-printable for 4.0.
    return std::make_unique<VCardWriter>(version, m_options.quotedPrintable);
}

int HeadlessExport::exportList(Workspace &ws)
{
    const bool toStdout = m_options.output == QLatin1String("-");
    const QString exporting = QStringLiteral("Exporting...");
    const auto progress = [&](int done, int total) {
        m_progress->show(exporting + QStringLiteral(" %1 / %2").arg(done).arg(total));
        return !stopped();
    };

    QFile out;
    const QString stdoutName = QStringLiteral("standard output");
    if (toStdout && !out.open(m_env.out, QIODevice::WriteOnly)) {
        warn(Translate(QStringLiteral("Cannot write the file %s.")).replace(QLatin1String("%s"), stdoutName));
        return HeadlessOptions::kExitNotWritten;
    }

    ExportFrame::Result result;
    if (m_options.format == HeadlessFormat::Json) {
        ContactReader reader(ws.database());
        JsonExport json(reader, ws.book().activeBookNo(), ws.book().list());
        json.setProgress(progress);
        result = toStdout ? json.Write(out, stdoutName) : json.Save(m_options.output);
        ws.closeConnection();
    } else {
        const std::unique_ptr<ExportFormat> format = makeFormat(ws);
        if (toStdout) {
            // As Workspace::ExportTo, with the progress that notices a signal.
            ContactReader reader(ws.database());
            ExportFrame frame(*format, reader, ws.book().activeBookNo());
            frame.setProgress(progress);
            result = frame.Write(out, stdoutName, ws.ListExportRows());
            ws.closeConnection();
        } else {
            result = ws.saveFile(*format, m_options.output, progress);
        }
    }
    m_progress->clear();
    // Stopped by a signal: a closed pipe or a request to end, not a fault.
    if (stopped())
        return HeadlessOptions::kExitNotWritten;
    if (!result.written) {
        warn(result.error);
        return HeadlessOptions::kExitNotWritten;
    }
    return HeadlessOptions::kExitWritten;
}
