#pragma once

#include <QString>

class Database;

namespace Schema {

inline constexpr const char *kStatements[] = {
    "CREATE TABLE BOOKS (ID INTEGER PRIMARY KEY AUTOINCREMENT, BOOKNAME TEXT);",
    "CREATE TABLE CONTACTS (ID INTEGER PRIMARY KEY AUTOINCREMENT, BOOKNO INTEGER, CONTACTNO INTEGER, "
    "INFOTYPE TEXT, INFOVALUE TEXT);",
    "CREATE UNIQUE INDEX idx_unique_contact_info ON CONTACTS (BOOKNO, CONTACTNO, INFOTYPE);",
};

} // namespace Schema

// Runs the three schema statements in order on the database, stopping at the
// first error. Returns that error's message, or an empty text on success.
QString createEmptyTables(Database &db);
