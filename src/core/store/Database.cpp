#include "core/store/Database.h"

#include "core/store/DatabaseError.h"

#include <QFile>

#include <sqlite3.h>

const char *const Database::kWorkingPragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";

void Database::Closer::operator()(sqlite3 *db) const
{
    sqlite3_close_v2(db);
}

void Database::Finalizer::operator()(sqlite3_stmt *stmt) const
{
    sqlite3_finalize(stmt);
}

Database::~Database()
{
    close();
}

void Database::open()
{
    close();
    sqlite3 *raw = nullptr;
    const QByteArray path = QFile::encodeName(m_file);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (m_mayCreate ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.constData(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK) {
        throw DatabaseError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    m_db = std::move(db);
    // Errors (a file that is not a database) surface at the first
    // statement, as they would without these.
    switch (m_mode) {
    case Mode::Working:
        // A rollback journal on disk: a transaction cut short by a kill is
        // rolled back when the file is next opened. Full syncs make a
        // commit outlast a power cut too; the program commits a few times
        // per command (an import is one transaction), so they cost little.
        sqlite3_exec(m_db.get(), kWorkingPragmas, nullptr, nullptr, nullptr);
        break;
    case Mode::Scratch:
        // The rollback journal stays (in memory): journal_mode=OFF would
        // leave ROLLBACK undefined, and a failed import must leave nothing.
        sqlite3_exec(m_db.get(), "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
        break;
    case Mode::SqliteDefaults:
        break;
    }
}

bool Database::RemoveFiles(const QString &path)
{
    // The database goes first: cut short in between, a journal without its
    // database is harmless, while a database without its journal may hold
    // half a transaction.
    const bool removed = QFile::remove(path) || !QFile::exists(path);
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return removed;
}

void Database::close()
{
    m_cache.clear(); // statements must be finalized before their connection
    if (m_db)
        m_changesBeforeOpen = changeCount() + 1;
    m_db.reset();
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db.get()) == 0;
}

qint64 Database::changeCount() const
{
    return m_changesBeforeOpen + (m_db ? sqlite3_total_changes64(m_db.get()) : 0);
}

void Database::exec(const char *sql)
{
    ensureOpen();
    char *message = nullptr;
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(m_db.get());
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

Statement Database::prepare(const char *sql)
{
    ensureOpen();
    auto &slot = m_cache[sql];
    if (!slot) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(m_db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            m_cache.erase(sql);
            throw DatabaseError(sqlite3_errmsg(m_db.get()));
        }
        slot.reset(stmt);
    }
    return Statement(m_db.get(), slot.get());
}

void Database::ensureOpen()
{
    if (!m_db)
        open();
}
