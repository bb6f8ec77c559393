#include "core/store/ContactReader.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <QHash>

namespace {

constexpr const char *kSelectContact = "select INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B AND CONTACTNO=:C;";

// Type name to position, matched exactly as the single-value lookup's
// "INFOTYPE=" comparison does (case-sensitive).
const QHash<QString, int> &typePositions()
{
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> h;
        for (int i = 0; i < InfoTypes::kCount; ++i)
            h.insert(InfoTypes::all()[size_t(i)], i);
        return h;
    }();
    return positions;
}

} // namespace

template <typename Take> void ContactReader::forEachRow(int bookNo, int contactNo, Take take)
{
    const auto &positions = typePositions();
    Statement q = m_db.prepare(kSelectContact);
    q.bind(1, bookNo).bind(2, contactNo);
    while (q.step()) {
        const int i = positions.value(q.text(0), -1);
        if (i >= 0)
            take(i, q.text(1));
    }
}

ContactValues ContactReader::Read(int bookNo, int contactNo)
{
    ContactValues values;
    try {
        forEachRow(bookNo, contactNo, [&values](int i, QString value) { values[i] = std::move(value); });
    } catch (const DatabaseError &) {
        // What was read stays; the rest reads as empty, like failed lookups.
    }
    return values;
}

ContactRows ContactReader::ReadRows(int bookNo, int contactNo)
{
    ContactRows rows;
    forEachRow(bookNo, contactNo, [&rows](int i, QString value) { rows.values[size_t(i)] = std::move(value); });
    return rows;
}

ContactReader::Batch::Batch(Database &db)
{
    try {
        m_transaction.emplace(db);
    } catch (const DatabaseError &) {
        // Already inside a transaction, or the database cannot be opened:
        // the reads then run on their own and fail quietly as usual.
    }
}

ContactReader::Batch::~Batch()
{
    if (!m_transaction)
        return;
    try {
        m_transaction->commit();
    } catch (const DatabaseError &) {
        // Nothing was written; the transaction's own guard ends it.
    }
}
