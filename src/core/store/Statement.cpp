#include "core/store/Statement.h"

#include "core/store/DatabaseError.h"

#include <sqlite3.h>

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

Statement &Statement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        raise();
    return *this;
}

Statement &Statement::bind(int index, const QString &text)
{
    // SQLITE_TRANSIENT: SQLite copies the text, so the temporary UTF-16 view
    // of the QString need not outlive the call.
    if (sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT)
        != SQLITE_OK)
        raise();
    return *this;
}

Statement &Statement::bindUtf8(int index, QByteArrayView text)
{
    // A null view still binds an empty text, never NULL, as bind() does.
    const char *data = text.data() ? text.data() : "";
    if (sqlite3_bind_text(m_stmt, index, data, int(text.size()), SQLITE_STATIC) != SQLITE_OK)
        raise();
    return *this;
}

bool Statement::step()
{
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        raise();
    }
}

void Statement::run()
{
    while (step()) { }
}

QString Statement::text(int column) const
{
    // The database stores UTF-8: reading it as such spares SQLite a
    // conversion and an allocation per value.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView Statement::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_stmt, column) : 0);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

void Statement::raise() const
{
    throw DatabaseError(sqlite3_errmsg(m_db));
}
