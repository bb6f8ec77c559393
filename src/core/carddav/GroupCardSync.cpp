/*
 * Keeps group cards and the CATEGORIES of their member contacts in step during a CardDAV sync.
 * Local gathers the book's group cards as an export writes them, and turns a card made here into
 * the 3.0 address-book-server form for a server without vCard 4.0. Hash gives the digest a sync
 * compares card texts by. Take replaces a stored group card with the one received, then compares
 * its member UIDs with the base card's to add or drop the group name in each contact's
 * OtherProperties, carrying a rename along. Store saves a card and leaves the members alone, and
 * both read cards through Lines.
 */
#include "core/carddav/GroupCardSync.h"

#include "core/carddav/CardCodec.h"
#include "core/model/InfoTypes.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/vcard/CategoryLines.h"
#include "core/vcard/GroupWriter.h"
#include "core/vcard/Groups.h"
#include "core/vcard/VCardLine.h"

#include <QCryptographicHash>
#include <QSet>

namespace {

// Only rows whose kept lines mention CATEGORIES or UID can hold a group name or a member's UID, so
// the others are never read; SQLite's LIKE ignores ASCII case here.
constexpr const char *kSelectKept
    = "select CONTACTNO, INFOVALUE from CONTACTS where BOOKNO=:B and INFOTYPE='OtherProperties' and "
      "(INFOVALUE like '%CATEGORIES%' or INFOVALUE like '%UID%') order by CONTACTNO;";

const QString kKept = QStringLiteral("OtherProperties");

// Members go through UidKey, as each contact's own UID does in groupsAfter, so both sides are
// compared in one form; a member listed twice gives one key.
QSet<QString> memberKeys(const GroupCard &card)
{
    QSet<QString> keys;
    for (const QString &member : card.members())
        keys.insert(CategoryLines::UidKey(member));
    return keys;
}

// A contact's groups after the card changed from `base` to `card`.
QStringList groupsAfter(const QString &kept, const GroupCard &card, const GroupCard &base, const QSet<QString> &now,
    const QSet<QString> &before)
{
    QStringList names = CategoryLines::Names(kept);
    const QString &name = card.name();
    // A rename applies only when a base is known and named, its name differs from the card's, and
    // the contact lists the old name: a contact in Team and Family, with the group renamed from
    // Team to Staff, ends in Family and Staff.
    if (base.isValid() && !base.name().isEmpty() && base.name() != name && CategoryLines::Contains(names, base.name()))
        names = CategoryLines::Added(CategoryLines::Removed(names, base.name()), name);
    const QString uid = CategoryLines::Uid(kept);
    // A contact without a UID cannot be a member by UID, so only the rename can touch it.
    if (uid.isEmpty())
        return names;
    const QString key = CategoryLines::UidKey(uid);
    // Membership changes only where the card and its base differ: a contact both name, or neither
    // names, keeps its list as it stands, so a local CATEGORIES edit made since the base is not
    // undone.
    if (now.contains(key) && !before.contains(key))
        names = CategoryLines::Added(names, name);
    else if (before.contains(key) && !now.contains(key))
        names = CategoryLines::Removed(names, name);
    return names;
}

// A card made here, for a server that takes no vCard 4.0: the
// address-book-server form in 3.0, the one such servers' clients read.
GroupCardSync::Card inServerStyle(const QString &text)
{
    QStringList lines;
    // Splitting on CR LF and skipping empty pieces keeps the final line end from adding a blank
    // line.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // VERSION becomes 3.0, and KIND and MEMBER get the server prefix, so KIND:group becomes
        // X-ADDRESSBOOKSERVER-KIND:group; an FN line also yields an N line before it, as vCard 3.0
        // requires N, so FN:Team adds N:Team;;;;.
        if (VCardLine::startsWithUpper(line, u"VERSION:"))
            lines.append(QStringLiteral("VERSION:3.0"));
        else if (VCardLine::startsWithUpper(line, u"KIND:"))
            lines.append(QStringLiteral("X-ADDRESSBOOKSERVER-") + line);
        else if (VCardLine::startsWithUpper(line, u"MEMBER:"))
            lines.append(QStringLiteral("X-ADDRESSBOOKSERVER-") + line);
        else if (VCardLine::startsWithUpper(line, u"FN:"))
            lines << QStringLiteral("N:") + line.sliced(3) + QStringLiteral(";;;;") << line;
        else
            lines.append(line);
    }
    // The card is parsed from LF-joined lines, the form Lines gives, while the text sent ends
    // every line, the last included, with CR LF.
    return {GroupCard::FromLines(lines.join(u'\n')),
        (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()};
}

void storeCard(Database &db, int bookNo, int contactNo, const GroupCard &card)
{
    ContactStore(db).PutContactValue(bookNo, contactNo, Groups::kCardType, card.ToStored());
}

} // namespace

// GroupWriter is asked for 4.0 texts of every contact (the filter accepts all); only cards made
// here are rewritten for a 3.0 server, and cards that came from the server keep their own text.
std::map<int, GroupCardSync::Card> GroupCardSync::Local(Database &db, int bookNo, bool vcard4)
{
    std::map<int, Card> cards;
    for (GroupWriter::CardText &c : GroupWriter::CardTexts(db, bookNo, VCardVersion::V40, [](int) { return true; })) {
        if (c.card.isNew() && !vcard4)
            cards.emplace(c.contactNo, inServerStyle(c.text));
        else
            cards.emplace(c.contactNo, Card {std::move(c.card), c.text.toUtf8()});
    }
    return cards;
}

QByteArray GroupCardSync::Hash(const QByteArray &text)
{
    // Hex text of SHA-256, so equal card texts give equal digests that can be stored and compared
    // as bytes.
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

QString GroupCardSync::Lines(const QByteArray &data)
{
    QStringList lines;
    bool inCard = false;
    // Splitting on LF and dropping a trailing CR reads CR LF and bare LF input alike.
    for (QString line : QString::fromUtf8(data).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Lines before BEGIN:VCARD are skipped and blank lines dropped; reading stops at the first
        // END:VCARD, so a second card in the bytes is ignored, and bytes without BEGIN:VCARD give
        // an empty string.
        if (!inCard && !VCardLine::startsWithUpper(line, u"BEGIN:VCARD"))
            continue;
        inCard = true;
        if (!line.isEmpty())
            lines.append(line);
        if (VCardLine::startsWithUpper(line, u"END:VCARD"))
            break;
    }
    return lines.join(u'\n');
}

bool GroupCardSync::IsGroupCard(const QByteArray &data)
{
    // A cheap test before the full parse: bytes without KIND in any letter case cannot be a group
    // card. A parse that fails also gives false.
    if (!data.toUpper().contains("KIND"))
        return false;
    const std::optional<ContactValues> values = CardCodec::Read(data, u',');
    return values && GroupCard::IsGroupKind((*values)[InfoTypes::kOtherProperties]);
}

void GroupCardSync::Take(Database &db, int bookNo, int contactNo, const QByteArray &data, const QByteArray &base)
{
    const GroupCard card = GroupCard::FromLines(Lines(data));
    // With no base (a card first received) the base is an invalid card, so every member counts as
    // joining and no rename applies.
    const GroupCard before = base.isEmpty() ? GroupCard() : GroupCard::FromLines(Lines(base));
    // The contact's old rows are removed first, so nothing from an earlier card lingers beside the
    // new one.
    ContactStore(db).RemoveContact(bookNo, contactNo);
    storeCard(db, bookNo, contactNo, card);
    // A nameless card cannot be written into anyone's CATEGORIES, so members are left as they are.
    if (card.name().isEmpty())
        return;
    const QSet<QString> now = memberKeys(card);
    const QSet<QString> was = memberKeys(before);
    // Changes are gathered while the select runs and written only after its statement is closed,
    // so no write goes to the table the open statement is still reading.
    std::vector<std::pair<int, QString>> changed;
    {
        Statement q = db.prepare(kSelectKept);
        q.bind(1, bookNo);
        while (q.step()) {
            const QString kept = q.text(1);
            const QString after = CategoryLines::WithNames(kept, groupsAfter(kept, card, before, now, was));
            // Only contacts whose kept lines really change are written.
            if (after != kept)
                changed.emplace_back(int(q.integer(0)), after);
        }
    }
    for (const auto &[no, kept] : changed)
        ContactStore(db).PutContactValue(bookNo, no, kKept, kept);
}

// Unlike Take, no contact's CATEGORIES change here.
void GroupCardSync::Store(Database &db, int bookNo, int contactNo, const QByteArray &text)
{
    // Once on the server, a card made here is one that came in: it goes
    // out in every export from then on, as the server holds it.
    storeCard(db, bookNo, contactNo, GroupCard::FromLines(Lines(text)));
}
