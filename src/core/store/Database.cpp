#include "core/store/Database.h"

#include "core/store/DatabaseError.h"

#include <QFile>

#include <sys/stat.h>

// The hook's declarations; the system library is built with it.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <cstring>
#include <sqlite3.h>

namespace {

// Where CONTACTS keeps the book and contact numbers (Schema).
constexpr int kBookColumn = 1;
constexpr int kContactColumn = 2;
constexpr int kContactsColumns = 5;

// SQLite's file change counter and the fields beside it in the header.
constexpr qint64 kHeaderStart = 24;
constexpr qint64 kHeaderBytes = 16;

} // namespace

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
    if (changedWhileClosed()) {
        ++m_changesBeforeOpen;
        m_changes.forgetBefore(m_changesBeforeOpen);
    }
    m_closedStamp.reset();
    sqlite3 *raw = nullptr;
    const QByteArray path = QFile::encodeName(m_file);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (m_mayCreate ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.constData(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK) {
        throw DatabaseError(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    m_db = std::move(db);
    sqlite3_preupdate_hook(m_db.get(), &Database::noteWrite, this);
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
    if (!m_db)
        return;
    m_changesBeforeOpen = changeCount();
    m_db.reset();
    m_closedStamp = stampOf(m_file);
}

Database::FileStamp Database::stampOf(const QString &file)
{
    FileStamp stamp;
    stamp.file = file;
    const QByteArray path = QFile::encodeName(file);
    struct stat info { };
    if (::stat(path.constData(), &info) == 0) {
        stamp.device = qint64(info.st_dev);
        stamp.inode = qint64(info.st_ino);
        stamp.size = qint64(info.st_size);
        stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.statusChanged = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    }
    QFile db(file);
    if (db.open(QIODevice::ReadOnly) && db.seek(kHeaderStart))
        stamp.header = db.read(kHeaderBytes);
    stamp.journal = QFile::exists(file + QStringLiteral("-journal")) || QFile::exists(file + QStringLiteral("-wal"));
    return stamp;
}

bool Database::changedWhileClosed() const
{
    return !m_closedStamp || !(*m_closedStamp == stampOf(m_file));
}

void Database::noteWrite(void *self, sqlite3 *db, int op, const char *dbName, const char *table, long long, long long)
{
    if (std::strcmp(dbName, "main") != 0 || sqlite3_stricmp(table, "CONTACTS") != 0)
        return;
    Database &database = *static_cast<Database *>(self);
    const qint64 count = database.changeCount();
    if (sqlite3_preupdate_count(db) != kContactsColumns) {
        database.m_changes.forgetBefore(count + 1); // a table of another shape: nothing is known
        return;
    }
    const auto noteRow = [&](auto read) {
        sqlite3_value *book = nullptr;
        sqlite3_value *contact = nullptr;
        if (read(db, kBookColumn, &book) == SQLITE_OK && read(db, kContactColumn, &contact) == SQLITE_OK)
            database.m_changes.note(count, {sqlite3_value_int(book), sqlite3_value_int(contact)});
        else
            database.m_changes.forgetBefore(count + 1);
    };
    if (op != SQLITE_INSERT)
        noteRow(sqlite3_preupdate_old);
    if (op != SQLITE_DELETE)
        noteRow(sqlite3_preupdate_new);
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db.get()) == 0;
}

qint64 Database::changeCount() const
{
    if (!m_db)
        return m_changesBeforeOpen + (changedWhileClosed() ? 1 : 0);
    return m_changesBeforeOpen + sqlite3_total_changes64(m_db.get());
}

std::optional<std::vector<ContactChanges::Contact>> Database::contactsChangedSince(qint64 count) const
{
    if (!m_db && changedWhileClosed())
        return std::nullopt;
    return m_changes.since(count);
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
