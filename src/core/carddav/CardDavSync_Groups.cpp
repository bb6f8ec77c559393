// CardDavSync's group cards: a card's state here is the card an export
// would write, its members those whose CATEGORIES name the group.
#include "core/carddav/CardCodec.h"
#include "core/carddav/CardDavSync.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"

namespace {

// The map of fetched cards is keyed by the decoded path, so a lookup through this key matches an
// href whether or not it was percent-encoded.
QString keyOf(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded);
}

// 412 means the PUT's precondition failed: the If-Match ETag no longer matches, or, for a new
// card, the name already exists.
bool preconditionFailed(const DavReply &reply)
{
    return reply.status == 412;
}

} // namespace

// A contact that currently exports as a group card counts as a group even when no server card was
// fetched for it; otherwise the server card at the item's path decides.
bool CardDavSync::isGroupItem(const Item &item, const std::map<QString, DavResource> &cards) const
{
    if (item.contactNo != 0 && m_groupCards.count(item.contactNo))
        return true;
    const auto it = cards.find(keyOf(item.href));
    return it != cards.end() && GroupCardSync::IsGroupCard(it->second.addressData);
}

// The digest must be computed the same way recordGroupLink or recordLink stored it: from the
// exported card text for groups, from the values for everyone else.
QByteArray CardDavSync::localHash(int contactNo, const ContactValues &values) const
{
    const auto group = m_groupCards.find(contactNo);
    return group == m_groupCards.end() ? LinkStore::ValuesHash(values) : GroupCardSync::Hash(group->second.text);
}

QString CardDavSync::localUid(int contactNo, const ContactValues &values) const
{
    const auto group = m_groupCards.find(contactNo);
    return group == m_groupCards.end() ? CardCodec::Uid(values) : group->second.card.uid();
}

// Prefers the name in the last agreed card, because the contact may be gone on either side; it
// falls back to the href without user info when there is no link or no name.
QString CardDavSync::nameOf(const Item &item)
{
    if (!item.link)
        return item.href.toDisplayString(QUrl::RemoveUserInfo);
    const QByteArray &base = item.link->baseCard;
    if (GroupCardSync::IsGroupCard(base))
        return GroupCard::FromLines(GroupCardSync::Lines(base)).name();
    const std::optional<ContactValues> was = CardCodec::Read(base, m_csvSeparator);
    if (was && !CardCodec::DisplayName(*was).isEmpty())
        return CardCodec::DisplayName(*was);
    return item.href.toDisplayString(QUrl::RemoveUserInfo);
}

void CardDavSync::recordGroupLink(int contactNo, const QUrl &href, const QString &etag, const QByteArray &card)
{
    // The digest is taken from the card as it goes out now, after what
    // came in changed the members.
    const std::map<int, GroupCardSync::Card> now = GroupCardSync::Local(m_db, m_bookNo, m_book.vcard4);
    // When the contact no longer exports as a group, the link gets an empty digest and UID, and
    // m_groupCards keeps its old entry.
    const auto it = now.find(contactNo);
    const QByteArray hash = it == now.end() ? QByteArray() : GroupCardSync::Hash(it->second.text);
    const QString uid = it == now.end() ? QString() : it->second.card.uid();
    m_links.SetLink(m_bookNo, {contactNo, href.toString(QUrl::FullyEncoded), etag, uid, card, hash});
    if (it != now.end())
        m_groupCards[contactNo] = it->second;
}

// A server card without a local contact gets the next free contact number; the removal of a stale
// link, the contents and the new link change together in one transaction.
void CardDavSync::takeGroup(const Item &item, const DavResource &card, SyncOutcome &outcome, bool afterConflict)
{
    const QByteArray base = item.link ? item.link->baseCard : QByteArray();
    const int contactNo = item.contactNo != 0 ? item.contactNo : m_links.NextContactNo();
    {
        Transaction t(m_db);
        // When the item has no local contact but a link exists, that link names an old number; it
        // is dropped so the card is not linked twice.
        if (item.link && item.link->contactNo != contactNo)
            m_links.RemoveLink(m_bookNo, item.link->contactNo);
        GroupCardSync::Take(m_db, m_bookNo, contactNo, card.addressData, base);
        ++m_changedHere;
        recordGroupLink(contactNo, item.href, card.etag, card.addressData);
        t.commit();
    }
    ++outcome.received;
    // Looked up after recordGroupLink refreshed m_groupCards, so this is the card as it would go
    // out now.
    const auto now = m_groupCards.find(contactNo);
    const GroupCard taken = GroupCard::FromLines(GroupCardSync::Lines(card.addressData));
    outcome.note(item.contactNo != 0 ? SyncEntry::Kind::UpdatedHere : SyncEntry::Kind::ReceivedNew, taken.name());
    // Members added here since the last sync stay: the card goes back
    // with them.
    if (now == m_groupCards.end() || GroupCardSync::Lines(now->second.text) == GroupCardSync::Lines(card.addressData))
        return;
    // The copy carries the contact number assigned here, so uploadGroup finds its card in
    // m_groupCards; the server's ETag goes along for the If-Match.
    Item back = item;
    back.contactNo = contactNo;
    uploadGroup(back, card.etag, outcome, afterConflict);
}

// Precondition: m_groupCards holds item.contactNo, since at() throws otherwise. An item without an
// href goes up under a name built from the card's UID.
void CardDavSync::uploadGroup(const Item &item, const QString &etag, SyncOutcome &outcome, bool afterConflict)
{
    const GroupCardSync::Card card = m_groupCards.at(item.contactNo);
    QUrl href = item.href.isEmpty() ? m_book.collection.resolved(
                    QUrl(QString::fromUtf8(QUrl::toPercentEncoding(CardCodec::CardName(card.card.uid())))))
                                    : item.href;
    const bool vcard4 = card.card.version() == VCardVersion::V40;
    DavReply reply = m_client.Put(href, card.text, etag, vcard4);
    if (etag.isEmpty() && preconditionFailed(reply)) {
        // The name is taken by another card: send it under a fresh one.
        href = m_book.collection.resolved(QUrl(CardCodec::CardName(QString())));
        reply = m_client.Put(href, card.text, QString(), vcard4);
    }
    // If the card cannot be fetched, the 412 falls through to failItem below.
    if (!etag.isEmpty() && preconditionFailed(reply) && !afterConflict) {
        // Changed on the server meanwhile: its changes come in, ours go
        // back on top, once.
        if (const std::optional<DavResource> remote = fetchOne(href)) {
            takeGroup(item, *remote, outcome, true);
            return;
        }
    }
    // The retry has an empty ETag, so it sends the card as new under the same href and cannot come
    // back here.
    if (!etag.isEmpty() && reply.status == 404) {
        // Deleted on the server meanwhile: the edit wins.
        uploadGroup(item, QString(), outcome, afterConflict);
        return;
    }
    if (!reply.ok()) {
        failItem(outcome, href, reply);
        return;
    }
    {
        Transaction t(m_db);
        // Stored here as sent, then linked with the ETag the server returned, so the next sync
        // sees no local change.
        GroupCardSync::Store(m_db, m_bookNo, item.contactNo, card.text);
        recordGroupLink(item.contactNo, href, reply.etag, card.text);
        t.commit();
    }
    ++(etag.isEmpty() ? outcome.sentNew : outcome.sentChanged);
    outcome.note(etag.isEmpty() ? SyncEntry::Kind::SentNew : SyncEntry::Kind::SentChanged, card.card.name());
}
