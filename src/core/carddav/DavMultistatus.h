#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

// One <response> of a WebDAV multistatus body: the resource's href and the
// properties that came with a 2xx status.
struct DavResource {
    QString href; // as the server wrote it
    QUrl url; // href resolved against the address asked
    int status = 0; // the response's own status (sync-collection: 404 = gone), else 0
    QString etag;
    QByteArray addressData; // a card's text, UTF-8
    QString displayName;
    bool isCollection = false;
    bool isAddressBook = false;
    QString principalHref; // current-user-principal
    QStringList homeSetHrefs; // addressbook-home-set
    bool supportsSyncCollection = false; // supported-report-set lists sync-collection
    QStringList addressDataVersions; // supported-address-data: "3.0", "4.0"
};

// A multistatus body (PROPFIND, addressbook-multiget, sync-collection), read
// with a streaming reader. Bad XML gives an error and no resources.
struct DavMultistatus {
    std::vector<DavResource> resources;
    QString syncToken;
    QString error; // empty when the body was read

    // Bodies larger than this are refused unread.
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

    // `requested` is the address the request went to; hrefs resolve against it.
    static DavMultistatus Parse(QByteArrayView body, const QUrl &requested);

    // The resources that lie inside `collection` (same scheme, host and port,
    // path below the collection's), the collection itself left out. A
    // hostile server cannot make the sync touch anything else.
    static std::vector<DavResource> Inside(const std::vector<DavResource> &resources, const QUrl &collection);
    // Whether `url` names a resource inside `collection` (not the collection).
    static bool IsInside(const QUrl &url, const QUrl &collection);
};
