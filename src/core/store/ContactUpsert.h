#pragma once

#include <cstddef>
#include <string>

// The upsert of one contact's n values in one statement (n = 1 up to the
// number of information types), so an import stores a contact with one
// statement instead of one per value. Binds BOOKNO, CONTACTNO, INFOTYPE and
// INFOVALUE for each value in turn.
const std::string &ContactUpsert(size_t n);
