/*
 * Shared helpers for the CardDAV server tests. card() builds a vCard 3.0 text, and Fixture owns a
 * test server plus a DavConnection and CardDavClient set up for it. link and sync run the real
 * linking and sync code against the fixture's database and book, then close the workspace
 * connection. value, setValue and contactNamed go through the workspace or the link store.
 * serverCard and serverEtag read straight from the server with its own requests, so they do not
 * use the client under test.
 */
#include "DavFixture.h"

#include "core/carddav/CardDavOpen.h"
#include "core/carddav/LinkStore.h"

#include <gtest/gtest.h>

namespace davtest {

QByteArray card(const QString &uid, const QString &first, const QString &last, const QString &email)
{
    // Every card has UID, N in last;first order and FN. EMAIL is added only when an address is
    // given. The NICKNAME, custom, IMPP and CATEGORIES lines are always appended, and the tests
    // look for them as kept lines.
    QByteArray text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid.toUtf8() + "\r\nN:" + last.toUtf8() + ";"
        + first.toUtf8() + ";;;\r\nFN:" + first.toUtf8() + " " + last.toUtf8() + "\r\n";
    if (!email.isEmpty())
        text += "EMAIL;TYPE=INTERNET:" + email.toUtf8() + "\r\n";
    text += "NICKNAME:" + first.toUtf8() + "y\r\nX-CUSTOM-FIELD;X-PARAM=1:kept value\r\nIMPP:xmpp:" + uid.toUtf8()
        + "@example.org\r\nCATEGORIES:Family,Friends\r\nEND:VCARD\r\n";
    return text;
}

Fixture::Fixture(testsupport::DavTestServer::Kind kind) : server(kind)
{
    usePassword(server.password());
}

void Fixture::usePassword(const QString &password)
{
    // client holds a reference to *dav, so it is dropped before dav is replaced and then rebuilt
    // on the new connection.
    client.reset();
    DavConnection::Options o;
    o.userName = server.user();
    o.password = password;
    o.timeoutMs = 10000;
    dav = std::make_unique<DavConnection>(o);
    client = std::make_unique<CardDavClient>(*dav);
}

SyncOutcome Fixture::link()
{
    const CardDavClient::AddressBook book = client->Collection(server.collection());
    SyncOutcome outcome
        = CardDavOpen::LinkBook(db(), this->book(), QLatin1Char(','), *client, book, server.user(), nullptr);
    ws().closeConnection();
    return outcome;
}

SyncOutcome Fixture::sync(const CardDavSync::Callbacks &callbacks, bool recordUndo)
{
    // History is passed only when recordUndo is set; with nullptr the sync records no Undo step.
    CardDavSync sync(db(), book(), QLatin1Char(','), *client, recordUndo ? &ws().history() : nullptr);
    SyncOutcome outcome = sync.Sync(callbacks);
    ws().closeConnection();
    return outcome;
}

// Returns the first contact in ascending number order whose FirstName matches, or 0 when none
// does. Callers treat 0 as "not found".
int Fixture::contactNamed(const QString &first)
{
    LinkStore links(db());
    for (const auto &[no, values] : links.Contacts(book())) {
        if (values.value(QStringLiteral("FirstName")) == first)
            return no;
    }
    return 0;
}

QString Fixture::value(int contactNo, const char *type)
{
    return ws().GetContactValue(book(), contactNo, QString::fromLatin1(type));
}

void Fixture::setValue(int contactNo, const char *type, const QString &value)
{
    ws().SaveContactValue(book(), contactNo, QString::fromLatin1(type), value);
}

QByteArray Fixture::serverCard(const QString &name)
{
    QByteArray body;
    server.request("GET", server.collection().resolved(QUrl(name)), {}, {}, &body);
    return body;
}

QString Fixture::serverEtag(const QString &name)
{
    QByteArray body;
    server.request("PROPFIND", server.collection().resolved(QUrl(name)),
        "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop></d:propfind>",
        {QStringLiteral("Depth: 0"), QStringLiteral("Content-Type: application/xml")}, &body);
    // The etag is the text after the first "getetag>", whose 8 characters are skipped, up to the
    // next '<', with &quot; turned back into quotes. It is empty when the response has no such
    // element.
    const qsizetype at = body.indexOf("getetag>");
    if (at < 0)
        return {};
    const qsizetype from = at + 8;
    return QString::fromUtf8(body.mid(from, body.indexOf('<', from) - from))
        .replace(QLatin1String("&quot;"), QLatin1String("\""));
}

} // namespace davtest
