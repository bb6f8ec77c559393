#pragma once

#include "core/vcard/GroupCard.h"

#include <QByteArray>
#include <QString>

#include <map>

class Database;

// Group cards (GroupCard) on a server. A group card here holds no fields
// but its own lines, and its members are the contacts whose CATEGORIES
// name the group: the card a sync sends is the one an export writes, and
// a card received changes the CATEGORIES of the contacts it added or
// dropped since the last agreed card.
class GroupCardSync {
public:
    struct Card {
        GroupCard card;
        QByteArray text; // as it goes to the server, CR LF line ends
    };

    // The book's group cards as a sync sends them, by contact number: each
    // in its own style and version; a card made here as a 4.0 KIND:group
    // card to a server that takes 4.0, else in the address-book-server
    // form in 3.0. Throws DatabaseError.
    static std::map<int, Card> Local(Database &db, int bookNo, bool vcard4);
    // The digest a sync compares a group card's text by.
    static QByteArray Hash(const QByteArray &text);
    // Whether the bytes hold a group card.
    static bool IsGroupCard(const QByteArray &data);
    // The card's lines from BEGIN:VCARD to END:VCARD, LF-joined.
    static QString Lines(const QByteArray &data);
    // Stores `data` as the group card numbered `contactNo`, in place of
    // what that contact held, and brings the members' CATEGORIES along:
    // a contact the card names now but `base` did not joins the group, one
    // `base` named but the card no longer does leaves it, and a group
    // renamed on the server is renamed in every contact. Runs inside the
    // caller's transaction. Throws DatabaseError.
    static void Take(Database &db, int bookNo, int contactNo, const QByteArray &data, const QByteArray &base);
    // Stores `data` as the group card numbered `contactNo`, as the server
    // holds it. Throws DatabaseError.
    static void Store(Database &db, int bookNo, int contactNo, const QByteArray &text);
};
