// Group cards against a real server: stored as groups, sent back in their
// own style and version, membership changes travelling both ways.
#include "DavFixture.h"
#include "core/carddav/CardDavOpen.h"
#include "core/editor/GroupEditor.h"
#include "core/vcard/CategoryLines.h"
#include "core/vcard/Groups.h"

#include <gtest/gtest.h>

using davtest::Fixture;
using Kind = testsupport::DavTestServer::Kind;

// Ends the test at once when the server could not be started, printing why; every later step needs
// that server.
#define REQUIRE_SERVER(f) ASSERT_TRUE(f.server.error().isEmpty()) << f.server.error().toStdString()

namespace {

// A 3.0 person card with an X-CUSTOM-FIELD line that no field takes, so a sync that drops kept
// lines shows in the server's copy. CATEGORIES is written only when categories are given:
// personCard("ann", "Ann", "Work") carries N:Lee;Ann;;;, FN:Ann Lee and CATEGORIES:Work.
QByteArray personCard(const QByteArray &uid, const QByteArray &first, const QByteArray &categories = {})
{
    QByteArray text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:Lee;" + first + ";;;\r\nFN:" + first
        + " Lee\r\nX-CUSTOM-FIELD:kept " + uid + "\r\n";
    if (!categories.isEmpty())
        text += "CATEGORIES:" + categories + "\r\n";
    return text + "END:VCARD\r\n";
}

// A vCard 4.0 KIND:group card.
QByteArray kindCard(const QByteArray &name, const QList<QByteArray> &members)
{
    // The UID is fixed as team-card, so one such card fits a book; X-TEAM-NOTE checks that a
    // rewritten group card keeps its other lines.
    QByteArray text = "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nUID:team-card\r\nFN:" + name + "\r\n";
    for (const QByteArray &m : members)
        text += "MEMBER:urn:uuid:" + m + "\r\n";
    return text + "X-TEAM-NOTE:kept\r\nEND:VCARD\r\n";
}

// The address-book-server form, in 3.0.
QByteArray serverCard(const QByteArray &name, const QList<QByteArray> &members)
{
    // UID fixed as club-card; members are X-ADDRESSBOOKSERVER-MEMBER lines in urn:uuid form, the
    // 3.0 style the rewritten card must keep.
    QByteArray text = "BEGIN:VCARD\r\nVERSION:3.0\r\nX-ADDRESSBOOKSERVER-KIND:group\r\nUID:club-card\r\nN:" + name
        + ";;;;\r\nFN:" + name + "\r\n";
    for (const QByteArray &m : members)
        text += "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:" + m + "\r\n";
    return text + "END:VCARD\r\n";
}

QStringList groupsOf(Fixture &f, const QString &first)
{
    // The group names come from the CATEGORIES of the contact's kept lines, in their stored order,
    // which the checks below rely on.
    return CategoryLines::Names(f.value(f.contactNamed(first), "OtherProperties"));
}

// The unfolded lines of a server card.
QStringList linesOf(const QByteArray &card)
{
    // Deletes each CR LF followed by a space to unfold, then splits on CR LF so whole lines can be
    // matched; the final CR LF leaves an empty last entry.
    return QString::fromUtf8(card).replace(QStringLiteral("\r\n "), QString()).split(QStringLiteral("\r\n"));
}

} // namespace

TEST(RadicaleServer, GroupCardsSyncAsGroupsAndMembershipChangesTravelBothWays)
{
    Fixture f(Kind::Radicale);
    REQUIRE_SERVER(f);
    // Three people (Ann already in Work) and two group cards in the two styles.
    for (const auto &[name, card] :
        std::vector<std::pair<QString, QByteArray>> {{QStringLiteral("ann.vcf"), personCard("ann", "Ann", "Work")},
            {QStringLiteral("bob.vcf"), personCard("bob", "Bob")}, {QStringLiteral("cy.vcf"), personCard("cy", "Cy")},
            {QStringLiteral("team-card.vcf"), kindCard("Team", {"ann", "cy"})},
            {QStringLiteral("club-card.vcf"), serverCard("Club", {"bob"})}})
        ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(name, card));

    // Downloaded: the cards are groups, not people, and their members
    // carry them in CATEGORIES; nothing is waiting to go back.
    const SyncOutcome linked = f.link();
    ASSERT_TRUE(linked.complete()) << linked.error.toStdString();
    // The two group cards are not stored as contacts: only the three people count.
    EXPECT_EQ(f.ws().store().ContactCount(f.book()), 3);
    EXPECT_EQ(f.contactNamed(QStringLiteral("Team")), 0);
    // Ann keeps her own Work and gains Team from the group card's MEMBER line, Work first.
    EXPECT_EQ(groupsOf(f, QStringLiteral("Ann")), QStringList({QStringLiteral("Work"), QStringLiteral("Team")}));
    EXPECT_EQ(groupsOf(f, QStringLiteral("Bob")), QStringList({QStringLiteral("Club")}));
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 0);
    // The download left nothing pending, so a first sync sends nothing.
    EXPECT_EQ(f.sync().sent(), 0);

    // Here: Bob joins Team, Cy leaves it for a group new here, Club is
    // renamed.
    {
        GroupEditor editor(f.db(), f.ws().history(), f.book());
        editor.AddToGroup({f.contactNamed(QStringLiteral("Bob"))}, QStringLiteral("Team"));
        // The lower-case name still finds Team: the MEMBER line for cy is gone below.
        editor.RemoveFromGroup({f.contactNamed(QStringLiteral("Cy"))}, QStringLiteral("team"));
        editor.RenameGroup(QStringLiteral("Club"), QStringLiteral("Book Club"));
        editor.AddToGroup({f.contactNamed(QStringLiteral("Cy"))}, QStringLiteral("Choir"));
        // The edits are done before the sync, which works on the book in the database.
        f.ws().closeConnection();
    }
    EXPECT_GT(CardDavSync::PendingChanges(f.db(), f.book()), 0);
    // One sync sends the member cards, the changed group cards and the new Choir group.
    const SyncOutcome up = f.sync();
    ASSERT_TRUE(up.complete()) << up.error.toStdString() << up.problems.join(u'\n').toStdString();
    EXPECT_EQ(CardDavSync::PendingChanges(f.db(), f.book()), 0);

    // Team went back in its own style: 4.0, KIND:group, the kept note, and MEMBER lines for ann
    // and bob but not cy.
    const QStringList team = linesOf(f.serverCard(QStringLiteral("team-card.vcf")));
    EXPECT_TRUE(team.contains(QStringLiteral("VERSION:4.0"))) << team.join(u'\n').toStdString();
    EXPECT_TRUE(team.contains(QStringLiteral("KIND:group")));
    EXPECT_TRUE(team.contains(QStringLiteral("X-TEAM-NOTE:kept")));
    EXPECT_TRUE(team.contains(QStringLiteral("MEMBER:urn:uuid:ann")));
    EXPECT_TRUE(team.contains(QStringLiteral("MEMBER:urn:uuid:bob")));
    EXPECT_FALSE(team.contains(QStringLiteral("MEMBER:urn:uuid:cy")));
    // Club keeps its 3.0 address-book-server style under the new name.
    const QStringList club = linesOf(f.serverCard(QStringLiteral("club-card.vcf")));
    EXPECT_TRUE(club.contains(QStringLiteral("VERSION:3.0"))) << club.join(u'\n').toStdString();
    EXPECT_TRUE(club.contains(QStringLiteral("FN:Book Club")));
    EXPECT_TRUE(club.contains(QStringLiteral("X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:bob")));
    const QByteArray bob = f.serverCard(QStringLiteral("bob.vcf"));
    // The order of Bob's two groups is not fixed, so either is accepted.
    EXPECT_TRUE(bob.contains("CATEGORIES:Book Club,Team") || bob.contains("CATEGORIES:Team,Book Club"))
        << bob.constData();
    EXPECT_TRUE(bob.contains("X-CUSTOM-FIELD:kept bob"));
    const QByteArray cy = f.serverCard(QStringLiteral("cy.vcf"));
    EXPECT_TRUE(cy.contains("CATEGORIES:Choir")) << cy.constData();
    // Only Choir was created on the server; everything else was a change to an existing card.
    EXPECT_EQ(up.sentNew, 1);

    // There: Ann is taken out of Team by another client.
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(
            QStringLiteral("team-card.vcf"), kindCard("Team", {"bob"}), f.serverEtag(QStringLiteral("team-card.vcf"))));
    // The server copy was replaced by another client with a matching ETag; this sync brings it
    // down.
    const SyncOutcome down = f.sync();
    ASSERT_TRUE(down.complete()) << down.error.toStdString();
    // Ann loses Team here while Bob stays in it.
    EXPECT_EQ(groupsOf(f, QStringLiteral("Ann")), QStringList({QStringLiteral("Work")}));
    EXPECT_TRUE(CategoryLines::Contains(groupsOf(f, QStringLiteral("Bob")), u"Team"));
    // Ann's CATEGORIES follow on the next sync, and then all is quiet.
    EXPECT_EQ(f.sync().sentChanged, 1);
    EXPECT_FALSE(f.serverCard(QStringLiteral("ann.vcf")).contains("Team"));
    // Two more syncs, each sending and receiving nothing.
    EXPECT_EQ(f.sync().sent() + f.sync().received, 0);

    // A fresh download of the server's book gives the same groups.
    testsupport::StartedWorkspace other;
    // A second workspace downloads the same collection through f's client, with no callbacks, to
    // check what the server now holds.
    const SyncOutcome fresh = CardDavOpen::ImportBook(other.ws.database(), other.ws.book().activeBookNo(), QLatin1Char(','),
        *f.client, f.client->Collection(f.server.collection()), nullptr);
    ASSERT_TRUE(fresh.complete()) << fresh.error.toStdString();
    Groups groups;
    // Groups are gathered from the stored cards; count is the number of members and a non-zero
    // cardContactNo shows the group has a card of its own.
    groups.Read(other.ws.database(), other.ws.book().activeBookNo());
    ASSERT_NE(groups.find(u"Team"), nullptr);
    ASSERT_NE(groups.find(u"Book Club"), nullptr);
    EXPECT_EQ(groups.find(u"Team")->count, 1);
    EXPECT_EQ(groups.find(u"Book Club")->count, 1);
    EXPECT_NE(groups.find(u"Team")->cardContactNo, 0);
    // The old name Club is nowhere on the server.
    EXPECT_EQ(groups.find(u"Club"), nullptr);
    // The group made here went up as a 4.0 card naming its member.
    ASSERT_NE(groups.find(u"Choir"), nullptr);
    EXPECT_EQ(groups.find(u"Choir")->count, 1);
    EXPECT_NE(groups.find(u"Choir")->cardContactNo, 0);
    // The group cards are not counted as people here either.
    EXPECT_EQ(other.ws.store().ContactCount(other.ws.book().activeBookNo()), 3);

    // Deleting a group here deletes its card on the server and takes the
    // group out of its members' cards; the members stay.
    {
        GroupEditor editor(f.db(), f.ws().history(), f.book());
        editor.DeleteGroup(QStringLiteral("Book Club"));
        f.ws().closeConnection();
    }
    const SyncOutcome deleted = f.sync();
    ASSERT_TRUE(deleted.complete()) << deleted.error.toStdString();
    // The Book Club card is the one deleted on the server.
    EXPECT_EQ(deleted.deletedOnServer, 1);
    // An empty ETag shows the card is gone from the server.
    EXPECT_TRUE(f.serverEtag(QStringLiteral("club-card.vcf")).isEmpty());
    const QByteArray bobAfter = f.serverCard(QStringLiteral("bob.vcf"));
    // Bob keeps Team and loses every trace of Club.
    EXPECT_TRUE(bobAfter.contains("CATEGORIES:Team")) << bobAfter.constData();
    EXPECT_FALSE(bobAfter.contains("Club"));
    // Deleting a group removes no person.
    EXPECT_EQ(f.ws().store().ContactCount(f.book()), 3);
}
