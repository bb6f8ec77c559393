#pragma once

#include <QString>
#include <QtGlobal>

class Database;
class LineList;
struct ParsedContact;

// How an import takes in groups: a group card is stored as a group (its
// lines under Groups::kCardType) and not as a person, and once the cards
// and contacts are stored, each contact a card names by UID gets the
// card's group in its CATEGORIES.
class GroupImport {
public:
    // Whether the parsed card is a group card.
    static bool IsGroupCard(const ParsedContact &contact);
    // The stored form (GroupCard::ToStored) of the group card that ended at
    // line `endLine` of `lines`: its lines as read, from BEGIN:VCARD on.
    static QString StoredCard(const LineList &lines, qsizetype endLine, const ParsedContact &contact);
    // Adds the groups of the cards numbered firstNo..lastNo to the
    // CATEGORIES of the contacts of the same numbers that the cards name.
    // Runs inside the caller's transaction. Throws DatabaseError.
    static void Settle(Database &db, int bookNo, qint64 firstNo, qint64 lastNo);
};
