#pragma once

#include "core/store/ContactChanges.h"
#include "core/store/Statement.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The one connection to the working database. It alternates between open
// and closed; a statement on a closed connection opens it again on demand.
// Prepared statements are cached per SQL text for as long as the
// connection stays open.
class Database {
public:
    Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    // How commits reach the file.
    enum class Mode {
        // The working database of a window run: a commit survives the
        // process being killed at any moment and the file never ends up
        // corrupt, since the next run offers the book back.
        Working,
        // A file nobody will open again (the headless export): no journal
        // on disk and no syncs.
        Scratch,
        // SQLite's own defaults (benchmarks compare against them).
        SqliteDefaults,
    };

    // The connection settings of Mode::Working.
    static const char *const kWorkingPragmas;

    void setFile(const QString &path) { m_file = path; }
    void setMode(Mode mode) { m_mode = mode; }
    // False opens only a file that exists (a book left by another run is
    // read, never created).
    void setMayCreate(bool mayCreate) { m_mayCreate = mayCreate; }
    const QString &file() const { return m_file; }

    // Deletes a database file with the journal files SQLite may keep
    // beside it (a journal left from another file would be played into a
    // new one of the same name). True when the database file is gone. A
    // working book's undo history goes with BookHistory::RemoveBookFiles.
    static bool RemoveFiles(const QString &path);

    // Closes the connection if it is open, then opens it. Throws
    // DatabaseError when SQLite cannot open the file.
    void open();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // True while a transaction is open on the connection.
    bool inTransaction() const;

    // Runs SQL without parameters or result (schema, VACUUM, BEGIN...).
    // Throws DatabaseError.
    void exec(const char *sql);
    // The cached prepared statement for this SQL. Throws DatabaseError.
    Statement prepare(const char *sql);

    // A count that grows with every row written through the connection and
    // when the file is found changed while the connection was closed (a
    // book replaced by its copy, a fresh file), so that a copy of stored
    // data can tell whether it may have gone stale. A close alone, or a
    // connection that only read, leaves it as it was.
    qint64 changeCount() const;
    // The contacts whose CONTACTS rows were written (added, changed or
    // deleted) since changeCount() stood at `count`, sorted; nullopt when
    // that is not known (too many written, or the file changed outside the
    // connection): the whole book must then be read again.
    std::optional<std::vector<ContactChanges::Contact>> contactsChangedSince(qint64 count) const;

private:
    struct Closer {
        void operator()(struct sqlite3 *db) const;
    };
    struct Finalizer {
        void operator()(struct sqlite3_stmt *stmt) const;
    };

    // What tells one state of the file from another without reading it:
    // its identity, size, times, SQLite's change counter in its header, and
    // whether a journal waits beside it.
    struct FileStamp {
        QString file;
        qint64 device = -1, inode = -1, size = -1, modified = -1, statusChanged = -1;
        QByteArray header;
        bool journal = false;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    static FileStamp stampOf(const QString &file);
    // Whether the file may differ from what the connection left at its
    // last close.
    bool changedWhileClosed() const;
    void ensureOpen();
    // SQLite's pre-update hook: logs the contact of each CONTACTS row the
    // connection is about to write.
    static void noteWrite(
        void *self, struct sqlite3 *db, int op, const char *dbName, const char *table, long long, long long);

    QString m_file;
    Mode m_mode = Mode::Working;
    bool m_mayCreate = true;
    qint64 m_changesBeforeOpen = 0; // changeCount() of the connections closed so far
    std::optional<FileStamp> m_closedStamp; // the file as the last close left it
    ContactChanges m_changes;
    std::unique_ptr<struct sqlite3, Closer> m_db;
    std::unordered_map<std::string, std::unique_ptr<struct sqlite3_stmt, Finalizer>> m_cache;
};
