/*
 * Replaces or creates server cards for contacts matched by UID. Run first lists the collection and
 * fetches every card, then indexes the readable ones by UID. Each contact then gets a UID if it
 * lacks one. It is skipped when equal to the server's card, written over that card with its ETag,
 * or sent as a new card named from the UID. A refused PUT is counted and noted, and the run goes
 * on with the next contact.
 */
#include "core/carddav/CardDavUpload.h"

#include "core/carddav/CardCodec.h"
#include "core/i18n/Translator.h"

#include <QHash>
#include <QUuid>

namespace {

struct ServerCard {
    QUrl url;
    QString etag;
    ContactValues values;
    QByteArray card; // as the server sent it
};

} // namespace

CardDavUpload::CardDavUpload(CardDavClient &client, const CardDavClient::AddressBook &book, QChar csvSeparator)
    : m_client(client), m_book(book), m_csvSeparator(csvSeparator)
{
}

SyncOutcome CardDavUpload::Run(const std::vector<ContactValues> &contacts)
{
    std::vector<QUrl> hrefs;
    for (const DavResource &r : m_client.List(m_book.url).cards)
        hrefs.push_back(r.url);
    // Server cards that cannot be read or have no UID are left out, so a contact never matches
    // them. For a repeated UID, insert keeps the last card.
    QHash<QString, ServerCard> byUid;
    for (const DavResource &r : m_client.Multiget(m_book.url, hrefs)) {
        if (const auto values = CardCodec::Read(r.addressData, m_csvSeparator)) {
            const QString uid = CardCodec::Uid(*values);
            if (!uid.isEmpty())
                byUid.insert(uid, {r.url, r.etag, *values, r.addressData});
        }
    }

    SyncOutcome outcome;
    // A copy per contact, so a missing UID can be added without changing the caller's list.
    for (ContactValues values : contacts) {
        QString uid = CardCodec::Uid(values);
        if (uid.isEmpty()) {
            // A contact without a UID can never match a server card, so it always goes up as new.
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            CardCodec::EnsureUid(values, uid);
        }
        const auto found = byUid.constFind(uid);
        const QString name = CardCodec::DisplayName(values);
        if (found != byUid.cend() && CardCodec::SameValues(found->values, values)) {
            ++outcome.unchanged;
            outcome.note(SyncEntry::Kind::Unchanged, name);
            continue;
        }
        QByteArray card;
        QUrl href;
        QString etag;
        // Each card in the version of the file it was read from.
        const bool vcard4 = CardCodec::IsVersion4(values, m_book.vcard4);
        if (found != byUid.cend()) {
            // Written over the server's card, so its lines keep their
            // groups and parameters where the values are the same.
            card = CardCodec::Write(values, vcard4, found->card);
            href = found->url;
            etag = found->etag;
        } else {
            card = CardCodec::Write(values, vcard4);
            href = m_book.url.resolved(QUrl(QString::fromUtf8(QUrl::toPercentEncoding(CardCodec::CardName(uid)))));
        }
        const DavReply reply = m_client.Put(href, card, etag, vcard4);
        if (reply.ok()) {
            // An ETag exists only when a server card was matched, so it decides between new and
            // changed.
            ++(etag.isEmpty() ? outcome.sentNew : outcome.sentChanged);
            outcome.note(etag.isEmpty() ? SyncEntry::Kind::SentNew : SyncEntry::Kind::SentChanged, name);
        } else {
            ++outcome.failed;
            outcome.problems += FillPlaceholders(QStringLiteral("%s: the server answered %s."),
                {href.toDisplayString(QUrl::RemoveUserInfo), QString::number(reply.status)});
            outcome.note(SyncEntry::Kind::Failed, name, QString::number(reply.status));
        }
    }
    return outcome;
}
