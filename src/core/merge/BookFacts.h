#pragma once

#include "core/merge/ContactFacts.h"
#include "core/merge/DuplicateGroups.h"

#include <vector>

class ContactList;
class Database;
struct ListRow;

// The duplicate search's facts of every contact of a book, read in one
// pass over the table: the names come from the list rows, the phones,
// e-mails and kept lines from one statement.
namespace BookFacts {

// One entry per row, in their order. Throws DatabaseError.
std::vector<ContactFacts> Read(Database &db, int bookNo, const std::vector<ListRow> &rows);

// The groups of duplicates of the whole book, whatever filter the list
// applies, in the list's sort order: the list's rows of the whole book
// (kept from its last load when the book is as it was), one read of the
// facts, one pass of the finder. Throws DatabaseError.
std::vector<DuplicateGroup> FindGroups(Database &db, int bookNo, ContactList &list, bool sortByLastName);

} // namespace BookFacts
