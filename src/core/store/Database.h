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

    void setFile(const QString &path) { m_file = path; }
    // The working database is a scratch file deleted at close, so by
    // default it is opened without the durability a lasting file needs.
    void setScratchSettings(bool scratch) { m_scratch = scratch; }
    const QString &file() const { return m_file; }

    // Closes the connection if it is open, then opens it. Throws
    // DatabaseError when SQLite cannot open the file.
    void open();
    void close();
    bool isOpen() const { return m_db != nullptr; }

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
    bool m_scratch = true;
    qint64 m_changesBeforeOpen = 0; // changeCount() of the connections closed so far
    std::unique_ptr<struct sqlite3, Closer> m_db;
    std::unordered_map<std::string, std::unique_ptr<struct sqlite3_stmt, Finalizer>> m_cache;
};
