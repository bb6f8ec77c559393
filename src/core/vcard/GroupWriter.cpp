/*
 * Builds the group cards that close a vCard export. Cards turns the listed contact numbers into a
 * set and joins the texts that CardTexts returns. CardTexts first runs a cheap probe for any group
 * card. It then reads the cards, and every kept line with a UID, in one query. For each card it
 * keeps the member lines that still name a listed contact, adds lines for listed contacts newly in
 * its group, and keeps the lines that name no contact of the book.
 */
#include "core/vcard/GroupWriter.h"

#include "core/store/Database.h"
#include "core/vcard/CategoryLines.h"
#include "core/vcard/GroupCard.h"

#include <QHash>
#include <QSet>

#include <map>
#include <unordered_set>

namespace {

// Probe query: a book with no group card returns empty here, before the wider query below runs.
constexpr const char *kHasCards = "select 1 from CONTACTS where BOOKNO=:B and INFOTYPE='GroupCard' limit 1;";
constexpr const char *kSelectCardsAndKept
    = "select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=:B and "
      "(INFOTYPE='GroupCard' or (INFOTYPE='OtherProperties' and INFOVALUE like '%UID%')) order by CONTACTNO;";

// One contact whose kept lines carry a UID; `listed` is what isListed said for its contact number.
struct Member {
    QString key; // CategoryLines::UidKey
    QString value; // as a member line writes it
    QStringList groups;
    bool listed = false;
};

// For example, "abc" gives "urn:uuid:abc", while "urn:uuid:abc" contains a colon and stays as it
// is.
QString memberValue(const QString &uid)
{
    // A UID that is a URI already is named as it is.
    return uid.contains(u':') ? uid : QStringLiteral("urn:uuid:") + uid;
}

} // namespace

QString GroupWriter::Cards(Database &db, int bookNo, const std::vector<int> &listed, VCardVersion version)
{
    const std::unordered_set<int> listedSet(listed.begin(), listed.end());
    QString out;
    for (const CardText &card : CardTexts(db, bookNo, version, [&](int no) { return listedSet.count(no) > 0; }))
        out += card.text;
    return out;
}

std::vector<GroupWriter::CardText> GroupWriter::CardTexts(
    Database &db, int bookNo, VCardVersion version, const std::function<bool(int)> &isListed)
{
    {
        Statement q = db.prepare(kHasCards);
        q.bind(1, bookNo);
        if (!q.step())
            return {};
    }
    // A std::map, so the loop below visits the cards in increasing contact number.
    std::map<int, GroupCard> cards; // by contact number: the order they were stored in
    std::vector<Member> members;
    QSet<QString> bookUids;
    {
        Statement q = db.prepare(kSelectCardsAndKept);
        q.bind(1, bookNo);
        while (q.step()) {
            const int contactNo = int(q.integer(0));
            const QString value = q.text(2);
            if (q.utf8(1) == "GroupCard") {
                if (GroupCard card = GroupCard::FromStored(value); card.isValid())
                    cards.emplace(contactNo, std::move(card));
                continue;
            }
            const QString uid = CategoryLines::Uid(value);
            if (uid.isEmpty())
                continue;
            const QString key = CategoryLines::UidKey(uid);
            bookUids.insert(key);
            members.push_back({key, memberValue(uid), CategoryLines::Names(value), isListed(contactNo)});
        }
    }
    std::vector<CardText> out;
    for (const auto &[contactNo, card] : cards) {
        // A card made here (isNew) is written only into 4.0 exports.
        if (card.isNew() && version != VCardVersion::V40)
            continue;
        QSet<QString> cardKeys;
        for (const QString &member : card.members())
            cardKeys.insert(CategoryLines::UidKey(member));
        QSet<QString> keep;
        QStringList added;
        bool anyInBook = false;
        // Only contacts whose CATEGORIES hold the card's name count; an unlisted one still sets
        // anyInBook.
        for (const Member &m : members) {
            if (!CategoryLines::Contains(m.groups, card.name()))
                continue;
            anyInBook = true;
            if (!m.listed)
                continue;
            if (cardKeys.contains(m.key))
                keep.insert(m.key);
            else
                added.append(m.value);
        }
        // Some contact of the book is in the group but none is exported, so the card is left out;
        // a group with no contact in the book still goes out.
        if (keep.isEmpty() && added.isEmpty() && anyInBook)
            continue;
        // A member key that matches no UID in the book is kept as it was.
        for (const QString &key : cardKeys) {
            if (!bookUids.contains(key))
                keep.insert(key);
        }
        out.push_back({contactNo, card, card.Text(keep, added)});
    }
    return out;
}
