// Download, sync and their guards against real servers started for each
// test on 127.0.0.1.
#include "DavFixture.h"
#include "core/carddav/CardCodec.h"
#include "core/carddav/CardDavOpen.h"
#include "core/carddav/LinkStore.h"
#include "core/history/BookHistory.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>

using davtest::card;
using davtest::Fixture;
using Kind = testsupport::DavTestServer::Kind;

namespace {

// Parameterised suite with no members of its own. Each TEST_P below runs once per Kind listed in
// INSTANTIATE_TEST_SUITE_P, and each run builds its own Fixture, so nothing carries over between
// runs or kinds.
class EachServer : public ::testing::TestWithParam<Kind> { };

// Supplies the test-name suffix for each instantiation. Any Kind other than Radicale gets the
// second label, so a further Kind would need its own branch here.
std::string serverName(const ::testing::TestParamInfo<Kind> &info)
{
    return info.param == Kind::Radicale ? "Radicale" : "Xandikos";
}

// Stops the test at once when the server failed to start and prints the server's own error text;
// later steps would otherwise fail with unrelated network errors. It takes the fixture object
// itself, not a pointer.
#define REQUIRE_SERVER(f) ASSERT_TRUE(f.server.error().isEmpty()) << f.server.error().toStdString()

} // namespace

TEST_P(EachServer, DiscoversTheAddressBookFromTheServerAddress)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    // Starting from the server root, discovery must find exactly the one collection the test
    // server holds.
    const std::vector<CardDavClient::AddressBook> books = f.client->Discover(f.server.root());
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].url, f.server.collection());
    EXPECT_FALSE(books[0].displayName.isEmpty());
    // syncCollection records that the server offered sync-collection. The listing fallback test
    // further down clears it by hand to take the other path.
    EXPECT_TRUE(books[0].syncCollection);
    // A collection address gives that collection.
    EXPECT_EQ(f.client->Discover(f.server.collection()).at(0).url, f.server.collection());
}

TEST_P(EachServer, EditsOnEitherSideTravelAndKeptLinesSurvive)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee", "ann@example.org")));
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Ray")));
    // Linking downloads both cards from the server; received counts the cards stored here, 2.
    const SyncOutcome linked = f.link();
    ASSERT_TRUE(linked.complete()) << linked.error.toStdString();
    EXPECT_EQ(linked.received, 2);
    // contactNamed gives 0 when no contact has that first name, hence the ASSERT_NE before using
    // the number.
    const int ann = f.contactNamed(QStringLiteral("Ann"));
    ASSERT_NE(ann, 0);
    // The custom property has no field of its own, so it must be stored word for word, parameters
    // included, among the contact's kept lines.
    EXPECT_TRUE(f.value(ann, "OtherProperties").contains(QStringLiteral("X-CUSTOM-FIELD;X-PARAM=1:kept value")));

    // Here: a new phone number goes up, with every other line of the card.
    f.setValue(ann, "Phone1", QStringLiteral("+1 555 0100"));
    // One field edit makes one contact pending. A complete sync sends it and brings the count back
    // to 0.
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 1);
    SyncOutcome up = f.sync();
    ASSERT_TRUE(up.complete()) << up.error.toStdString();
    EXPECT_EQ(up.sentChanged, 1);
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 0);
    const QByteArray onServer = f.serverCard(QStringLiteral("ann.vcf"));
    // All of these lines come from card() or from the edit. Finding every one shows the upload
    // rebuilt the whole card, kept lines included, not just the changed field.
    for (const char *line : {"+1 555 0100", "X-CUSTOM-FIELD;X-PARAM=1:kept value", "NICKNAME:Anny", "IMPP:xmpp:ann@",
             "CATEGORIES:Family,Friends", "UID:ann", "EMAIL;TYPE=INTERNET:ann@example.org"})
        EXPECT_TRUE(onServer.contains(line)) << line << "\n" << onServer.constData();

    // There: an edit made by someone else comes down.
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Rayner")));
    // Only bob.vcf changed on the server since the last sync, so exactly one card comes down.
    SyncOutcome down = f.sync();
    ASSERT_TRUE(down.complete()) << down.error.toStdString();
    EXPECT_EQ(down.received, 1);
    EXPECT_EQ(f.value(f.contactNamed(QStringLiteral("Bob")), "LastName"), "Rayner");

    // Nothing left to do: nothing is sent or received.
    const SyncOutcome idle = f.sync();
    // A third sync straight after has no pending edit and no server change, so both counts are
    // zero.
    EXPECT_EQ(idle.sent() + idle.received, 0);
}

TEST_P(EachServer, NewContactGoesUpUnderItsUidAndAServerCardComesDown)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    ASSERT_TRUE(f.link().complete());
    LinkStore links(f.db());
    ContactValues zoe;
    zoe.set(QStringLiteral("FirstName"), QStringLiteral("Zoe"));
    zoe.set(QStringLiteral("OtherProperties"), QStringLiteral("X-PET:cat"));
    // The contact is added straight into the link store under the next free number. It therefore
    // has no card on the server yet and must go up as new.
    links.ReplaceContact(f.book(), links.NextContactNo(), zoe);
    // A server-side card is added at the same time, so a single sync moves data in both
    // directions.
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("cy.vcf"), card("cy", "Cy", "Po")));

    const SyncOutcome out = f.sync();
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    EXPECT_EQ(out.sentNew, 1);
    EXPECT_EQ(out.received, 1);
    // The UID read back from the stored contact names its file on the server, uid + ".vcf". An
    // empty UID would make that lookup meaningless, hence the check.
    const QString uid = CardCodec::Uid(links.Contacts(f.book()).at(f.contactNamed(QStringLiteral("Zoe"))));
    ASSERT_FALSE(uid.isEmpty());
    const QByteArray onServer = f.serverCard(uid + QStringLiteral(".vcf"));
    // A raw line set in OtherProperties here must appear as its own line in the uploaded card.
    EXPECT_TRUE(onServer.contains("X-PET:cat")) << onServer.constData();
    EXPECT_NE(f.contactNamed(QStringLiteral("Cy")), 0);
}

TEST_P(EachServer, BothSidesEditingMergesFieldsAndAsksOnlyForTheSameField)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee", "ann@example.org")));
    ASSERT_TRUE(f.link().complete());
    const int ann = f.contactNamed(QStringLiteral("Ann"));

    // Different fields: no question.
    f.setValue(ann, "Title", QStringLiteral("Engineer"));
    // The server changes LastName while Title was changed here. Different fields should merge
    // without calling resolve.
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee-Smith", "ann@example.org")));
    int questions = 0;
    CardDavSync::Callbacks callbacks;
    // The resolver only counts calls; in this first round it must not be reached at all.
    callbacks.resolve = [&](const QString &, const SyncMerge::Conflict &) {
        ++questions;
        return SyncMerge::Resolution::KeepBoth;
    };
    SyncOutcome out = f.sync(callbacks);
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    EXPECT_EQ(questions, 0);
    // merged counts contacts whose changes from both sides were combined; here that is only Ann.
    EXPECT_EQ(out.merged, 1);
    EXPECT_EQ(f.value(ann, "Title"), "Engineer");
    EXPECT_EQ(f.value(ann, "LastName"), "Lee-Smith");
    QByteArray onServer = f.serverCard(QStringLiteral("ann.vcf"));
    EXPECT_TRUE(onServer.contains("Engineer") && onServer.contains("Lee-Smith")) << onServer.constData();

    // The same field: asked once; both values are kept.
    f.setValue(ann, "Email1", QStringLiteral("mine@example.org"));
    // Now both sides change the same email field, which is the one case that must ask.
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee-Smith", "theirs@example.org")));
    QString askedLocal, askedRemote;
    callbacks.resolve = [&](const QString &, const SyncMerge::Conflict &c) {
        ++questions;
        askedLocal = c.local;
        askedRemote = c.remote;
        // With KeepBoth, the local address stays in Email1 and the server's address is kept as an
        // extra EMAIL line. The checks below show it on both sides.
        return SyncMerge::Resolution::KeepBoth;
    };
    out = f.sync(callbacks);
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(askedLocal, "mine@example.org");
    EXPECT_EQ(askedRemote, "theirs@example.org");
    EXPECT_EQ(f.value(ann, "Email1"), "mine@example.org");
    EXPECT_TRUE(f.value(ann, "OtherProperties").contains(QStringLiteral("EMAIL:theirs@example.org")));
    onServer = f.serverCard(QStringLiteral("ann.vcf"));
    EXPECT_TRUE(onServer.contains("mine@example.org") && onServer.contains("theirs@example.org"))
        << onServer.constData();

    // Keep both on a one-value field: this side's value stays in the field
    // and comes first on the server, so every reader shows it; the server's
    // follows as a kept line and reads back as one.
    f.setValue(ann, "Title", QStringLiteral("First Officer"));
    // A second TITLE line is put into the server's current text just before END:VCARD, as another
    // client would add a remote title.
    QByteArray captain = f.serverCard(QStringLiteral("ann.vcf"));
    captain.replace("END:VCARD", "TITLE:Captain\r\nEND:VCARD");
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), captain));
    out = f.sync(callbacks);
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    EXPECT_EQ(f.value(ann, "Title"), "First Officer");
    onServer = f.serverCard(QStringLiteral("ann.vcf"));
    // The local title must come first in the server text; the server's title follows it as a
    // second TITLE line.
    const qsizetype mine = onServer.indexOf("TITLE:First Officer");
    ASSERT_GE(mine, 0) << onServer.constData();
    EXPECT_GT(onServer.indexOf("TITLE:Captain"), mine) << onServer.constData();
    // Reading the server text back with the fixture's ',' separator must map the first TITLE to
    // Title and keep the second as a raw line.
    const std::optional<ContactValues> reread = CardCodec::Read(onServer, QLatin1Char(','));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->value(QStringLiteral("Title")), "First Officer");
    EXPECT_TRUE(reread->value(QStringLiteral("OtherProperties")).contains(QStringLiteral("TITLE:Captain")));
}

TEST_P(EachServer, AnEditWinsOverADeleteBothWays)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Ray")));
    ASSERT_TRUE(f.link().complete());
    LinkStore links(f.db());

    // Edited here, deleted there: it goes up again.
    f.setValue(f.contactNamed(QStringLiteral("Ann")), "Notes", QStringLiteral("still here"));
    // Ann is edited here and deleted on the server; Bob, below, is deleted here and edited on the
    // server. Both cases are settled in one sync.
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.request("DELETE", f.server.collection().resolved(QUrl(QStringLiteral("ann.vcf")))));
    // Deleted here, edited there: it comes back.
    links.DeleteContact(f.book(), f.contactNamed(QStringLiteral("Bob")));
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Edited")));

    const SyncOutcome out = f.sync();
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    // Ann's card exists on the server again and carries the local note, so the edit won over the
    // server delete.
    EXPECT_TRUE(f.serverCard(QStringLiteral("ann.vcf")).contains("still here"));
    const int bob = f.contactNamed(QStringLiteral("Bob"));
    ASSERT_NE(bob, 0);
    // Bob comes back here with the server's edited last name.
    EXPECT_EQ(f.value(bob, "LastName"), "Edited");

    // A plain delete here reaches the server.
    links.DeleteContact(f.book(), bob);
    // With no server edit since the last sync, the local delete is sent, and a GET for the card
    // then answers 404.
    const SyncOutcome gone = f.sync();
    EXPECT_EQ(gone.deletedOnServer, 1);
    EXPECT_EQ(f.server.request("GET", f.server.collection().resolved(QUrl(QStringLiteral("bob.vcf")))), 404);
}

TEST_P(EachServer, TheListingFallbackSeesTheSameChanges)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    ASSERT_TRUE(f.link().complete());
    LinkStore links(f.db());
    std::optional<BookLink> book = links.Book(f.book());
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->syncCollection);
    // As for a server that offers no sync-collection.
    book->syncCollection = false;
    book->syncToken.clear();
    links.SetBook(f.book(), *book);

    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Changed")));
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("dan.vcf"), card("dan", "Dan", "New")));
    const SyncOutcome out = f.sync();
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    // The listing path must still see Ann's changed card and Dan's new one, 2 in all.
    EXPECT_EQ(out.received, 2);
    EXPECT_EQ(f.value(f.contactNamed(QStringLiteral("Ann")), "LastName"), "Changed");
    EXPECT_NE(f.contactNamed(QStringLiteral("Dan")), 0);
}

TEST_P(EachServer, AnEmptyListingStopsTheSyncAndDeletesNothing)
{
    Fixture f(GetParam());
    REQUIRE_SERVER(f);
    for (const char *name : {"a", "b", "c"})
        ASSERT_PRED1(testsupport::Succeeded,
            f.server.putCard(QString::fromLatin1(name) + QStringLiteral(".vcf"),
                card(QString::fromLatin1(name), QString::fromLatin1(name).toUpper(), QStringLiteral("X"))));
    ASSERT_TRUE(f.link().complete());
    // After linking, every card is deleted on the server, so the next sync finds an empty listing
    // while three contacts are linked here.
    for (const char *name : {"a", "b", "c"})
        f.server.request("DELETE", f.server.collection().resolved(QUrl(QString::fromLatin1(name) + ".vcf")));
    const SyncOutcome out = f.sync();
    // The sync reports an error and removes no contact here; all three linked contacts remain.
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(LinkStore(f.db()).Contacts(f.book()).size(), 3u);
}

// Runs every EachServer test against both server kinds, with serverName giving the suffix.
INSTANTIATE_TEST_SUITE_P(Servers, EachServer, ::testing::Values(Kind::Radicale, Kind::Xandikos), serverName);

TEST(RadicaleServer, WrongPasswordOrAStoppedServerLosesNothing)
{
    Fixture f(Kind::Radicale);
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    ASSERT_TRUE(f.link().complete());
    const int ann = f.contactNamed(QStringLiteral("Ann"));
    f.setValue(ann, "Notes", QStringLiteral("local work"));

    // usePassword rebuilds the connection and client, so the wrong password applies to the next
    // sync.
    f.usePassword(QStringLiteral("wrong"));
    SyncOutcome out = f.sync();
    EXPECT_FALSE(out.error.isEmpty());
    // A failed sync must leave the local edit pending so it can be sent later.
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 1);

    f.usePassword(f.server.password());
    // With the server stopped, the sync fails again, and neither the local value nor the pending
    // count may change.
    f.server.stop();
    out = f.sync();
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(f.value(ann, "Notes"), "local work");
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 1);

    ASSERT_TRUE(f.server.start());
    // After the restart the password is read from the server again and the connection is rebuilt
    // before the final sync.
    f.usePassword(f.server.password());
    out = f.sync();
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    // The one edit kept pending through both failures finally goes up as a changed card.
    EXPECT_EQ(out.sentChanged, 1);
    EXPECT_TRUE(f.serverCard(QStringLiteral("ann.vcf")).contains("local work"));
}

TEST(RadicaleServer, ManyDeletionsAskFirst)
{
    Fixture f(Kind::Radicale);
    REQUIRE_SERVER(f);
    for (int i = 0; i < 12; ++i)
        ASSERT_PRED1(testsupport::Succeeded,
            f.server.putCard(QStringLiteral("c%1.vcf").arg(i),
                card(QStringLiteral("c%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("X"))));
    ASSERT_TRUE(f.link().complete());
    LinkStore links(f.db());
    // Deleting every linked contact here queues twelve deletions for the server.
    for (const auto &[no, values] : links.Contacts(f.book()))
        links.DeleteContact(f.book(), no);
    int asked = 0;
    CardDavSync::Callbacks callbacks;
    // confirmDeletions receives four counts; only the third, the deletions bound for the server,
    // is checked here. Answering Cancel stops the sync.
    callbacks.confirmDeletions = [&](int, int, int serverDeletions, int) {
        ++asked;
        EXPECT_EQ(serverDeletions, 12);
        return SyncMerge::DeletionChoice::Cancel;
    };
    const SyncOutcome out = f.sync(callbacks);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.deletedOnServer, 0);
    QByteArray listing;
    // A Depth 1 listing of the collection still names the last card exactly once, so no deletion
    // reached the server.
    f.server.request("PROPFIND", f.server.collection(), {}, {QStringLiteral("Depth: 1")}, &listing);
    EXPECT_EQ(listing.count("c11.vcf"), 1) << listing.constData();
}

TEST(RadicaleServer, ManyDeletionsOnTheServerAreDeletedHereOrPutBackAndTheRestOfTheSyncGoesOn)
{
    for (const SyncMerge::DeletionChoice choice :
        {SyncMerge::DeletionChoice::Delete, SyncMerge::DeletionChoice::Restore, SyncMerge::DeletionChoice::Cancel}) {
        // Each choice gets a fresh server and fixture inside the loop, so the three runs do not
        // affect each other. SCOPED_TRACE labels any failure with the choice's integer value.
        SCOPED_TRACE(int(choice));
        Fixture f(Kind::Radicale);
        REQUIRE_SERVER(f);
        for (int i = 0; i < 15; ++i)
            ASSERT_PRED1(testsupport::Succeeded,
                f.server.putCard(QStringLiteral("c%1.vcf").arg(i),
                    card(QStringLiteral("c%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("X"))));
        ASSERT_TRUE(f.link().complete());
        // Another device deletes 12 of the 15; here one of the others is
        // edited.
        for (int i = 0; i < 12; ++i)
            f.server.request("DELETE", f.server.collection().resolved(QUrl(QStringLiteral("c%1.vcf").arg(i))));
        // N14 is the contact for c14.vcf, which the server kept. Its edit must go up unless the
        // sync is cancelled.
        f.setValue(f.contactNamed(QStringLiteral("N14")), "Title", QStringLiteral("Captain"));

        CardDavSync::Callbacks callbacks;
        // Here the first two counts are checked: 12 deletions coming in out of 15 linked contacts.
        callbacks.confirmDeletions = [&](int hereDeletions, int hereContacts, int, int) {
            EXPECT_EQ(hereDeletions, 12);
            EXPECT_EQ(hereContacts, 15);
            return choice;
        };
        const SyncOutcome out = f.sync(callbacks);
        // sentTitle is whether the edit reached c14, backOnServer whether the deleted c3 exists
        // again, and stillHere whether its contact N3 remains locally.
        const bool sentTitle = f.serverCard(QStringLiteral("c14.vcf")).contains("TITLE:Captain");
        const bool backOnServer = f.serverCard(QStringLiteral("c3.vcf")).contains("BEGIN:VCARD");
        const bool stillHere = f.contactNamed(QStringLiteral("N3")) != 0;
        // Counts the out.entries of one kind, the per-contact record the sync returns.
        const auto reported = [&](SyncEntry::Kind kind) {
            return std::count_if(
                out.entries.begin(), out.entries.end(), [&](const SyncEntry &e) { return e.kind == kind; });
        };
        switch (choice) {
        // Delete: the twelve server deletions are applied here, and the unrelated edit still goes
        // up.
        case SyncMerge::DeletionChoice::Delete:
            EXPECT_TRUE(out.complete()) << out.error.toStdString();
            EXPECT_EQ(out.deletedHere, 12);
            EXPECT_EQ(reported(SyncEntry::Kind::DeletedHere), 12);
            EXPECT_EQ(reported(SyncEntry::Kind::SentChanged), 1);
            EXPECT_TRUE(sentTitle);
            EXPECT_FALSE(stillHere);
            EXPECT_FALSE(backOnServer);
            break;
        // Restore: the twelve contacts are sent as new cards and reported as recreated, and
        // nothing stays pending afterwards.
        case SyncMerge::DeletionChoice::Restore:
            EXPECT_TRUE(out.complete()) << out.error.toStdString();
            EXPECT_EQ(out.deletedHere, 0);
            EXPECT_EQ(out.sentNew, 12);
            EXPECT_EQ(reported(SyncEntry::Kind::RecreatedOnServer), 12);
            EXPECT_TRUE(sentTitle);
            EXPECT_TRUE(stillHere);
            EXPECT_TRUE(backOnServer);
            EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 0);
            break;
        // Cancel: nothing is sent or deleted. The edit stays unsent, and the twelve contacts stay
        // here without being recreated.
        case SyncMerge::DeletionChoice::Cancel:
            EXPECT_TRUE(out.cancelled);
            EXPECT_FALSE(sentTitle);
            EXPECT_TRUE(stillHere);
            EXPECT_FALSE(backOnServer);
            break;
        }
    }
}

TEST(RadicaleServer, DownloadsAThousandCardsWithTheirKeptLines)
{
    Fixture f(Kind::Radicale);
    REQUIRE_SERVER(f);
    // Written into the storage while the server is down: a thousand PUTs
    // would only test the server.
    f.server.stop();
    // The thousand files are written straight into storage as c0.vcf to c999.vcf with UIDs u0 to
    // u999, all sharing the last name "Last".
    for (int i = 0; i < 1000; ++i)
        testsupport::writeFile(f.server.storageFolder() + QStringLiteral("/c%1.vcf").arg(i),
            card(QStringLiteral("u%1").arg(i), QStringLiteral("First%1").arg(i), QStringLiteral("Last")));
    ASSERT_TRUE(f.server.start()) << f.server.error().toStdString();
    // The connection is rebuilt after the restart, as after any server start.
    f.usePassword(f.server.password());
    const CardDavClient::AddressBook book = f.client->Collection(f.server.collection());
    std::vector<FileReport> report;
    // LinkBook is called directly rather than through f.link() so that it fills the per-file
    // report. One report entry is expected, with all 1000 cards read and stored.
    const SyncOutcome out
        = CardDavOpen::LinkBook(f.db(), f.book(), QLatin1Char(','), *f.client, book, f.server.user(), &report);
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    EXPECT_EQ(out.received, 1000);
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].cardsRead, 1000);
    EXPECT_EQ(report[0].contactsStored, 1000);
    const std::map<int, ContactValues> contacts = LinkStore(f.db()).Contacts(f.book());
    ASSERT_EQ(contacts.size(), 1000u);
    // Every stored contact must hold all four kept lines that card() writes.
    for (const auto &[no, values] : contacts) {
        const QString kept = values.value(QStringLiteral("OtherProperties"));
        ASSERT_TRUE(kept.contains(QStringLiteral("X-CUSTOM-FIELD;X-PARAM=1:kept value"))
            && kept.contains(QStringLiteral("IMPP:")) && kept.contains(QStringLiteral("CATEGORIES:Family,Friends"))
            && kept.contains(QStringLiteral("NICKNAME:")))
            << kept.toStdString();
    }
    // Nothing to do afterwards.
    const SyncOutcome idle = f.sync();
    // Straight after the download, a sync finds nothing to send or receive.
    ASSERT_TRUE(idle.complete()) << idle.error.toStdString();
    EXPECT_EQ(idle.sent() + idle.received, 0);
}

// What a sync brings is one step of Undo: an older step can only be taken
// back after it, so Undo never quietly puts back values the server has
// changed since. A sync that changes nothing here is no step.
TEST(RadicaleServer, ASyncIsOneUndoStepInOrderWithTheEditsBeforeIt)
{
    Fixture f(Kind::Radicale);
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    ASSERT_TRUE(f.link().complete());
    // This is the workspace history the fixture passes to the sync when recordUndo is true.
    BookHistory &history = f.ws().history();
    const int ann = f.contactNamed(QStringLiteral("Ann"));
    // The Notes edit made inside the lambda is recorded as a Save step for Ann.
    history.Record({HistoryStep::Kind::Save, 1, QStringLiteral("Ann Lee")}, f.book(), {ann},
        [&] { f.setValue(ann, "Notes", QStringLiteral("mine")); });
    // This sync only sends the note. Since nothing changes here, no Sync step is added and the
    // Save step stays next to undo.
    ASSERT_TRUE(f.sync({}, true).complete());
    EXPECT_EQ(history.NextUndo()->kind, HistoryStep::Kind::Save) << "sending alone changes nothing here";

    // The server now changes Ann's email, repeats the same note, and adds Dan. The next sync
    // therefore changes two contacts here and records one Sync step covering both.
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(QStringLiteral("ann.vcf"),
            card("ann", "Ann", "Lee", QStringLiteral("ann@server.example"))
                .replace("END:VCARD", "NOTE:mine\r\nEND:VCARD")));
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("dan.vcf"), card("dan", "Dan", "New")));
    const SyncOutcome out = f.sync({}, true);
    ASSERT_TRUE(out.complete()) << out.error.toStdString();
    ASSERT_EQ(out.received, 2);
    ASSERT_EQ(history.NextUndo()->kind, HistoryStep::Kind::Sync);
    EXPECT_EQ(history.NextUndo()->contacts, 2);

    // Undo takes back the whole Sync step: Ann's email is cleared and Dan is removed. The note
    // stays, because it belongs to the earlier Save step, which is now next.
    history.Undo();
    f.ws().closeConnection();
    EXPECT_EQ(f.value(ann, "Email1"), "");
    EXPECT_EQ(f.value(ann, "Notes"), "mine");
    EXPECT_EQ(f.contactNamed(QStringLiteral("Dan")), 0);
    EXPECT_EQ(history.NextUndo()->kind, HistoryStep::Kind::Save);

    history.Redo();
    f.ws().closeConnection();
    EXPECT_EQ(f.value(ann, "Email1"), "ann@server.example");
    EXPECT_NE(f.contactNamed(QStringLiteral("Dan")), 0);
    // Server values put back by Redo do not count as local changes waiting to be sent.
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 0);
    const size_t steps = history.StepCount();
    ASSERT_TRUE(f.sync({}, true).complete());
    // A further sync with nothing to do adds no history step.
    EXPECT_EQ(history.StepCount(), steps);
}

// A vCard 4.0 card edited here goes back to the server as 4.0, its 4.0-only
// lines with it, and only the edited line differs from what the server had.
TEST(XandikosServer, AnEdited40CardGoesBackAs40WithOnlyThatLineChanged)
{
    Fixture f(Kind::Xandikos);
    REQUIRE_SERVER(f);
    // These are the body lines without BEGIN, VERSION or END. cardOf wraps them as a 4.0 card with
    // CRLF line endings.
    const QStringList lines = {QStringLiteral("UID:holmes-221b"), QStringLiteral("KIND:individual"),
        QStringLiteral("N:Holmes;Sherlock;;Mr;"), QStringLiteral("FN:Sherlock Holmes"),
        QStringLiteral("TEL;VALUE=uri;TYPE=cell:tel:+44-7700-900123"),
        QStringLiteral("EMAIL;PREF=1;TYPE=work:sherlock@bakerstreet.example"),
        QStringLiteral("item1.URL:https://sherlock.example"), QStringLiteral("item1.X-ABLabel:Casebook"),
        QStringLiteral("ADR;TYPE=home;LABEL=\"221B Baker Street\":;;221B Baker Street;London;;NW1;UK")};
    const auto cardOf = [](const QStringList &body) {
        return (QStringLiteral("BEGIN:VCARD\r\nVERSION:4.0\r\n") + body.join(QStringLiteral("\r\n"))
            + QStringLiteral("\r\nEND:VCARD\r\n"))
            .toUtf8();
    };
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("holmes.vcf"), cardOf(lines)));
    ASSERT_TRUE(f.link().complete());
    const int holmes = f.contactNamed(QStringLiteral("Sherlock"));
    ASSERT_NE(holmes, 0);
    // Only the email changes here. In the expected list below, that is entry 5, the EMAIL line,
    // with its parameters kept.
    f.setValue(holmes, "Email1", QStringLiteral("holmes@new.example"));
    const SyncOutcome up = f.sync();
    ASSERT_TRUE(up.complete()) << up.error.toStdString();
    EXPECT_EQ(up.sentChanged, 1);

    QStringList want = lines;
    want[5] = QStringLiteral("EMAIL;PREF=1;TYPE=work:holmes@new.example");
    const QByteArray onServer = f.serverCard(QStringLiteral("holmes.vcf"));
    EXPECT_TRUE(onServer.contains("\r\nVERSION:4.0\r\n")) << onServer.constData();
    QString unfolded = QString::fromUtf8(onServer);
    // Removing each CRLF followed by a space joins folded continuation lines, so long lines
    // compare whole.
    unfolded.replace(QStringLiteral("\r\n "), QString());
    QStringList got = unfolded.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The framing lines are dropped, together with the REV and PRODID lines a writer may add
    // itself, so only content lines are compared.
    got.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("BEGIN:")) || line.startsWith(QLatin1String("END:"))
            || line.startsWith(QLatin1String("VERSION:")) || line.startsWith(QLatin1String("REV:"))
            || line.startsWith(QLatin1String("PRODID:"));
    });
    // Both lists are sorted so the comparison ignores line order.
    got.sort();
    want.sort();
    EXPECT_EQ(got, want) << onServer.constData();
}
