#pragma once

#include "core/vcard/GroupCard.h"
#include "core/vcard/VCardVersion.h"

#include <QString>

#include <functional>
#include <vector>

class Database;

// The group cards a vCard export ends with. A card that came in goes out
// in its own style and version whatever version the export writes, its
// member lines listing the exported contacts whose CATEGORIES hold its
// group (a member line naming no contact of the book stays as it was); a
// card made here goes out only in 4.0 exports. A member without a UID
// cannot be named on a card: it keeps its group in CATEGORIES only.
class GroupWriter {
public:
    // The cards for an export of the contacts `listed` (contact numbers),
    // each line ending in CR LF; empty when the book has no group card.
    // A card is written when an exported contact is in its group or when
    // no contact of the book is. Throws DatabaseError.
    static QString Cards(Database &db, int bookNo, const std::vector<int> &listed, VCardVersion version);

    // One card as written, with the contact it is stored under.
    struct CardText {
        int contactNo = 0;
        GroupCard card;
        QString text;
    };
    // The same, card by card in the order they were stored, for the
    // contacts that `isListed` takes (a server sync lists them all).
    static std::vector<CardText> CardTexts(
        Database &db, int bookNo, VCardVersion version, const std::function<bool(int)> &isListed);
};
