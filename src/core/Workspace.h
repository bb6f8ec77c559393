#pragma once

#include "core/ContactBook.h"
#include "core/app/AppIdentity.h"
#include "core/app/BookFileLock.h"
#include "core/app/Settings.h"
#include "core/history/BookHistory.h"
#include "core/list/ContactList.h"
#include "core/merge/DuplicateGroups.h"
#include "core/merge/MergePlan.h"
#include "core/model/ContactValues.h"
#include "core/report/FileReport.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/OrphanBooks.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/LineList.h"
#include "core/vcard/VCardImporter.h"
#include "core/vcard/VCardQueue.h"

#include <QChar>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

struct WorkspaceOptions {
    // The executable whose version record gives the program's identity.
    QString executablePath;
    // The program folder: empty.db and Languages/ live here, and it is the
    // data folder when it can be written.
    QString programFolder;
    // The program folder is an installed program's shared data folder:
    // settings and the working database always go to the per-user folder.
    bool installed = false;
    // Base of the per-user data folder (normally ~/.local/share).
    QString userDataBase;
    // When set, the data folder to use as it is (headless runs and tests).
    QString dataFolder;
    // False keeps the settings in memory only: nothing is read or written.
    bool useSettingsFile = true;
    // The working database is a scratch file nobody opens again (the
    // headless export): it is not marked as in use and commits skip the
    // work that lets a book outlast a killed run.
    bool scratchDatabase = false;
    // The locale whose decimal separator decides CsvSeparator.
    QLocale locale;
    // The user's interface language as a Windows language id; -1 asks the
    // system.
    int uiLanguageId = -1;

    // Options for the running program, from the application's own paths.
    static WorkspaceOptions forApplication();
};

// The state and the non-window work of one run: identity, data folder,
// settings, the working database and the store operations on it. The
// windows and the headless mode drive it; it never shows anything.
class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QObject *parent = nullptr);
    ~Workspace() override;

    // The creation step: identity, data folder, settings, language, a fresh
    // working database copied from empty.db. Throws VersionInfoError when
    // the executable carries no version record. Returns an error text for a
    // language file that could not be read, else an empty text.
    QString Start(const WorkspaceOptions &options);
    // The first load: opens the database, finds or creates the book list,
    // selects the book of "BookNo" and finds the active book, closes.
    void FirstLoad();
    // Replaces the working database with a fresh copy of empty.db and runs
    // the first load again; the queued import lines are dropped.
    void Clear();
    // The close step: closes the connection, deletes the working database
    // and then gives up the mark that it is in use. Safe to call more than
    // once.
    void Close();

    // Working databases left in the data folder by runs that did not end
    // normally and that no running copy holds; empty ones are deleted.
    OrphanBooks::Found FindOrphanBooks();
    // Brings every contact of a left book into the active book in one
    // transaction, marks the run as changed and deletes the left file once
    // the copy is committed. Throws DatabaseError (nothing is copied and
    // the file stays).
    void RestoreBook(OrphanBooks::Book &book);
    // Deletes a left book for good. False when the file could not go.
    bool DeleteBook(OrphanBooks::Book &book);

    // Store operations on the working database. The connection opens on
    // first use; openConnection opens a fresh one at once and is false when
    // the database cannot be opened. Work that closes the connection when
    // done holds a ConnectionScope.
    [[nodiscard]] bool openConnection();
    void closeConnection();
    void DatabaseVacuum();
    QString createEmptyTables();
    // Reads the book list anew; the selected index stays when it still fits.
    void LoadBooks();
    void findActiveBookNo(const QString &bookName);
    void assignNewContactNo();
    void SaveContactValue(int bookNo, int contactNo, const QString &infoType, const QString &infoValue);
    QString GetContactValue(int bookNo, int contactNo, const QString &infoType);
    // Deletes the active contact as one step for Undo and marks the run as
    // changed; the next load starts a new contact.
    void DeleteActiveContact();
    // Builds the list rows for the active book with the current filters and
    // sort order. False when the list query failed (the list is then empty).
    bool LoadNow();
    // After deletions: compacts the database and forgets the applied letter,
    // so the reload that follows keeps the letter filter.
    void RefreshDatabase();
    // Deletes the contacts of the given list rows, last row first, and
    // marks the run as changed; the caller then refreshes and reloads.
    // Throws DatabaseError when the batch fails (nothing is deleted then).
    void DeleteListRows(QList<int> rows);
    // How many of the duplicate rows (row, row kept for the name) hold a
    // value the kept contact lacks.
    int DuplicatesHoldingMore(const QList<std::pair<int, int>> &pairs);

    // Duplicates (Workspace_Duplicates.cpp).
    // What Delete Duplicates removes among the listed rows: the rows whose
    // contact repeats an earlier listed name (as the list compares names)
    // and is a true copy of a contact of that name that stays
    // (DuplicateValues::IsCopy), not marked as another person than it.
    struct DuplicateCopies {
        QList<int> rows; // list rows, in list order
        QStringList names; // their names, in the same order
        int differing = 0; // rows of a repeated name that hold other values
    };
    DuplicateCopies FindDuplicateCopies();
    // The groups of contacts of the active book that look like one person,
    // over the whole book whatever the list's filters, in list order.
    std::vector<DuplicateGroup> FindDuplicateGroups();
    // The groups among the given contacts only, in the order given: after a
    // merge or a mark, without searching the whole book again.
    std::vector<DuplicateGroup> DuplicateGroupsAmong(const QList<int> &contactNos);
    // The stored values of the contacts, in the order given.
    std::vector<ContactValues> ReadContacts(const QList<int> &contactNos);
    // The field to take from which contact, by contact number.
    using MergeChoices = std::map<MergePlan::Field, int>;
    // Merges the contacts into the first one (MergePlan) in one transaction:
    // the first gets the merged values, the others are deleted. Contacts
    // that no longer exist are left out. Returns the surviving contact's
    // number (0 when none of them exists) and marks the run as changed when
    // anything was merged; the merge is one step for Undo. Throws
    // DatabaseError after rolling back.
    int MergeContacts(const QList<int> &contactNos, const MergeChoices &choices = {});
    // Whether a group can be merged without asking: every contact is
    // ticked by IncludeRule and no field of one value differs.
    bool MergesWithoutConflict(const DuplicateGroup &group);
    // Marks every pair of the contacts as different people, with a kept
    // line on each naming the other, in one transaction and one step for
    // Undo; a search offers such a pair no more. Throws DatabaseError after
    // rolling back.
    void MarkNotDuplicates(const QList<int> &contactNos);
    // Runs a store operation that changes only the given contacts of the
    // active book as one step that Undo and Redo can take back and bring
    // again (a merge: Kind::Merge, every contact merged, the kept one
    // first). See BookHistory::Record.
    void RecordChange(
        const BookHistory::Label &label, const QList<int> &contactNos, const std::function<void()> &change);
    // Take back (bring again) the last undone (done) step and mark the run
    // as changed. Return the contact the step was about, 0 for none. Throw
    // DatabaseError with the book unchanged.
    int Undo();
    int Redo();

    // Writes all 21 values of the contact being edited in one transaction,
    // giving a new contact its number first. Throws DatabaseError after
    // rolling back when the transaction cannot be completed.
    void SaveActiveContact(const ContactValues &values);

    // Queues one vCard file: its lines are added to ImportLines and its
    // report, with the range of its lines, to ImportReport.
    VCardFileResult queueVCardFile(const QString &path);
    // Begins the report of a new import: the reports of the last are gone.
    void StartImportReport() { ImportReport.clear(); }
    // Adds the report of an input that was not read, with the reason.
    void AddUnreadReport(const QString &path, FileReport::Kind kind, const QString &error);
    // Contacts stored by the files of the current report.
    qint64 ImportedContacts() const;
    // Imports the queued lines into the active book in one transaction and
    // empties the queue. The active contact is left alone: it names the contact
    // the details panel shows, and Save must never write into an imported
    // contact. Safe to run in a worker thread while nothing else uses the
    // store. Throws DatabaseError after a rollback.
    VCardImportResult importVCardFiles(const VCardImporter::Progress &progress = {});

    struct CsvOutcome {
        bool found = false; // false: no such file, nothing done
        QString readError; // the file could not be read or decoded
        int contacts = 0;
        QString error; // a line could not be stored; the import stopped there
    };
    // Adds every non-blank line of a CSV file as a new contact, columns by
    // position; one transaction for the whole file, so an import cut short
    // leaves the book as it was. The active contact afterwards names
    // the contact it named before, the one the details panel shows.
    CsvOutcome importCsvFile(const QString &path, const std::function<bool(int line, int lines)> &progress = {});

    // The listed rows in list order, as the exports walk them.
    ExportRows ListExportRows() const;
    // Every contact of the active book, whatever letter or search filter
    // the list applies, in the list's sort order.
    ContactList WholeBook();

    // Which contacts an export writes: the listed rows, or the whole book.
    enum class ExportScope { Listed, WholeBook };
    struct ExportOutcome {
        ExportFrame::Result result;
        int bookContacts = 0; // contacts of the book when the export ran
        // Written, but a filter left some contacts of the book out.
        bool partial() const { return result.written && result.contacts < bookContacts; }
    };
    // Writes the chosen contacts to a file in the given format. A vCard
    // file that holds every contact of the book clears the unsaved mark; a
    // filtered one leaves it set, since the other contacts are not kept.
    ExportOutcome Export(
        const ExportFormat &format, const QString &path, ExportScope scope, const ExportFrame::Progress &progress = {});
    // Export of the listed rows.
    ExportFrame::Result saveFile(
        const ExportFormat &format, const QString &path, const ExportFrame::Progress &progress = {});
    // The same to an open device (standard output); `name` names it in errors.
    ExportFrame::Result ExportTo(QIODevice &device, const QString &name, const ExportFormat &format);

    // A change of the book list's selection: finds the book, remembers the
    // index as "BookNo". Returns false when the setting could not be saved.
    bool SelectBook(int index);

    // Stores the language for the next start. False when the settings file
    // could not be written (Settings::error() tells why).
    bool SetLanguageFile(const QString &fileName);

    const AppIdentity &identity() const { return m_identity; }
    const QString &DataFolder() const { return m_dataFolder; }
    const QString &DatabaseFile() const { return m_databaseFile; }
    const QString &ProgramFolder() const { return m_programFolder; }
    QString EmptyDatabaseTemplate() const;
    QString LanguagesFolder() const;
    Settings &settings() { return m_settings; }
    const Settings &settings() const { return m_settings; }
    Database &database() { return m_db; }
    ContactStore &store() { return m_store; }
    BookHistory &history() { return m_history; }
    const BookHistory &history() const { return m_history; }

    // The open book's state: active book and contact, the list, the sort
    // order and the unsaved mark. Its signals tell who listens of changes.
    ContactBook &book() { return m_book; }
    const ContactBook &book() const { return m_book; }

    LineList ImportLines;
    // One report per file of the current import, in the order the files
    // came; a running import writes into it, so only read it between
    // imports.
    std::vector<FileReport> ImportReport;
    QChar CsvSeparator = QLatin1Char(',');

    // ";" where the locale writes decimals with a comma, else ",".
    static QChar ListSeparatorFor(const QLocale &locale);

private:
    void copyTemplate();
    int takeStep(bool undo);
    // The merge's own transaction; returns the surviving contact.
    int applyMerge(const QList<int> &contactNos, const MergeChoices &choices);

    AppIdentity m_identity;
    QString m_programFolder;
    QString m_dataFolder;
    QString m_databaseFile;
    BookFileLock m_databaseLock;
    Settings m_settings;
    Database m_db;
    ContactStore m_store {m_db};
    BookHistory m_history {m_db};
    ContactBook m_book;
};
