#pragma once

#include "core/carddav/CardDavClient.h"
#include "core/carddav/GroupCardSync.h"
#include "core/carddav/LinkStore.h"
#include "core/carddav/SyncMerge.h"
#include "core/carddav/SyncOutcome.h"

#include <QChar>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class BookHistory;
class Database;

// Two-way sync of a linked book with its collection. Local edits are found
// by comparing each contact with the digest taken when both sides last
// agreed; remote ones by ETag (sync-collection when the server offers it,
// else a listing). Every step that succeeds on the server is recorded at
// once, so a sync cut short keeps what was not sent for the next one.
class CardDavSync {
public:
    struct Callbacks {
        // A field both sides changed to different values. Without it both
        // values are kept.
        std::function<SyncMerge::Resolution(const QString &contactName, const SyncMerge::Conflict &)> resolve;
        // Many deletions: delete, restore or cancel. Without it the sync
        // stops.
        std::function<SyncMerge::DeletionChoice(
            int hereDeletions, int hereContacts, int serverDeletions, int serverContacts)>
            confirmDeletions;
        std::function<void(const QString &)> progress;
        // Changes applied so far of all to apply, for a progress bar.
        std::function<void(int done, int total)> count;
    };

    // With `history`, what the sync changes here is recorded as one step.
    CardDavSync(Database &db, int bookNo, QChar csvSeparator, CardDavClient &client, BookHistory *history = nullptr);

    SyncOutcome Sync(const Callbacks &callbacks);

    // Contacts of a linked book that are new, edited or deleted here since
    // the last sync; 0 for a book that is not linked.
    static int PendingChanges(Database &db, int bookNo);

    // One contact's decision and what it needs. Public for the progress
    // count only.
    struct Item {
        SyncMerge::Action action = SyncMerge::Action::Nothing;
        std::optional<ContactLink> link;
        int contactNo = 0; // the local contact, 0 when there is none
        QUrl href; // the server card
        QString remoteEtag;
    };

private:
    struct Remote {
        std::map<QString, QString> etags; // card path -> ETag, of the cards reported
        std::vector<QString> removed; // paths reported gone (sync-collection)
        bool complete = true; // etags lists every card of the collection
        QString syncToken;
    };

    Remote fetchRemote(const BookLink &book);
    std::vector<Item> plan(
        const Remote &remote, std::map<int, ContactValues> &contacts, const std::vector<ContactLink> &links);
    bool guard(std::vector<Item> &items, const Remote &remote, size_t linkCount, size_t contactCount,
        const Callbacks &callbacks, SyncOutcome &outcome);
    void apply(
        Item &item, const std::map<QString, DavResource> &cards, const Callbacks &callbacks, SyncOutcome &outcome);

    void takeRemote(const Item &item, const DavResource &card, SyncOutcome &outcome);
    void upload(const Item &item, const ContactValues &values, const QString &etag, SyncOutcome &outcome,
        const Callbacks &callbacks);
    void uploadNew(const Item &item, ContactValues values, SyncOutcome &outcome);
    void merge(const Item &item, const ContactValues &local, const DavResource &card, const Callbacks &callbacks,
        SyncOutcome &outcome);
    void deleteRemote(const Item &item, SyncOutcome &outcome);
    // Group cards: their local state is the card an export would write.
    bool isGroupItem(const Item &item, const std::map<QString, DavResource> &cards) const;
    QByteArray localHash(int contactNo, const ContactValues &values) const;
    QString localUid(int contactNo, const ContactValues &values) const;
    // `afterConflict`: the card was taken because the server refused our
    // change; a second refusal fails the item rather than going round again.
    void takeGroup(const Item &item, const DavResource &card, SyncOutcome &outcome, bool afterConflict = false);
    void uploadGroup(const Item &item, const QString &etag, SyncOutcome &outcome, bool afterConflict = false);
    void recordGroupLink(int contactNo, const QUrl &href, const QString &etag, const QByteArray &card);
    QString nameOf(const Item &item);
    std::optional<DavResource> fetchOne(const QUrl &href);
    void recordLink(
        int contactNo, const QUrl &href, const QString &etag, const QByteArray &card, const ContactValues &values);
    void failItem(SyncOutcome &outcome, const QUrl &href, const DavReply &reply);
    ContactValues localValues(int contactNo);
    // Every change of a contact here goes through these two, so the sync
    // knows how many it made.
    void replaceHere(int contactNo, const ContactValues &values);
    void deleteHere(int contactNo);

    Database &m_db;
    int m_bookNo;
    QChar m_csvSeparator;
    CardDavClient &m_client;
    LinkStore m_links;
    BookLink m_book;
    BookHistory *m_history;
    qint64 m_changedHere = 0;
    std::map<int, GroupCardSync::Card> m_groupCards; // by contact number, as they go out now
};
