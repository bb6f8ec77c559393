/*
 * Runs one two-way sync of a linked book. Sync reads the link, fetches remote ETags through
 * fetchRemote, and builds one Item per linked card, per unlinked local contact and per unlinked
 * remote card. guard can stop or rewrite mass deletions, and the needed texts are fetched in one
 * multiget. apply then carries out each Item inside one undo step, and a 412 on upload or delete
 * falls back to merging with, or taking, the server's current card. The sync token is stored only
 * when every item succeeded, so failed cards are asked for again next time.
 */
#include "core/carddav/CardDavSync.h"

#include "core/carddav/CardCodec.h"
#include "core/history/BookHistory.h"
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "core/store/ContactReader.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"

#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <set>

using SyncMerge::Action;
using SyncMerge::Change;

namespace {

// Cards are matched by their decoded path alone, so the same card matches whether its href came
// absolute, relative or differently percent-encoded.
QString keyOf(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded);
}

QString keyOf(const QString &href)
{
    return keyOf(QUrl(href));
}

bool isSend(Action action)
{
    return action == Action::Upload || action == Action::UploadNew || action == Action::DeleteRemote;
}

bool isReceive(Action action)
{
    return action == Action::TakeRemote || action == Action::Merge || action == Action::DeleteLocal;
}

// The counts shown while the changes are applied: "Sent 120 of 401
// changes", "Received 2,000 of 5,000 contacts".
class Progress {
public:
    // Counts sends and receives over the whole plan once, so the totals stay fixed while step
    // advances. For example, 3 uploads and 2 received cards make totals of 3 and 2.
    Progress(const std::vector<CardDavSync::Item> &items, const CardDavSync::Callbacks &callbacks)
        : m_callbacks(callbacks)
    {
        for (const CardDavSync::Item &item : items) {
            m_sends += isSend(item.action);
            m_receives += isReceive(item.action);
        }
    }

    void step(Action action)
    {
        if (action == Action::Nothing || action == Action::Forget)
            return;
        const bool send = isSend(action);
        // Continuing that example, the first upload calls count(1, 5) and shows "Sent 1 of 3
        // changes". A receive that follows shows "Received 1 of 2 contacts".
        const int done = send ? ++m_sent : ++m_received;
        if (m_callbacks.count)
            m_callbacks.count(m_sent + m_received, m_sends + m_receives);
        if (m_callbacks.progress)
            m_callbacks.progress(FillPlaceholders(send ? Translate(QStringLiteral("Sent %s of %s changes"))
                                                       : Translate(QStringLiteral("Received %s of %s contacts")),
                {QLocale().toString(done), QLocale().toString(send ? m_sends : m_receives)}));
    }

private:
    const CardDavSync::Callbacks &m_callbacks;
    int m_sends = 0, m_receives = 0, m_sent = 0, m_received = 0;
};

// The status of a request that found the server's card changed.
bool preconditionFailed(const DavReply &reply)
{
    return reply.status == 412;
}

} // namespace

CardDavSync::CardDavSync(Database &db, int bookNo, QChar csvSeparator, CardDavClient &client, BookHistory *history)
    : m_db(db), m_bookNo(bookNo), m_csvSeparator(csvSeparator), m_client(client), m_links(db), m_history(history)
{
}

// Counts what a sync would send: links whose contact is gone or whose hash changed, plus unlinked
// contacts that have values or are group cards. Any database error reports 0.
int CardDavSync::PendingChanges(Database &db, int bookNo)
{
    LinkStore store(db);
    try {
        const std::optional<BookLink> book = store.Book(bookNo);
        if (!book)
            return 0;
        std::map<int, ContactValues> contacts = store.Contacts(bookNo);
        const std::map<int, GroupCardSync::Card> groups = GroupCardSync::Local(db, bookNo, book->vcard4);
        const auto hashOf = [&](int contactNo, const ContactValues &values) {
            const auto group = groups.find(contactNo);
            // Group contacts are compared by the hash of their generated card text, and other
            // contacts by the hash of their values.
            return group == groups.end() ? LinkStore::ValuesHash(values) : GroupCardSync::Hash(group->second.text);
        };
        int pending = 0;
        for (const ContactLink &link : store.Links(bookNo)) {
            const auto it = contacts.find(link.contactNo);
            if (it == contacts.end() || hashOf(it->first, it->second) != link.localHash)
                ++pending;
            // Erasing matched contacts leaves only unlinked ones for the second loop.
            if (it != contacts.end())
                contacts.erase(it);
        }
        for (const auto &[contactNo, values] : contacts)
            pending += !values.isEmpty() || groups.count(contactNo) > 0;
        return pending;
    } catch (const DatabaseError &) {
        return 0;
    }
}

CardDavSync::Remote CardDavSync::fetchRemote(const BookLink &book)
{
    Remote remote;
    if (book.syncCollection) {
        // With sync-collection, the ETags cover only changes since the token, unless the token is
        // empty or the server refuses it.
        CardDavClient::Changes changes = m_client.SyncCollection(book.collection, book.syncToken);
        // Without a token the answer lists every card; with one, only
        // what changed since.
        remote.complete = book.syncToken.isEmpty();
        if (changes.tokenRefused) {
            // A refused token falls back to a full listing, which makes the result complete, so
            // missing cards read as deleted.
            changes = m_client.SyncCollection(book.collection, QString());
            remote.complete = true;
        }
        remote.syncToken = changes.syncToken;
        for (const DavResource &r : changes.changed)
            remote.etags[keyOf(r.url)] = r.etag;
        for (const QUrl &url : changes.removed)
            remote.removed.push_back(keyOf(url));
        return remote;
    }
    // Without sync-collection, the PROPFIND listing is always complete.
    for (const DavResource &r : m_client.List(book.collection).cards)
        remote.etags[keyOf(r.url)] = r.etag;
    return remote;
}

std::vector<CardDavSync::Item> CardDavSync::plan(
    const Remote &remote, std::map<int, ContactValues> &contacts, const std::vector<ContactLink> &links)
{
    std::vector<Item> items;
    std::set<QString> linkedKeys;
    std::set<int> linkedContacts;
    const std::set<QString> removed(remote.removed.begin(), remote.removed.end());
    for (const ContactLink &link : links) {
        // Classifies each linked card twice, as the local change from contact presence and hash,
        // and as the remote change from the listed ETag. SyncMerge::Decide then turns the pair
        // into an action.
        const QString key = keyOf(link.href);
        linkedKeys.insert(key);
        Change local = Change::Unchanged;
        const auto it = contacts.find(link.contactNo);
        if (it == contacts.end()) {
            local = Change::Deleted;
        } else if (!link.uid.isEmpty() && localUid(it->first, it->second) != link.uid) {
            // The number was given to another contact after this one was
            // deleted: that one is new.
            local = Change::Deleted;
        } else {
            linkedContacts.insert(link.contactNo);
            // A contact still present is marked Changed only when its current hash differs from
            // the one stored at the last sync.
            if (localHash(it->first, it->second) != link.localHash)
                local = Change::Changed;
        }
        Change change = Change::Unchanged;
        QString etag = link.etag;
        const auto r = remote.etags.find(key);
        if (r != remote.etags.end()) {
            etag = r->second;
            if (r->second != link.etag)
                change = Change::Changed;
        } else if (remote.complete || removed.count(key)) {
            change = Change::Deleted;
        }
        Item item;
        item.action = SyncMerge::Decide(local, change);
        item.link = link;
        // A locally deleted contact gets number 0, so takeRemote gives it a new number instead of
        // writing into a number now used by another contact.
        item.contactNo = local == Change::Deleted ? 0 : link.contactNo;
        item.href = QUrl(link.href);
        item.remoteEtag = etag;
        items.push_back(std::move(item));
    }
    for (const auto &[contactNo, values] : contacts) {
        // Contacts already linked are skipped, and so are empty ones unless they are group cards.
        if (linkedContacts.count(contactNo) || (values.isEmpty() && !m_groupCards.count(contactNo)))
            continue;
        Item item;
        item.action = Action::UploadNew;
        item.contactNo = contactNo;
        items.push_back(std::move(item));
    }
    for (const auto &[key, etag] : remote.etags) {
        if (linkedKeys.count(key))
            continue;
        Item item;
        item.action = Action::TakeRemote;
        // The decoded key is re-encoded with '/' kept, and the absolute path then replaces the
        // collection's path. For example, key /books/a b.vcf becomes href /books/a%20b.vcf on the
        // collection's server.
        item.href = m_book.collection.resolved(QUrl(QString::fromUtf8(QUrl::toPercentEncoding(key, "/"))));
        item.remoteEtag = etag;
        items.push_back(std::move(item));
    }
    return items;
}

bool CardDavSync::guard(std::vector<Item> &items, const Remote &remote, size_t linkCount, size_t contactCount,
    const Callbacks &callbacks, SyncOutcome &outcome)
{
    int hereDeletions = 0, serverDeletions = 0;
    for (const Item &item : items) {
        hereDeletions += item.action == Action::DeleteLocal;
        serverDeletions += item.action == Action::DeleteRemote;
    }
    // Also catches an incremental answer that removes at least as many cards as were linked, which
    // would empty the book just as a bare listing would.
    const bool listingEmpty = remote.etags.empty() && (remote.complete || remote.removed.size() >= linkCount);
    if (listingEmpty && linkCount > 0) {
        // A server that lost its data, or a wrong address, must not empty
        // the book.
        outcome.error = FillPlaceholders(
            Translate(QStringLiteral("The server listed no contacts, but %s were linked before. Nothing was "
                                     "changed; check the address book on the server.")),
            {QString::number(linkCount)});
        return false;
    }
    // The server's size is known from the listing only when it is complete. Otherwise the link
    // count stands in as the number of server contacts.
    const size_t serverContacts = remote.complete ? remote.etags.size() : linkCount;
    if (!SyncMerge::DeletionNeedsQuestion(hereDeletions, int(contactCount))
        && !SyncMerge::DeletionNeedsQuestion(serverDeletions, int(serverContacts)))
        return true;
    // Without a confirmDeletions callback, deletions that need a question stop the sync.
    const SyncMerge::DeletionChoice choice = callbacks.confirmDeletions
        ? callbacks.confirmDeletions(hereDeletions, int(contactCount), serverDeletions, int(serverContacts))
        : SyncMerge::DeletionChoice::Cancel;
    if (choice == SyncMerge::DeletionChoice::Restore) {
        // Each contact comes back on the side it was deleted from: the
        // server gets the card again, this book the server's card.
        for (Item &item : items) {
            if (item.action == Action::DeleteLocal)
                item.action = Action::UploadNew;
            else if (item.action == Action::DeleteRemote)
                item.action = Action::TakeRemote;
        }
    }
    // Any choice other than Cancel proceeds, with Restore having already turned the deletions
    // around.
    if (choice != SyncMerge::DeletionChoice::Cancel)
        return true;
    outcome.cancelled = true;
    outcome.error = Translate(QStringLiteral("The sync was stopped before deleting; nothing was changed."));
    return false;
}

// Errors from the server or the database end up in outcome.error, so callers get a result instead
// of an exception. A 401 also sets loginRefused.
SyncOutcome CardDavSync::Sync(const Callbacks &callbacks)
{
    SyncOutcome outcome;
    const auto say = [&](const QString &text) {
        if (callbacks.progress)
            callbacks.progress(text);
    };
    try {
        const std::optional<BookLink> book = m_links.Book(m_bookNo);
        if (!book) {
            outcome.error = Translate(QStringLiteral("This book is not linked to a server address book."));
            return outcome;
        }
        m_book = *book;
        say(Translate(QStringLiteral("Asking the server for changes...")));
        const Remote remote = fetchRemote(m_book);
        std::map<int, ContactValues> contacts = m_links.Contacts(m_bookNo);
        // Group cards must be loaded before plan, which uses m_groupCards to decide which empty
        // contacts still need uploading.
        m_groupCards = GroupCardSync::Local(m_db, m_bookNo, m_book.vcard4);
        const std::vector<ContactLink> links = m_links.Links(m_bookNo);
        std::vector<Item> items = plan(remote, contacts, links);
        if (!guard(items, remote, links.size(), contacts.size(), callbacks, outcome))
            return outcome;

        std::vector<QUrl> wanted;
        // Only items that need the server's text are fetched, in one batched multiget. An item
        // whose card is missing fails later in apply.
        for (const Item &item : items) {
            if (item.action == Action::TakeRemote || item.action == Action::Merge)
                wanted.push_back(item.href);
        }
        std::map<QString, DavResource> cards;
        if (!wanted.empty()) {
            say(Translate(QStringLiteral("Receiving contacts...")));
            for (DavResource &r : m_client.Multiget(m_book.collection, wanted))
                cards[keyOf(r.url)] = std::move(r);
        }
        // Group cards go last: a card received names contacts that may come
        // in this same sync, and the card sent lists the members as the
        // contacts received left them.
        std::stable_partition(items.begin(), items.end(), [&](const Item &item) { return !isGroupItem(item, cards); });
        // The touched list names the contacts the undo step records.
        QList<int> touched;
        bool groupReceived = false;
        for (const Item &item : items) {
            if (item.action != Action::Nothing && item.contactNo != 0)
                touched.push_back(item.contactNo);
            groupReceived = groupReceived || (isReceive(item.action) && isGroupItem(item, cards));
        }
        if (groupReceived) {
            // A group card received may change the CATEGORIES of any contact.
            touched.clear();
            for (const auto &entry : contacts)
                touched.push_back(entry.first);
        }
        // What the sync changes here is one step of Undo, so a step taken
        // back later never quietly overwrites what came from the server. A
        // failure part way still records the changes made so far.
        std::exception_ptr failure;
        // Exceptions are caught inside the lambda so RecordChanges still gets the count of changes
        // made. The failure is rethrown after the step is recorded.
        const auto applyAll = [&]() -> qint64 {
            m_changedHere = 0;
            try {
                Progress progress(items, callbacks);
                for (Item &item : items) {
                    apply(item, cards, callbacks, outcome);
                    progress.step(item.action);
                }
            } catch (...) {
                failure = std::current_exception();
            }
            return m_changedHere;
        };
        if (m_history)
            m_history->RecordChanges(HistoryStep::Kind::Sync, m_bookNo, touched, applyAll);
        else
            applyAll();
        if (failure)
            std::rethrow_exception(failure);
        // The token is kept only when every item succeeded, so a later sync with the old token
        // lists the failed cards again.
        if (outcome.failed == 0 && !remote.syncToken.isEmpty())
            m_links.SetSyncToken(m_bookNo, remote.syncToken);
    } catch (const DavError &e) {
        outcome.error = e.message();
        outcome.loginRefused = e.status() == 401;
        outcome.cancelled = e.cancelled();
    } catch (const DatabaseError &e) {
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

// These two helpers count local changes, and applyAll returns the count to the history step.
void CardDavSync::replaceHere(int contactNo, const ContactValues &values)
{
    m_links.ReplaceContact(m_bookNo, contactNo, values);
    ++m_changedHere;
}

void CardDavSync::deleteHere(int contactNo)
{
    m_links.DeleteContact(m_bookNo, contactNo);
    ++m_changedHere;
}

ContactValues CardDavSync::localValues(int contactNo)
{
    return ContactReader(m_db).Read(m_bookNo, contactNo);
}

void CardDavSync::apply(
    Item &item, const std::map<QString, DavResource> &cards, const Callbacks &callbacks, SyncOutcome &outcome)
{
    // Looks up the multiget result for this item. A card the server did not send counts as a
    // failure, and the item is skipped.
    const auto card = [&]() -> const DavResource * {
        const auto it = cards.find(keyOf(item.href));
        if (it != cards.end())
            return &it->second;
        // Listed but not sent: the next sync asks again.
        ++outcome.failed;
        outcome.problems += Translate(QStringLiteral("%s was listed but not sent by the server."))
                                .replace(QLatin1String("%s"), item.href.toDisplayString(QUrl::RemoveUserInfo));
        return nullptr;
    };
    switch (item.action) {
    case Action::Nothing:
        return;
    case Action::TakeRemote:
        if (const DavResource *r = card())
            takeRemote(item, *r, outcome);
        return;
    case Action::DeleteLocal: {
        const QString name = nameOf(item);
        // Deleting the contact and its link in one transaction keeps a contact from being removed
        // while its link stays behind.
        Transaction t(m_db);
        deleteHere(item.link->contactNo);
        m_links.RemoveLink(m_bookNo, item.link->contactNo);
        t.commit();
        ++outcome.deletedHere;
        outcome.note(SyncEntry::Kind::DeletedHere, name);
        return;
    }
    case Action::Forget:
        // Only the link is dropped, and no contact is touched on either side.
        m_links.RemoveLink(m_bookNo, item.link->contactNo);
        return;
    case Action::Upload:
        if (m_groupCards.count(item.contactNo))
            uploadGroup(item, item.link->etag, outcome);
        else
            upload(item, localValues(item.contactNo), item.link->etag, outcome, callbacks);
        return;
    case Action::UploadNew:
        if (m_groupCards.count(item.contactNo))
            uploadGroup(item, QString(), outcome);
        else
            uploadNew(item, localValues(item.contactNo), outcome);
        return;
    case Action::Merge:
        if (const DavResource *r = card()) {
            if (m_groupCards.count(item.contactNo) || GroupCardSync::IsGroupCard(r->addressData))
                takeGroup(item, *r, outcome);
            else
                merge(item, localValues(item.contactNo), *r, callbacks, outcome);
        }
        return;
    case Action::DeleteRemote:
        deleteRemote(item, outcome);
        return;
    }
}

// The href is stored fully encoded. The card text becomes the base for later three-way merges, and
// the hash of the given values becomes the one later syncs compare against.
void CardDavSync::recordLink(
    int contactNo, const QUrl &href, const QString &etag, const QByteArray &card, const ContactValues &values)
{
    m_links.SetLink(m_bookNo,
        {contactNo, href.toString(QUrl::FullyEncoded), etag, CardCodec::Uid(values), card,
            LinkStore::ValuesHash(values)});
}

void CardDavSync::failItem(SyncOutcome &outcome, const QUrl &href, const DavReply &reply)
{
    // A 401 aborts the whole sync through Sync's handler. Other statuses fail only this item.
    if (reply.status == 401)
        throw DavError(Translate(QStringLiteral("The server refused the user name or password.")), 401);
    ++outcome.failed;
    const QString where = href.toDisplayString(QUrl::RemoveUserInfo);
    outcome.problems += FillPlaceholders(
        Translate(QStringLiteral("%s: the server answered %s.")), {where, QString::number(reply.status)});
    outcome.note(SyncEntry::Kind::Failed, where, QString::number(reply.status));
}

void CardDavSync::takeRemote(const Item &item, const DavResource &card, SyncOutcome &outcome)
{
    if (GroupCardSync::IsGroupCard(card.addressData)) {
        takeGroup(item, card, outcome);
        return;
    }
    const std::optional<ContactValues> values = CardCodec::Read(card.addressData, m_csvSeparator);
    // An unreadable card or one with no values is skipped without touching the local book.
    if (!values || values->isEmpty()) {
        ++outcome.failed;
        outcome.problems += Translate(QStringLiteral("%s is not a vCard; skipped."))
                                .replace(QLatin1String("%s"), card.url.toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    Transaction t(m_db);
    // Number 0 means a new contact here, which takes the next free number.
    const int contactNo = item.contactNo != 0 ? item.contactNo : m_links.NextContactNo();
    // A contact deleted here comes back under a number of its own.
    if (item.link && item.link->contactNo != contactNo)
        m_links.RemoveLink(m_bookNo, item.link->contactNo);
    replaceHere(contactNo, *values);
    recordLink(contactNo, item.href, card.etag, card.addressData, *values);
    t.commit();
    ++outcome.received;
    const SyncEntry::Kind kind = item.contactNo != 0 ? SyncEntry::Kind::UpdatedHere
        : item.link                                  ? SyncEntry::Kind::RestoredHere
                                                     : SyncEntry::Kind::ReceivedNew;
    outcome.note(kind, CardCodec::DisplayName(*values));
}

void CardDavSync::upload(const Item &item, const ContactValues &values, const QString &etag, SyncOutcome &outcome,
    const Callbacks &callbacks)
{
    // A card goes back in the version it came in.
    const bool vcard4 = CardCodec::IsVersion4(values, m_book.vcard4);
    // The link's base card is passed to Write along with the values.
    const QByteArray card = CardCodec::Write(values, vcard4, item.link->baseCard);
    const DavReply reply = m_client.Put(item.href, card, etag, vcard4);
    if (reply.ok()) {
        recordLink(item.contactNo, item.href, reply.etag, card, values);
        ++outcome.sentChanged;
        outcome.note(SyncEntry::Kind::SentChanged, CardCodec::DisplayName(values));
        return;
    }
    // On 412 the server's current card is fetched and merged with the local values. If that card
    // cannot be fetched, the code below sends the contact as new.
    if (preconditionFailed(reply)) {
        // Changed on the server since it was listed: merge with that.
        if (const std::optional<DavResource> remote = fetchOne(item.href)) {
            merge(item, values, *remote, callbacks, outcome);
            return;
        }
    }
    // uploadNew keeps the existing href and sends with If-None-Match: *, so it succeeds only if
    // nothing is at that href now.
    if (reply.status == 404 || preconditionFailed(reply)) {
        // Deleted on the server meanwhile: the edit wins.
        uploadNew(item, values, outcome);
        return;
    }
    failItem(outcome, item.href, reply);
}

void CardDavSync::uploadNew(const Item &item, ContactValues values, SyncOutcome &outcome)
{
    QUrl href = item.href;
    // A contact without an href gets one from its UID. A UID created here is written back to the
    // local contact first, so later syncs keep the same name.
    if (href.isEmpty()) {
        QString uid = CardCodec::Uid(values);
        if (uid.isEmpty()) {
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            CardCodec::EnsureUid(values, uid);
            replaceHere(item.contactNo, values);
        }
        // The name is fully percent-encoded, including any '/', so it stays one path segment
        // resolved against the collection URL.
        href = m_book.collection.resolved(QUrl(QString::fromUtf8(QUrl::toPercentEncoding(CardCodec::CardName(uid)))));
    }
    const bool vcard4 = CardCodec::IsVersion4(values, m_book.vcard4);
    const QByteArray card = CardCodec::Write(values, vcard4);
    DavReply reply = m_client.Put(href, card, QString(), vcard4);
    if (preconditionFailed(reply)) {
        // The name is taken by another card: send it under a fresh one.
        href = m_book.collection.resolved(QUrl(CardCodec::CardName(QString())));
        reply = m_client.Put(href, card, QString(), vcard4);
    }
    if (!reply.ok()) {
        failItem(outcome, href, reply);
        return;
    }
    recordLink(item.contactNo, href, reply.etag, card, values);
    ++outcome.sentNew;
    // A linked contact sent as new was deleted on the server.
    outcome.note(
        item.link ? SyncEntry::Kind::RecreatedOnServer : SyncEntry::Kind::SentNew, CardCodec::DisplayName(values));
}

void CardDavSync::merge(const Item &item, const ContactValues &local, const DavResource &card,
    const Callbacks &callbacks, SyncOutcome &outcome)
{
    const std::optional<ContactValues> remote = CardCodec::Read(card.addressData, m_csvSeparator);
    if (!remote) {
        ++outcome.failed;
        outcome.problems += Translate(QStringLiteral("%s is not a vCard; skipped."))
                                .replace(QLatin1String("%s"), card.url.toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    // An unreadable or empty base card gives empty values, so every difference is handled by
    // MergeContact against an empty base.
    const ContactValues base = CardCodec::Read(item.link->baseCard, m_csvSeparator).value_or(ContactValues());
    SyncMerge::ContactMerge merged = SyncMerge::MergeContact(base, local, *remote);
    const QString name = CardCodec::DisplayName(local);
    for (const SyncMerge::Conflict &conflict : merged.conflicts) {
        // Without a resolve callback, every conflict is resolved as KeepBoth.
        const auto resolution = callbacks.resolve ? callbacks.resolve(name, conflict) : SyncMerge::Resolution::KeepBoth;
        SyncMerge::Resolve(merged.merged, conflict, resolution);
        outcome.note(SyncEntry::Kind::Asked, name, SyncMerge::ResolutionText(resolution)).fromHere = {conflict.field};
    }
    SyncEntry &entry = outcome.note(SyncEntry::Kind::Merged, name);
    static const int kSources = InfoTypes::kSourceLines;
    // A field that differs from the local value came from the server. A field equal to the local
    // value but different from the server's is one that will be sent from here.
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (i == kSources)
            continue; // where the values were read from, not a value
        if (merged.merged[i] != local[i])
            entry.fromServer.push_back(i);
        else if (merged.merged[i] != (*remote)[i])
            entry.fromHere.push_back(i);
    }
    {
        Transaction t(m_db);
        // The merged values are stored locally and the link is set to the server's card and values
        // in one transaction, before anything is sent.
        replaceHere(item.contactNo, merged.merged);
        // The server's card is the new base: what goes up next is only
        // what this side adds to it.
        recordLink(item.contactNo, item.href, card.etag, card.addressData, *remote);
        t.commit();
    }
    ++outcome.merged;
    // When the merge added nothing to the server's card, no PUT is needed, and the link hash is
    // taken from the merged values.
    if (CardCodec::SameValues(merged.merged, *remote)) {
        recordLink(item.contactNo, item.href, card.etag, card.addressData, merged.merged);
        return;
    }
    const bool vcard4 = CardCodec::IsVersion4(*remote, m_book.vcard4);
    const QByteArray sent = CardCodec::Write(merged.merged, vcard4, card.addressData);
    // The PUT uses If-Match with the ETag just received. If it fails, the link stays at the
    // server's card as recorded above.
    const DavReply reply = m_client.Put(item.href, sent, card.etag, vcard4);
    if (!reply.ok()) {
        failItem(outcome, item.href, reply);
        return;
    }
    recordLink(item.contactNo, item.href, reply.etag, sent, merged.merged);
    ++outcome.sentChanged;
}

void CardDavSync::deleteRemote(const Item &item, SyncOutcome &outcome)
{
    const DavReply reply = m_client.Delete(item.href, item.link->etag);
    // A 404 means the card is already gone, which counts as a successful delete.
    if (reply.ok() || reply.status == 404) {
        m_links.RemoveLink(m_bookNo, item.link->contactNo);
        ++outcome.deletedOnServer;
        outcome.note(SyncEntry::Kind::DeletedOnServer, nameOf(item));
        return;
    }
    if (preconditionFailed(reply)) {
        // Changed on the server since: that version comes back here.
        if (const std::optional<DavResource> remote = fetchOne(item.href)) {
            Item back = item;
            // Number 0 makes takeRemote restore the card under a new number and drop the old link.
            back.contactNo = 0;
            takeRemote(back, *remote, outcome);
            return;
        }
    }
    failItem(outcome, item.href, reply);
}

std::optional<DavResource> CardDavSync::fetchOne(const QUrl &href)
{
    // A one-href multiget. It gives nothing when the server does not return that card.
    std::vector<DavResource> cards = m_client.Multiget(m_book.collection, {href});
    if (cards.empty())
        return std::nullopt;
    return std::move(cards.front());
}
