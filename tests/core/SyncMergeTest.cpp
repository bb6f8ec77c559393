/*
 * Tests the three-way merge rules of SyncMerge. It covers the action chosen from the local and
 * remote change states, the merge of one value against its common base, the set merge of kept
 * vCard lines, and a whole-contact merge with its conflict list and the three ways to resolve a
 * conflict. It also covers the escaping of a kept server value and the threshold for asking before
 * many contacts are deleted. Fields are named through InfoTypes::indexOf, so indices follow
 * InfoTypes and are not fixed numbers.
 */
#include "core/carddav/SyncMerge.h"

#include "core/model/InfoTypes.h"

#include <gtest/gtest.h>

using namespace SyncMerge;

namespace {

// Resolves a field name to its InfoTypes index; merged values and conflict fields are compared by
// this index.
int field(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

// Builds ContactValues by setting each named field in turn: names are read as Latin-1, values as
// UTF-8.
ContactValues contact(std::initializer_list<std::pair<const char *, const char *>> values)
{
    ContactValues c;
    for (const auto &[name, value] : values)
        c.set(QString::fromLatin1(name), QString::fromUtf8(value));
    return c;
}

} // namespace

// Decide takes the local change first and the remote one second; each row is one pair and its
// expected action.
TEST(SyncMerge, DecidesEveryPairOfChanges)
{
    const struct {
        Change local, remote;
        Action action;
    } cases[] = {
        {Change::Unchanged, Change::Unchanged, Action::Nothing},
        {Change::Unchanged, Change::Changed, Action::TakeRemote},
        {Change::Unchanged, Change::Deleted, Action::DeleteLocal},
        {Change::Changed, Change::Unchanged, Action::Upload},
        {Change::Changed, Change::Changed, Action::Merge},
        // An edit wins over a delete, both ways.
        {Change::Changed, Change::Deleted, Action::UploadNew},
        {Change::Deleted, Change::Changed, Action::TakeRemote},
        {Change::Deleted, Change::Unchanged, Action::DeleteRemote},
        {Change::Deleted, Change::Deleted, Action::Forget},
        {Change::New, Change::Unchanged, Action::UploadNew},
        {Change::Unchanged, Change::New, Action::TakeRemote},
    };
    // The enum values are streamed as numbers so that a failing row can be told apart in the
    // output.
    for (const auto &c : cases)
        EXPECT_EQ(Decide(c.local, c.remote), c.action) << int(c.local) << "/" << int(c.remote);
}

// MergeValue takes whichever side differs from the base; clearing a value counts as a change. When
// both sides changed to different values, the flag is set and the local value is returned, e.g.
// base a, local b, remote c gives b with a conflict. The same change on both sides is no conflict.
TEST(SyncMerge, ValueTakesTheSideThatChangedIt)
{
    const struct {
        const char *base, *local, *remote, *merged;
        bool conflict;
    } cases[] = {
        {"a", "a", "a", "a", false},
        {"a", "b", "a", "b", false},
        {"a", "a", "b", "b", false},
        {"a", "b", "b", "b", false},
        {"a", "", "a", "", false}, // cleared here
        {"a", "a", "", "", false}, // cleared there
        {"", "x", "y", "x", true},
        {"a", "b", "c", "b", true},
        {"a", "", "c", "", true},
    };
    for (const auto &c : cases) {
        // Starts false for each case, so a true can only come from this call.
        bool conflict = false;
        const QString merged = MergeValue(
            QString::fromLatin1(c.base), QString::fromLatin1(c.local), QString::fromLatin1(c.remote), conflict);
        EXPECT_EQ(merged, QString::fromLatin1(c.merged)) << c.base << c.local << c.remote;
        EXPECT_EQ(conflict, c.conflict) << c.base << c.local << c.remote;
    }
}

// Worked example: local added IMPP, remote dropped NICKNAME, replaced REV:1 with REV:2 and added
// X-ABC. The lines kept from the base (UID) come first, then the local addition, then the remote
// ones. NICKNAME and REV:1 are gone because one side removed them.
TEST(SyncMerge, KeptLinesMergeAsASetWithoutLosingALine)
{
    const QString base = QStringLiteral("UID:1\nNICKNAME:Jo\nREV:1");
    const QString local = QStringLiteral("UID:1\nNICKNAME:Jo\nREV:1\nIMPP:xmpp:jo@example.org");
    const QString remote = QStringLiteral("UID:1\nREV:2\nX-ABC:server");
    EXPECT_EQ(MergeKeptLines(base, local, remote), "UID:1\nIMPP:xmpp:jo@example.org\nREV:2\nX-ABC:server");
}

// FirstName changed only here, so it becomes Anne. Phone1 changed only on the server, so it
// becomes 2. Email1 changed on both sides to different values and is the one conflict, carrying
// both values.
TEST(SyncMerge, ContactMergesDifferentFieldsAndReportsTheSameOne)
{
    const ContactValues base = contact({{"FirstName", "Ann"}, {"Phone1", "1"}, {"Email1", "a@x"}});
    const ContactValues local = contact({{"FirstName", "Anne"}, {"Phone1", "1"}, {"Email1", "a@y"}});
    const ContactValues remote = contact({{"FirstName", "Ann"}, {"Phone1", "2"}, {"Email1", "a@z"}});
    ContactMerge m = MergeContact(base, local, remote);
    EXPECT_EQ(m.merged[field("FirstName")], "Anne");
    EXPECT_EQ(m.merged[field("Phone1")], "2");
    ASSERT_EQ(m.conflicts.size(), 1u);
    EXPECT_EQ(m.conflicts[0].field, field("Email1"));
    EXPECT_EQ(m.conflicts[0].local, "a@y");
    EXPECT_EQ(m.conflicts[0].remote, "a@z");

    const struct {
        Resolution resolution;
        const char *email, *kept;
    } answers[] = {
        {Resolution::KeepMine, "a@y", ""},
        {Resolution::TakeServer, "a@z", ""},
        {Resolution::KeepBoth, "a@y", "EMAIL:a@z"},
    };
    for (const auto &a : answers) {
        // Copied for each answer, so every resolution starts from the same unresolved merge.
        ContactValues merged = m.merged;
        // KeepMine keeps a@y and TakeServer writes a@z. KeepBoth keeps a@y in the field and adds
        // the server value to OtherProperties as the line EMAIL:a@z.
        Resolve(merged, m.conflicts[0], a.resolution);
        EXPECT_EQ(merged[field("Email1")], QString::fromLatin1(a.email));
        EXPECT_EQ(merged[field("OtherProperties")], QString::fromLatin1(a.kept));
    }
}

// OtherProperties is merged line by line. NICKNAME changed on both sides, so it conflicts, and the
// conflict holds only the differing lines, not the whole field. X-A changed only remotely, so 2 is
// in every result.
TEST(SyncMerge, AKeptPropertyChangedOnBothSidesIsAskedLikeAField)
{
    const ContactValues base = contact({{"FirstName", "Ann"}, {"OtherProperties", "UID:1\nNICKNAME:Jo\nX-A:1"}});
    const ContactValues local = contact({{"FirstName", "Ann"}, {"OtherProperties", "UID:1\nNICKNAME:Joey\nX-A:1"}});
    const ContactValues remote = contact({{"FirstName", "Ann"}, {"OtherProperties", "UID:1\nNICKNAME:Jojo\nX-A:2"}});
    const ContactMerge m = MergeContact(base, local, remote);
    // X-A changed on one side only: taken without a question.
    ASSERT_EQ(m.conflicts.size(), 1u);
    EXPECT_EQ(m.conflicts[0].field, field("OtherProperties"));
    EXPECT_EQ(m.conflicts[0].local, "NICKNAME:Joey");
    EXPECT_EQ(m.conflicts[0].remote, "NICKNAME:Jojo");

    const struct {
        Resolution resolution;
        const char *kept;
    } answers[] = {
        {Resolution::KeepMine, "UID:1\nNICKNAME:Joey\nX-A:2"},
        {Resolution::TakeServer, "UID:1\nNICKNAME:Jojo\nX-A:2"},
        {Resolution::KeepBoth, "UID:1\nNICKNAME:Joey\nNICKNAME:Jojo\nX-A:2"},
    };
    for (const auto &a : answers) {
        ContactValues merged = m.merged;
        Resolve(merged, m.conflicts[0], a.resolution);
        EXPECT_EQ(merged[field("OtherProperties")], QString::fromLatin1(a.kept)) << int(a.resolution);
    }
}

// Notes become a NOTE line with semicolon, comma and line break escaped. LastName is kept under an
// X-SERVER-LASTNAME property.
TEST(SyncMerge, KeptLineOfAKeptServerValueIsEscaped)
{
    EXPECT_EQ(KeptLineFor(field("Notes"), QStringLiteral("a;b,c\nd")), "NOTE:a\\;b\\,c\\nd");
    EXPECT_EQ(KeptLineFor(field("LastName"), QStringLiteral("Doe")), "X-SERVER-LASTNAME:Doe");
}

// The first argument reads as the number to delete, the second as the total. 10 of 12 is most but
// not many, so there is no question. 11 of 22 is exactly half, so there is none either. 11 of 21
// is more than half, so it asks. 500 of 5000 is many but not most, so it does not ask.
TEST(SyncMerge, AsksBeforeDeletingManyAndMost)
{
    EXPECT_FALSE(DeletionNeedsQuestion(10, 12));
    EXPECT_FALSE(DeletionNeedsQuestion(11, 22));
    EXPECT_TRUE(DeletionNeedsQuestion(11, 21));
    EXPECT_TRUE(DeletionNeedsQuestion(500, 500));
    EXPECT_FALSE(DeletionNeedsQuestion(500, 5000));
}
