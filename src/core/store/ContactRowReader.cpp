/*
 * Reads a contact's rows with one cached select, placing each value at its type's position from a
 * table built once; types without a row stay nullopt.
 */
#include "core/store/ContactRowReader.h"

#include "core/store/Database.h"

#include <QHash>

namespace {

constexpr const char *kSelectRows = "select INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B AND CONTACTNO=:C;";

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

ContactRows ContactRowReader::Read(int bookNo, int contactNo)
{
    ContactRows rows;
    const auto &positions = typePositions();
    Statement q = m_db.prepare(kSelectRows);
    q.bind(1, bookNo).bind(2, contactNo);
    while (q.step()) {
        // Row types outside the information types map to -1 and are skipped.
        const int i = positions.value(q.text(0), -1);
        if (i >= 0)
            rows.values[size_t(i)] = q.text(1);
    }
    return rows;
}
