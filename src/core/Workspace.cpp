/*
 * Ties the settings, the database connection, the book state, the undo history and the import and
 * export paths together for one run. Start must come first: it picks the data folder, opens
 * settings, loads the language, claims a database file name and copies the empty template into it,
 * and FirstLoad then reads the books. Operations that touch the database hold a ConnectionScope,
 * and contact changes run inside m_history.Record or RecordAdding so they can be undone.
 * Afterwards unsavedChanges is set, because the book then differs from the last vCard export.
 * Close removes the book files and only then releases the file lock.
 */
#include "core/Workspace.h"

#include "core/app/DataLocations.h"
#include "core/carddav/LinkStore.h"
#include "core/csv/CsvImport.h"
#include "core/i18n/LanguageCodes.h"
#include "core/i18n/Translator.h"
#include "core/merge/DuplicateValues.h"
#include "core/store/ConnectionScope.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/store/Schema.h"
#include "core/store/Transaction.h"
#include "core/text/ListText.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Builds the report for one CSV file from its import result. cardsEmpty counts the records that
// gave no contact: 10 records and 8 contacts give 2. An ANSI read adds an "ANSI" fallback note.
FileReport csvReport(const QString &path, TextEncoding encoding, const CsvImport::Result &result, qsizetype atLine)
{
    FileReport report;
    report.fileName = path;
    report.kind = FileReport::Kind::Csv;
    report.firstLine = atLine;
    report.encoding = TextEncodingName(encoding);
    if (encoding == TextEncoding::Ansi)
        report.fallbacks.append(QStringLiteral("ANSI"));
    report.cardsRead = result.records;
    report.contactsStored = result.contacts;
    report.cardsEmpty = result.records - result.contacts;
    report.csvHeader = result.header;
    report.skippedColumns = result.skippedColumns;
    report.unclosedQuoteRecords = result.unclosedQuotes;
    report.error = result.error;
    return report;
}

} // namespace

// Takes the program folder and its installed flag from LocateProgramFiles, the user data base from
// GenericDataLocation and the system locale. dataFolder stays empty, so Start chooses the folder.
WorkspaceOptions WorkspaceOptions::forApplication()
{
    WorkspaceOptions o;
    o.executablePath = QCoreApplication::applicationFilePath();
    const ProgramFiles files = LocateProgramFiles(QCoreApplication::applicationDirPath());
    o.programFolder = files.folder;
    o.installed = files.installed;
    o.userDataBase = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    o.locale = QLocale::system();
    return o;
}

Workspace::Workspace(QObject *parent) : QObject(parent)
{
}

Workspace::~Workspace()
{
    // Close removes the book files and releases the lock, so a Workspace that goes out of scope
    // leaves no working files behind.
    Close();
}

QString Workspace::Start(const WorkspaceOptions &options)
{
    m_identity = AppIdentity::fromExecutable(options.executablePath);
    m_programFolder = options.programFolder;
    // An empty dataFolder lets ChooseDataFolder decide from the program folder, the user data
    // location and the identity. A given folder gets a trailing slash, because later names are
    // appended straight to it, as in settings.ini and books.db.
    if (options.dataFolder.isEmpty())
        m_dataFolder = ChooseDataFolder(options.programFolder, options.userDataBase, m_identity.AppCompany,
            m_identity.AppProduct, options.installed);
    else
        m_dataFolder = WithTrailingSlash(options.dataFolder);

    if (options.useSettingsFile)
        m_settings.open(m_dataFolder + QStringLiteral("settings.ini"));
    else
        m_settings.openInMemory();
    // The saved order is set before any load, so the first list already uses it.
    m_book.setSortByLastName(m_settings.SortByLastName());

    // A negative uiLanguageId means none was given, and the user interface language is used. A
    // loading error is returned rather than thrown, so Start still finishes.
    const int languageId = options.uiLanguageId >= 0 ? options.uiLanguageId : LanguageCodes::UserInterfaceLanguageId();
    const QString languageError
        = Translator::global().LoadLanguageFile(m_settings.LanguageFile(), LanguagesFolder(), languageId);

    ImportLines.clear();
    CsvSeparator = ListSeparatorFor(options.locale);

    const QString firstName = m_dataFolder + QStringLiteral("books.db");
    // A scratch database gets a unique name beside books.db and no lock. A working one claims a
    // free name through the lock, which m_databaseLock holds until Close.
    if (options.scratchDatabase) {
        m_databaseFile = UniqueFileName(firstName);
        m_db.setMode(Database::Mode::Scratch);
    } else {
        // The mark lasts as long as the process: a book whose mark is gone
        // was left by a run that did not end normally.
        m_databaseLock = BookFileLock::ClaimFreeName(firstName);
        m_databaseFile = m_databaseLock.databaseFile();
        m_db.setMode(Database::Mode::Working);
    }
    m_db.setFile(m_databaseFile);
    // A scratch database is thrown away at the end: nothing is undone.
    m_history.SetFolder(options.scratchDatabase ? QString() : BookHistory::FolderFor(m_databaseFile));
    // copyTemplate works on m_databaseFile, so it must follow the assignment above.
    copyTemplate();
    return languageError;
}

QChar Workspace::ListSeparatorFor(const QLocale &locale)
{
    // Where the decimal point is a comma, as in 1,5, CSV fields are separated by ';'; everywhere
    // else they are separated by ','.
    return locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString Workspace::EmptyDatabaseTemplate() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("empty.db"));
}

QString Workspace::LanguagesFolder() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("Languages"));
}

void Workspace::copyTemplate()
{
    // A missing or uncopyable template is not reported: the database then
    // has no tables and every store operation fails quietly. A journal
    // left beside the name would be played into the fresh copy.
    BookHistory::RemoveBookFiles(m_databaseFile);
    QFile::copy(EmptyDatabaseTemplate(), m_databaseFile);
    // The copy keeps the template's permissions; a read-only installed
    // template must still give a writable working file.
    QFile::setPermissions(
        m_databaseFile, QFile::permissions(m_databaseFile) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void Workspace::FirstLoad()
{
    const ConnectionScope connection(m_db);
    // The list is emptied first, so a failed open leaves no stale selection behind.
    m_book.setBooks({}, -1);
    // Without a database there is no book to choose; the store operations
    // that follow meet the same error.
    if (!openConnection())
        return;
    QStringList books;
    m_store.LoadBooks(books);
    // The saved index goes through setBooks, which turns an index out of range into -1. Only a
    // valid index leads to the lookup of the book number by name.
    m_book.setBooks(books, m_settings.BookNo());
    if (m_book.bookIndex() >= 0)
        findActiveBookNo(books.at(m_book.bookIndex()));
}

void Workspace::Clear()
{
    // The connection is closed before the template replaces the file. The history is cleared
    // because its steps belong to the old contents. Then the books are reloaded, the queued import
    // lines dropped and the rows emptied.
    closeConnection();
    m_history.Clear();
    copyTemplate();
    FirstLoad();
    ImportLines.clear();
    m_book.clearRows();
}

void Workspace::Close()
{
    closeConnection();
    // An empty name means Start never ran, and there are no files to remove.
    if (!m_databaseFile.isEmpty())
        BookHistory::RemoveBookFiles(m_databaseFile);
    // Only now: a book without its mark would be offered by another copy.
    m_databaseLock.unlock();
}

OrphanBooks::Found Workspace::FindOrphanBooks()
{
    return OrphanBooks::Find(m_dataFolder, m_databaseFile, BookHistory::RemoveBookFiles);
}

void Workspace::RestoreBook(OrphanBooks::Book &book)
{
    {
        const ConnectionScope connection(m_db);
        // The copy of the left-behind book is one undoable adding step, sized by the file's length
        // and counting the contacts the book was found with. The scope ends before the file is
        // deleted.
        m_history.RecordAdding(HistoryStep::Kind::Restore, m_book.activeBookNo(), QFileInfo(book.file).size(), [&] {
            LinkStore(m_db).CopyKeptBook(m_book.activeBookNo(), book.file);
            return book.contacts;
        });
    }
    m_book.setUnsavedChanges(true);
    // The copy is committed: the left file is no longer needed.
    DeleteBook(book);
}

bool Workspace::DeleteBook(OrphanBooks::Book &book)
{
    // Returns whether the files went; the lock is released either way.
    const bool removed = BookHistory::RemoveBookFiles(book.file);
    book.lock.unlock();
    return removed;
}

bool Workspace::openConnection()
{
    // A DatabaseError becomes false, so callers can stop quietly.
    try {
        m_db.open();
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

void Workspace::closeConnection()
{
    m_db.close();
}

void Workspace::DatabaseVacuum()
{
    // Any DatabaseError from VACUUM is swallowed: the refresh goes on without it.
    try {
        m_db.exec("VACUUM;");
    } catch (const DatabaseError &) {
    }
}

QString Workspace::createEmptyTables()
{
    return ::createEmptyTables(m_db);
}

void Workspace::LoadBooks()
{
    QStringList books;
    m_store.LoadBooks(books);
    m_book.setBooks(books, m_book.bookIndex());
}

void Workspace::findActiveBookNo(const QString &bookName)
{
    // The store receives the current number in a local, and the local is written back through the
    // book's setter.
    int bookNo = m_book.activeBookNo();
    m_store.findActiveBookNo(bookName, bookNo);
    m_book.setActiveBookNo(bookNo);
}

void Workspace::assignNewContactNo()
{
    // The same pattern as findActiveBookNo. Setting the number announces contactChanged when it
    // differs.
    int contactNo = m_book.activeContactNo();
    m_store.assignNewContactNo(contactNo);
    m_book.setActiveContactNo(contactNo);
}

void Workspace::SaveContactValue(int bookNo, int contactNo, const QString &infoType, const QString &infoValue)
{
    m_store.SaveContactValue(bookNo, contactNo, infoType, infoValue);
}

QString Workspace::GetContactValue(int bookNo, int contactNo, const QString &infoType)
{
    return m_store.GetContactValue(bookNo, contactNo, infoType);
}

int Workspace::DuplicatesHoldingMore(const QList<std::pair<int, int>> &pairs)
{
    // Each pair holds a removed row and its keeper row, both indexes into the listed rows. A pair
    // counts when HoldsMore finds that the removed contact has more. For example, pairs (3,1) and
    // (4,1) read rows 3 and 4 and read row 1 twice. The Batch stays open for the whole loop.
    ContactReader reader(m_db);
    const ContactReader::Batch batch(m_db);
    int count = 0;
    for (const auto &[row, keeper] : pairs) {
        const ContactValues removed = reader.Read(m_book.activeBookNo(), m_book.list().ContactNoAt(size_t(row)));
        if (DuplicateValues::HoldsMore(
                removed, reader.Read(m_book.activeBookNo(), m_book.list().ContactNoAt(size_t(keeper)))))
            ++count;
    }
    return count;
}

void Workspace::DeleteActiveContact()
{
    const int book = m_book.activeBookNo();
    const int contact = m_book.activeContactNo();
    // Recorded as a delete of one contact, with the panel's contact as the step's contact.
    m_history.Record(
        {HistoryStep::Kind::Delete, 1, {}}, book, {contact}, [&] { m_store.DeleteActiveContact(book, contact); });
    m_book.setUnsavedChanges(true);
    // The panel starts a new contact after the reload.
    m_book.setNewContactAfterLoad(true);
}

void Workspace::RecordChange(
    const BookHistory::Label &label, const QList<int> &contactNos, const std::function<void()> &change)
{
    // Lets callers wrap their own change as a step of the active book.
    m_history.Record(label, m_book.activeBookNo(), contactNos, change);
}

int Workspace::Undo()
{
    return takeStep(true);
}

int Workspace::Redo()
{
    return takeStep(false);
}

int Workspace::takeStep(bool undo)
{
    // The connection is held only while the history moves. The number the history returns is
    // passed back unchanged.
    int focus = 0;
    {
        const ConnectionScope connection(m_db);
        focus = undo ? m_history.Undo() : m_history.Redo();
    }
    // The book now differs from what was last exported.
    m_book.setUnsavedChanges(true);
    return focus;
}

bool Workspace::LoadNow()
{
    return m_book.load(m_db);
}

void Workspace::RefreshDatabase()
{
    {
        const ConnectionScope connection(m_db);
        // VACUUM runs only when the open succeeded. Forgetting the applied letter makes the next
        // load filter again from the whole book.
        if (openConnection())
            DatabaseVacuum();
    }
    m_book.forgetAppliedLetter();
}

void Workspace::DeleteListRows(QList<int> rows)
{
    // The rows are sorted and walked from the last one. Indexes outside the list and rows without
    // a positive contact number are skipped. Rows {5,2,9} with only 8 rows listed give the
    // contacts of rows 2 and 5, in that order. A row given twice yields its contact twice.
    std::sort(rows.begin(), rows.end());
    QList<int> contacts;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it >= 0 && size_t(*it) < m_book.list().ListRows.size() && m_book.list().ContactNoAt(size_t(*it)) > 0)
            contacts.append(m_book.list().ContactNoAt(size_t(*it)));
    }
    std::reverse(contacts.begin(), contacts.end()); // the first listed is the step's contact
    // One connection and one transaction for the whole batch: deleting
    // thousands of contacts with an open and close each would take minutes.
    // A contact whose delete fails is skipped and the others still go; when
    // the batch itself fails, nothing is deleted and the error goes on.
    {
        const ConnectionScope connection(m_db);
        // With no contacts nothing is recorded, yet the flags below are still set.
        if (!contacts.isEmpty()) {
            m_history.Record({HistoryStep::Kind::Delete, contacts.size(), {}}, m_book.activeBookNo(), contacts, [&] {
                Transaction transaction(m_db);
                for (auto it = contacts.crbegin(); it != contacts.crend(); ++it)
                    m_store.DeleteContact(m_book.activeBookNo(), *it);
                // The panel's contact is the last one deleted.
                m_book.setActiveContactNo(contacts.first());
                transaction.commit();
            });
        }
    }
    m_book.setUnsavedChanges(true);
    m_book.setNewContactAfterLoad(true);
}

void Workspace::SaveActiveContact(const ContactValues &values)
{
    const ConnectionScope connection(m_db);
    // A new contact gets its number first, in the same connection, so the step records the real
    // number.
    if (m_book.activeContactNo() == 0)
        assignNewContactNo();
    // The name is built from the first three values, and values must follow the order of
    // InfoTypes::all for kCount entries.
    const QString name = ListText::BuildFullName(values[0], values[1], values[2]);
    m_history.Record({HistoryStep::Kind::Save, 1, name}, m_book.activeBookNo(), {m_book.activeContactNo()}, [&] {
        Transaction transaction(m_db);
        const auto &types = InfoTypes::all();
        for (int i = 0; i < InfoTypes::kCount; ++i)
            m_store.SaveContactValue(m_book.activeBookNo(), m_book.activeContactNo(), types[size_t(i)], values[i]);
        transaction.commit();
    });
    m_book.setUnsavedChanges(true);
}

VCardFileResult Workspace::queueVCardFile(const QString &path)
{
    const qsizetype before = ImportLines.size();
    VCardFileResult result = ::queueVCardFile(ImportLines, path);
    // A missing file gets no report. The report's firstLine is the queue length before this file,
    // so each report covers the lines from there on.
    if (!result.exists)
        return result;
    FileReport report;
    report.fileName = path;
    report.firstLine = before;
    report.lineCount = result.linesAdded;
    report.error = result.error;
    // The encoding is named only for a file read without error.
    if (result.error.isEmpty()) {
        report.encoding = TextEncodingName(result.encoding);
        if (result.encoding == TextEncoding::Ansi)
            report.fallbacks.append(QStringLiteral("ANSI"));
    }
    ImportReport.push_back(std::move(report));
    return result;
}

void Workspace::AddUnreadReport(const QString &path, FileReport::Kind kind, const QString &error)
{
    FileReport report;
    report.fileName = path;
    report.kind = kind;
    report.error = error;
    // Reports stay in the order of the queued lines, which keeps the
    // search for a line's file simple.
    report.firstLine = ImportLines.size();
    if (kind == FileReport::Kind::Csv)
        report.csvHeader = QStringLiteral("none");
    ImportReport.push_back(std::move(report));
}

qint64 Workspace::ImportedContacts() const
{
    // Sums over every report, including files from earlier imports; importVCardFiles subtracts the
    // earlier total.
    qint64 sum = 0;
    for (const FileReport &r : ImportReport)
        sum += r.contactsStored;
    return sum;
}

VCardImportResult Workspace::importVCardFiles(const VCardImporter::Progress &progress)
{
    VCardImportResult result;
    const qint64 storedBefore = ImportedContacts();
    const ConnectionScope connection(m_db);
    try {
        // The step counts only this run's contacts: the total after the import minus storedBefore,
        // or 0 when cancelled. The queued lines are moved into the importer.
        m_history.RecordAdding(HistoryStep::Kind::Import, m_book.activeBookNo(), ImportLines.characterCount(), [&] {
            result = VCardImporter(m_db, m_book.activeBookNo(), CsvSeparator)
                         .importVCardFiles(std::move(ImportLines), progress, &ImportReport);
            return result.cancelled ? 0 : ImportedContacts() - storedBefore;
        });
    } catch (...) {
        // The queue is emptied whether the import succeeds or throws, so its lines are never
        // imported a second time.
        ImportLines.clear();
        throw;
    }
    ImportLines.clear();
    return result;
}

Workspace::CsvOutcome Workspace::importCsvFile(const QString &path, const std::function<bool(int, int)> &progress)
{
    CsvOutcome outcome;
    // A path that is not a file leaves found false and adds no report.
    if (!QFileInfo(path).isFile())
        return outcome;
    outcome.found = true;
    LineList lines;
    TextEncoding encoding = TextEncoding::Utf8;
    try {
        encoding = ReadTextLinesUtf8OrAnsi(path, lines);
    } catch (const TextFileError &e) {
        outcome.readError = e.message();
        AddUnreadReport(path, FileReport::Kind::Csv, e.message());
        return outcome;
    }
    // The import numbers its contacts through the number it is given; the
    // panel's contact must stay the one Save writes into.
    int importedContactNo = m_book.activeContactNo();
    CsvImport::Result result;
    m_history.RecordAdding(HistoryStep::Kind::Import, m_book.activeBookNo(), lines.characterCount(), [&] {
        result = CsvImport(m_db, m_store)
                     .importCsvFile(lines, CsvSeparator, m_book.activeBookNo(), importedContactNo, progress);
        return qint64(result.contacts);
    });
    outcome.contacts = result.contacts;
    outcome.error = result.error;
    // CSV lines are not queued, so the report starts at the current queue length. This keeps the
    // reports in order.
    ImportReport.push_back(csvReport(path, encoding, result, ImportLines.size()));
    if (result.error.isEmpty())
        closeConnection();
    return outcome;
}

ExportRows Workspace::ListExportRows() const
{
    // Both functions capture this and read the list when they are called, not when the rows are
    // built.
    return {[this] { return qsizetype(m_book.list().ListRows.size()); },
        [this](qsizetype i) {
            return ExportRow {m_book.list().ListRows[size_t(i)].fullName, m_book.list().ContactNoAt(size_t(i))};
        }};
}

ContactList Workspace::WholeBook()
{
    ContactList book;
    book.LoadNow(m_db, m_book.activeBookNo(), QString(), QString(), m_book.sortByLastName());
    return book;
}

namespace {

ExportRows rowsOf(const ContactList &list)
{
    QList<ExportRow> rows;
    rows.reserve(qsizetype(list.ListRows.size()));
    for (size_t i = 0; i < list.ListRows.size(); ++i)
        rows.append({list.ListRows[i].fullName, list.ContactNoAt(i)});
    return ExportRows::of(std::move(rows));
}

} // namespace

Workspace::ExportOutcome Workspace::Export(
    const ExportFormat &format, const QString &path, ExportScope scope, const ExportFrame::Progress &progress)
{
    const ConnectionScope connection(m_db);
    ExportOutcome outcome;
    ExportRows rows = ListExportRows();
    // The whole book is loaded into a separate ContactList without filters, which leaves the shown
    // list and its filters untouched.
    if (scope == ExportScope::WholeBook) {
        const ContactList book = WholeBook();
        outcome.bookContacts = int(book.ListRows.size());
        rows = rowsOf(book);
    } else {
        // Only counted, to tell the user when a filter left contacts out.
        outcome.bookContacts = m_store.ContactCount(m_book.activeBookNo());
    }
    ContactReader reader(m_db);
    ExportFrame frame(format, reader, m_book.activeBookNo());
    frame.setProgress(progress);
    outcome.result = frame.Save(path, rows);
    // The flag is cleared only by a complete vCard write. Other formats and partial writes leave
    // it set.
    if (outcome.result.written && !outcome.partial() && dynamic_cast<const VCardWriter *>(&format))
        m_book.setUnsavedChanges(false);
    return outcome;
}

ExportFrame::Result Workspace::saveFile(
    const ExportFormat &format, const QString &path, const ExportFrame::Progress &progress)
{
    return Export(format, path, ExportScope::Listed, progress).result;
}

ExportFrame::Result Workspace::ExportTo(QIODevice &device, const QString &name, const ExportFormat &format)
{
    const ConnectionScope connection(m_db);
    ContactReader reader(m_db);
    return ExportFrame(format, reader, m_book.activeBookNo()).Write(device, name, ListExportRows());
}

bool Workspace::SelectBook(int index)
{
    // An index out of range changes nothing and returns true. Otherwise the result is whether the
    // settings stored the index.
    if (index < 0 || index >= m_book.books().size())
        return true;
    m_book.setBookIndex(index);
    const ConnectionScope connection(m_db);
    findActiveBookNo(m_book.books().at(index));
    return m_settings.SetBookNo(index);
}

bool Workspace::SetLanguageFile(const QString &fileName)
{
    return m_settings.SetLanguageFile(fileName);
}
