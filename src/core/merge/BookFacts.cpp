#include "core/merge/BookFacts.h"

#include "core/list/ContactList.h"
#include "core/merge/PhoneNumbers.h"
#include "core/store/ContactReader.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <algorithm>
#include <array>

namespace {

// The types as equalities rather than IN, and the table scanned in storage
// order: most rows are of other types (see BookNames).
constexpr const char *kSelectFacts
    = "SELECT CONTACTNO, INFOTYPE, INFOVALUE FROM CONTACTS NOT INDEXED "
      "WHERE (INFOTYPE = 'Phone1' OR INFOTYPE = 'Phone2' OR INFOTYPE = 'Phone3' OR INFOTYPE = 'Email1' "
      "OR INFOTYPE = 'Email2' OR INFOTYPE = 'Email3' OR INFOTYPE = 'OtherProperties') AND BOOKNO=:B;";

struct Stored {
    std::array<QString, 3> phones;
    std::array<QString, 3> emails;
    QString kept;
};

QString *slotOf(Stored &s, QByteArrayView type)
{
    if (type.startsWith("Phone"))
        return &s.phones[size_t(type.back() - '1') % 3];
    if (type.startsWith("Email"))
        return &s.emails[size_t(type.back() - '1') % 3];
    return &s.kept;
}

} // namespace

namespace BookFacts {

std::vector<ContactFacts> Read(Database &db, int bookNo, const std::vector<ListRow> &rows)
{
    const size_t count = rows.size();
    // Contact numbers are dense (the highest plus one for each new one), so
    // a table by number finds a row without hashing.
    int highest = 0;
    for (size_t i = 0; i < count; ++i)
        highest = std::max(highest, rows[i].contactNo);
    std::vector<qsizetype> rowOf(size_t(highest) + 1, -1);
    for (size_t i = 0; i < count; ++i) {
        if (const int no = rows[i].contactNo; no >= 0)
            rowOf[size_t(no)] = qsizetype(i);
    }

    std::vector<Stored> stored(count);
    Statement q = db.prepare(kSelectFacts);
    q.bind(1, bookNo);
    while (q.step()) {
        const qint64 no = q.integer(0);
        if (no < 0 || no >= qint64(rowOf.size()) || rowOf[size_t(no)] < 0)
            continue;
        *slotOf(stored[size_t(rowOf[size_t(no)])], q.utf8(1)) = q.text(2);
    }

    // Every number noted first: only those that may match another are
    // parsed.
    PhoneNumbers numbers;
    for (const Stored &s : stored)
        ContactFacts::NotePhones(numbers, s.phones, s.kept);
    std::vector<ContactFacts> facts;
    facts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Stored &s = stored[i];
        facts.push_back(ContactFacts::From(rows[i].contactNo, rows[i].fullName, s.phones, s.emails, s.kept, numbers));
    }
    return facts;
}

std::vector<DuplicateGroup> FindGroups(Database &db, int bookNo, ContactList &list, bool sortByLastName)
{
    // One read transaction for both: the rows and the facts see the same
    // book.
    const ContactReader::Batch batch(db);
    return DuplicateGroups::Find(Read(db, bookNo, list.WholeBook(db, bookNo, sortByLastName)));
}

} // namespace BookFacts
