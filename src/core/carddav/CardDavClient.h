#pragma once

#include "core/carddav/DavConnection.h"
#include "core/carddav/DavMultistatus.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

// The CardDAV requests of a sync over one DavConnection. Every method throws
// DavError when the server gives no usable answer.
class CardDavClient {
public:
    // Cards per addressbook-multiget: servers spend much of each request on
    // loading the collection, so few large batches are fastest, while a
    // batch still stays far below the reply size limit for ordinary cards.
    static constexpr int kMultigetBatch = 1000;

    explicit CardDavClient(DavConnection &connection) : m_dav(connection) { }

    struct AddressBook {
        QUrl url;
        QString displayName;
        bool syncCollection = false;
        bool vcard4 = false;
    };

    // The address books the account reaches from `start`: a collection URL
    // gives itself; otherwise the principal (from the address, or from
    // /.well-known/carddav), its addressbook-home-set and the address books
    // there.
    std::vector<AddressBook> Discover(const QUrl &start);
    // One collection's own properties. Throws when it is no address book.
    AddressBook Collection(const QUrl &url);

    struct Listing {
        std::vector<DavResource> cards; // href and ETag of every card inside
    };
    // PROPFIND Depth 1 of the ETags.
    Listing List(const QUrl &collection);

    struct Changes {
        std::vector<DavResource> changed; // href and ETag
        std::vector<QUrl> removed;
        QString syncToken;
        bool tokenRefused = false; // the server forgot the token: list everything
    };
    Changes SyncCollection(const QUrl &collection, const QString &syncToken);

    // Every card of the collection with its ETag and text, in one
    // addressbook-query with an empty filter: one request where a listing
    // and multigets take several, each of which makes the server load the
    // collection again. None when the server gives no whole answer: the
    // query refused, the answer truncated (507), too large or unreadable,
    // or no card in it (a server may read an empty filter as "none").
    std::optional<std::vector<DavResource>> QueryAll(const QUrl &collection);

    // The cards at `hrefs` with their text, in batches; `progress(done,
    // total)` after each batch. Cards the server did not return are missing.
    std::vector<DavResource> Multiget(
        const QUrl &collection, const std::vector<QUrl> &hrefs, const std::function<void(int, int)> &progress = {});

    // PUT with If-Match `etag`, or If-None-Match: * when `etag` is empty.
    DavReply Put(const QUrl &href, const QByteArray &card, const QString &etag, bool vcard4);
    // DELETE with If-Match `etag`.
    DavReply Delete(const QUrl &href, const QString &etag);

    DavConnection &connection() { return m_dav; }

private:
    DavMultistatus propfind(const QUrl &url, int depth, const QByteArray &props);
    // None for an answer other than a readable multistatus (401 still throws).
    std::optional<DavMultistatus> tryPropfind(const QUrl &url, int depth, const QByteArray &props);
    [[noreturn]] void failStatus(const DavReply &reply, const QUrl &url);
    // A 207 answer read as a multistatus; throws DavError for any other
    // status or a body that cannot be read.
    DavMultistatus readMultistatus(const DavReply &reply, const QUrl &url);

    DavConnection &m_dav;
};
