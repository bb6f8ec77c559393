#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

// A use of one cached prepared statement. The statement stays owned by the
// Database's cache; this object binds, steps and reads it, and resets it
// (bindings cleared) when it goes out of scope so the next use starts clean.
class Statement {
public:
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) { }
    Statement(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    // Parameters are numbered from 1, in the order they appear in the SQL.
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, const QString &text);
    // Binds UTF-8 text without a copy: the bytes must stay alive and
    // unchanged until the statement has run. Spares SQLite the conversion
    // from UTF-16 on the import's hot path.
    Statement &bindUtf8(int index, QByteArrayView text);

    // Advances to the next row: true when a row is ready, false at the end.
    // Throws DatabaseError.
    bool step();
    // Runs a statement that returns no rows to completion.
    void run();

    QString text(int column) const;
    // The column's UTF-8 as SQLite holds it, valid until the next step.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

private:
    [[noreturn]] void raise() const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
};
