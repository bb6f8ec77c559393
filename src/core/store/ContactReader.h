#pragma once

#include "core/model/ContactValues.h"
#include "core/store/Transaction.h"

#include <QString>

#include <array>
#include <optional>

class Database;

// The rows one contact has in the store, by information type: a type with
// a row holds its value (an empty text included), a type without one holds
// nothing.
struct ContactRows {
    std::array<std::optional<QString>, InfoTypes::kCount> values;
};

// Reads all values of one contact with one prepared query. The result is
// what a lookup of each information type on its own gives: a type without a
// row, and any value a failed query did not reach, read as empty.
class ContactReader {
public:
    explicit ContactReader(Database &db) : m_db(db) { }

    ContactValues Read(int bookNo, int contactNo);
    // The rows the contact has, telling a missing row from an empty value.
    // Throws DatabaseError when the query fails.
    ContactRows ReadRows(int bookNo, int contactNo);

    // Holds one read transaction while it lives, so that a run of reads
    // takes the database lock once instead of once per query. Nothing may
    // write through the connection meanwhile. When the connection is
    // already inside a transaction the reads simply join it.
    class Batch {
    public:
        explicit Batch(Database &db);
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        ~Batch();

    private:
        std::optional<Transaction> m_transaction;
    };

    Database &database() { return m_db; }

private:
    // Calls `take(position, value)` for each row of the contact whose type
    // is an information type. Throws DatabaseError.
    template <typename Take> void forEachRow(int bookNo, int contactNo, Take take);

    Database &m_db;
};
