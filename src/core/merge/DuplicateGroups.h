#pragma once

#include "core/merge/ContactFacts.h"

#include <QString>

#include <vector>

// Why contacts of a group were matched: the rule and the value they share.
struct MatchReason {
    enum class Kind { Name, Email, Phone };
    Kind kind = Kind::Name;
    QString shown; // the full name, address or number as the first holder stores it

    // "same e-mail: marie@example.com", translated.
    QString Text() const;
    bool operator==(const MatchReason &other) const = default;
};

// Contacts connected by matches: two contacts match when their name keys
// are equal, or they share an e-mail key or a phone key (DuplicateKeys),
// unless one marks the other as not a duplicate.
struct DuplicateGroup {
    std::vector<int> contactNos; // in the order the contacts were given
    std::vector<QString> names; // their full names, in the same order
    std::vector<MatchReason> reasons; // in the order the matches were found
    // Two of the contacts are marked as different people; they are in the
    // group only through others they both match.
    bool markedPair = false;
};

namespace DuplicateGroups {

// The groups among the contacts, in the order of each group's first
// contact. Every key goes into a hash bucket once and each contact is
// joined to an earlier holder of the key (union-find), so the work grows
// with the number of contacts, not with the number of pairs.
std::vector<DuplicateGroup> Find(const std::vector<ContactFacts> &contacts);

// The reasons of a group joined for one line: "same name: John Doe; same
// phone: 555 0100", at most `limit` of them and "..." after.
QString ReasonsText(const DuplicateGroup &group, size_t limit = 3);

} // namespace DuplicateGroups
