#pragma once

#include "core/store/InfoTypes.h"

#include <QString>

#include <array>
#include <optional>

class Database;

// The rows one contact has in the store, by information type: a type with
// a row holds its value (an empty text included), a type without one holds
// nothing. Rows of names that are not information types are left out.
struct ContactRows {
    std::array<std::optional<QString>, InfoTypes::kCount> values;
};

// Reads the stored rows of a contact with one prepared query. Unlike
// ContactReader it tells a missing row from an empty value.
class ContactRowReader {
public:
    explicit ContactRowReader(Database &db) : m_db(db) { }

    // Throws DatabaseError when the query fails.
    ContactRows Read(int bookNo, int contactNo);

    Database &database() { return m_db; }

private:
    Database &m_db;
};
