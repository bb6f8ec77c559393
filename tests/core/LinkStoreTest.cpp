/*
 * Tests LinkStore, which keeps a contact book's server link state in the workspace database. That
 * state is the book's collection and sync token, each contact's link with its etag and base card,
 * and the values last synced. CardDavSync::PendingChanges compares those stored values with the
 * book. The tests build links whose hash matches, then edit, delete, add or restore contacts and
 * check the count. They also check that link data survives a new connection but stays out of
 * exported files.
 */
#include "core/carddav/LinkStore.h"

#include "core/carddav/CardCodec.h"
#include "core/carddav/CardDavSync.h"
#include "core/store/OrphanBooks.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The UID matches the link UID used below, and the unknown property kept as a line shows which
// data an export carries.
ContactValues jane()
{
    ContactValues c;
    c.set(QStringLiteral("FirstName"), QStringLiteral("Jane"));
    c.set(QStringLiteral("OtherProperties"), QStringLiteral("UID:jane-1\nX-SECRET-TAG:kept"));
    return c;
}

} // namespace

TEST(LinkStore, LinkStateStaysWithTheBookAndNeverReachesAnExport)
{
    testsupport::StartedWorkspace run;
    Workspace &ws = run.ws;
    LinkStore links(ws.database());
    BookLink book;
    // The stored collection must come back without the user and password part of this URL.
    book.collection = QUrl(QStringLiteral("https://alice:pw@dav.example/books/alice/contacts/"));
    book.userName = QStringLiteral("alice");
    book.displayName = QStringLiteral("Family");
    book.syncToken = QStringLiteral("token-1");
    links.SetBook(ws.book().activeBookNo(), book);
    // Stores contact 1's synced values; the link below hashes the same values, so the contact
    // counts as unchanged.
    links.ReplaceContact(ws.book().activeBookNo(), 1, jane());
    links.SetLink(ws.book().activeBookNo(),
        {1, QStringLiteral("https://dav.example/books/alice/contacts/jane-1.vcf"), QStringLiteral("\"etag-77\""),
            QStringLiteral("jane-1"), "BEGIN:VCARD\r\nX-BASE-ONLY:1\r\nEND:VCARD\r\n", LinkStore::ValuesHash(jane())});
    ws.closeConnection();

    // A new connection reads what the last one wrote.
    LinkStore again(ws.database());
    const std::optional<BookLink> stored = again.Book(ws.book().activeBookNo());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->collection.toString(), "https://dav.example/books/alice/contacts/"); // no password kept
    EXPECT_EQ(stored->displayName, "Family");
    EXPECT_EQ(stored->syncToken, "token-1");
    const std::vector<ContactLink> all = again.Links(ws.book().activeBookNo());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].etag, "\"etag-77\"");
    EXPECT_EQ(CardDavSync::PendingChanges(ws.database(), ws.book().activeBookNo()), 0);

    ws.LoadNow();
    const QString path = run.folder.file("out.vcf");
    // The export of the reloaded book must hold the contact's own kept line but none of the etag,
    // base card line, sync token or server host.
    ASSERT_TRUE(ws.saveFile(VCardWriter(VCardVersion::V40, false), path).written);
    const QByteArray exported = testsupport::readFile(path);
    EXPECT_TRUE(exported.contains("X-SECRET-TAG:kept"));
    for (const char *linkOnly : {"etag-77", "X-BASE-ONLY", "token-1", "dav.example"})
        EXPECT_FALSE(exported.contains(linkOnly)) << linkOnly;
}

TEST(LinkStore, PendingChangesCountsEditsDeletionsAndNewContacts)
{
    testsupport::StartedWorkspace run;
    Workspace &ws = run.ws;
    LinkStore links(ws.database());
    // A book link with only a collection URL; the other members are left empty or false.
    links.SetBook(
        ws.book().activeBookNo(), BookLink {QUrl(QStringLiteral("http://127.0.0.1/c/")), {}, {}, {}, false, false});
    for (int no : {1, 2, 3}) {
        links.ReplaceContact(ws.book().activeBookNo(), no, jane());
        links.SetLink(ws.book().activeBookNo(),
            {no, QStringLiteral("http://127.0.0.1/c/%1.vcf").arg(no), QStringLiteral("e"), QStringLiteral("jane-1"), {},
                LinkStore::ValuesHash(jane())});
    }
    EXPECT_EQ(CardDavSync::PendingChanges(ws.database(), ws.book().activeBookNo()), 0);
    // One edit, one deletion and one contact never linked make three pending changes.
    ws.SaveContactValue(ws.book().activeBookNo(), 1, QStringLiteral("LastName"), QStringLiteral("Doe"));
    links.DeleteContact(ws.book().activeBookNo(), 2);
    // NextContactNo gives 4 here, the number after the three in use; once 4 is taken the next is
    // 5.
    links.ReplaceContact(ws.book().activeBookNo(), links.NextContactNo(), jane());
    EXPECT_EQ(links.NextContactNo(), 5);
    EXPECT_EQ(CardDavSync::PendingChanges(ws.database(), ws.book().activeBookNo()), 3);
}

TEST(LinkStore, ARestoredLeftBookStaysLinked)
{
    // The program folder outlives both runs, so the copied database file is still there when the
    // second run reads it.
    testsupport::ProgramFolder folder;
    const QString left = folder.file("left.db");
    {
        // A run that ended abnormally: a linked book with one contact.
        testsupport::StartedWorkspace run;
        LinkStore links(run.ws.database());
        links.SetBook(run.ws.book().activeBookNo(),
            BookLink {QUrl(QStringLiteral("http://127.0.0.1:5232/alice/contacts/")), QStringLiteral("alice"),
                QStringLiteral("Contacts"), QStringLiteral("t1"), true, false});
        links.ReplaceContact(run.ws.book().activeBookNo(), 7, jane());
        links.SetLink(run.ws.book().activeBookNo(),
            {7, QStringLiteral("http://127.0.0.1:5232/alice/contacts/jane-1.vcf"), QStringLiteral("\"e1\""),
                QStringLiteral("jane-1"), "BEGIN:VCARD\r\nEND:VCARD\r\n", LinkStore::ValuesHash(jane())});
        // Closed first, so the copy is taken from a file no connection is writing to.
        run.ws.closeConnection();
        ASSERT_TRUE(QFile::copy(run.ws.DatabaseFile(), left));
    }
    testsupport::StartedWorkspace run;
    // The new run's book already holds a contact: the left one is renumbered.
    LinkStore links(run.ws.database());
    run.ws.SaveContactValue(run.ws.book().activeBookNo(), 1, QStringLiteral("FirstName"), QStringLiteral("Here"));
    // The left contact 7 comes back as 2, the number after the contact already present, together
    // with its link and values.
    links.CopyKeptBook(run.ws.book().activeBookNo(), left);

    const std::optional<BookLink> book = links.Book(run.ws.book().activeBookNo());
    ASSERT_TRUE(book);
    EXPECT_EQ(book->syncToken, "t1");
    const std::vector<ContactLink> all = links.Links(run.ws.book().activeBookNo());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].contactNo, 2);
    EXPECT_EQ(run.ws.GetContactValue(run.ws.book().activeBookNo(), 2, QStringLiteral("FirstName")), "Jane");
    // Only the contact that was here before is new to the server.
    EXPECT_EQ(CardDavSync::PendingChanges(run.ws.database(), run.ws.book().activeBookNo()), 1);
}
