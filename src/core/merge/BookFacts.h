#pragma once

#include "core/merge/ContactFacts.h"
#include "core/merge/DuplicateGroups.h"

#include <vector>

class ContactList;
class Database;

// The duplicate search's facts of every contact of a book, read in one
// pass over the table: the names come from the list rows, the phones,
// e-mails and kept lines from one statement.
namespace BookFacts {

// One entry per list row, in list order. Throws DatabaseError.
std::vector<ContactFacts> Read(Database &db, int bookNo, const ContactList &list);

// The groups of duplicates of the whole book, whatever filter a list
// applies, in the list's sort order: one list load, one read of the facts,
// one pass of the finder. Throws DatabaseError.
std::vector<DuplicateGroup> FindGroups(Database &db, int bookNo, bool sortByLastName);

} // namespace BookFacts
