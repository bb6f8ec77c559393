#pragma once

#include "core/merge/ContactFacts.h"

#include <QString>

#include <vector>

// Why a contact is in its group: a key it shares with the contact it was
// matched to.
struct MatchReason {
    enum class Kind { Name, Email, Phone };
    Kind kind = Kind::Name;
    QString shown; // the full name, address or number as the other contact stores it
    QString with; // the other contact's full name

    // "same phone as José García Lorca: +34 612 345 678", translated.
    QString Text() const;
    bool operator==(const MatchReason &other) const = default;
};

// Contacts that may be one person. Two contacts match when their name keys
// are equal, or they share an e-mail key (DuplicateKeys) or a phone number
// (PhoneNumbers), unless one marks the other as not a duplicate. Matches
// do not chain: a contact joins a group only by matching its first
// contact, or by sharing two kinds of key (name, e-mail, phone) with one
// of its members, and only when it shares a key with every member and is
// marked against none. So a group never holds two contacts that have
// nothing in common.
struct DuplicateGroup {
    std::vector<int> contactNos; // in the order the contacts were given
    std::vector<QString> names; // their full names, in the same order
    // Per contact, what it shares with the contact it was matched to; empty
    // for the first contact.
    std::vector<std::vector<MatchReason>> reasons;
};

namespace DuplicateGroups {

// The groups among the contacts, in the order of each group's first
// contact. Keys are numbered once (DuplicateKeyNumbers); a contact is
// compared with the first contacts of groups that share a key with it and
// with the members it shares two kinds of key with, found through the
// shorter holder list of two of its keys; each group counts the holders
// of each key, so that whether a newcomer shares a key with every member
// is mostly settled by counts. The work grows with the number of contacts,
// not with the number of pairs that share a key.
std::vector<DuplicateGroup> Find(const std::vector<ContactFacts> &contacts);

// Why the contact at `index` of the group is in it: its reasons joined,
// "same name as John Doe; same phone as John Doe: 555 0100".
QString ContactReason(const DuplicateGroup &group, size_t index);

// The reasons of a group for one line, at most `limit` of them and "..."
// after.
QString ReasonsText(const DuplicateGroup &group, size_t limit = 3);

} // namespace DuplicateGroups
