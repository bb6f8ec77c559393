#pragma once

#include "core/store/Statement.h"

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>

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
    // with every close, so that a copy of stored data can tell whether it
    // may have gone stale.
    qint64 changeCount() const;

private:
    struct Closer {
        void operator()(struct sqlite3 *db) const;
    };
    struct Finalizer {
        void operator()(struct sqlite3_stmt *stmt) const;
    };

    void ensureOpen();

    QString m_file;
    Mode m_mode = Mode::Working;
    bool m_mayCreate = true;
    qint64 m_changesBeforeOpen = 0; // changeCount() of the connections closed so far
    std::unique_ptr<struct sqlite3, Closer> m_db;
    std::unordered_map<std::string, std::unique_ptr<struct sqlite3_stmt, Finalizer>> m_cache;
};
