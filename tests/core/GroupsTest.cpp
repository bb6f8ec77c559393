/*
 * Tests for contact groups as the book keeps them, which come in three styles: names on CATEGORIES
 * lines among a contact's kept properties, group cards marked KIND:group, and group cards marked
 * X-ADDRESSBOOKSERVER-KIND:group. Most tests import one fixture that uses all three styles. They
 * then check the merged groups and counts, the group filter combined with letter and search, and
 * that each GroupEditor change is one Undo step. They also check that vCard and CSV exports bring
 * every membership back on a fresh import. Groups::Read needs an open connection, so each helper
 * opens one around the read and closes it after.
 */
#include "core/vcard/Groups.h"

#include "core/csv/CsvWriter.h"
#include "core/editor/GroupEditor.h"
#include "core/list/ContactList.h"
#include "core/vcard/CategoryLines.h"
#include "core/vcard/GroupCard.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QMap>

#include <functional>
#include <gtest/gtest.h>

// Readable lists of names in failure messages.
inline void PrintTo(const QStringList &names, std::ostream *os)
{
    *os << '[' << names.join(QStringLiteral("|")).toStdString() << ']';
}

namespace {

// One vCard file that uses all three group styles; each workspace test below imports it first.
const QString kFixture = QStringLiteral(CW_TEST_DATA_DIR "/groups/three_styles.vcf");

// Each listed contact's full name with its groups, as the book holds them.
QMap<QString, QStringList> groupsByName(Workspace &ws)
{
    // Loads first so that ListRows matches the book, then opens a connection only for the Groups
    // read. Keys are full names, so two contacts sharing a name would keep only the later one's
    // groups.
    EXPECT_TRUE(ws.LoadNow());
    EXPECT_TRUE(ws.openConnection());
    Groups groups;
    groups.Read(ws.database(), ws.book().activeBookNo());
    QMap<QString, QStringList> out;
    for (const ListRow &row : ws.book().list().ListRows)
        out.insert(row.fullName, groups.Of(row.contactNo));
    ws.closeConnection();
    return out;
}

void importFile(Workspace &ws, const QString &path)
{
    // ASSERT in a void helper ends only this helper, so the calling test goes on after a failed
    // queue.
    ASSERT_TRUE(ws.queueVCardFile(path).error.isEmpty()) << path.toStdString();
    ws.importVCardFiles();
}

// Group names as each contact carries them, with their case kept. Ann's "Family" and Bob's
// "family" count as one group, yet each contact keeps its own spelling. Eve belongs to no group.
const QMap<QString, QStringList> kFixtureGroups = {
    {QStringLiteral("Ann Archer"), {"Family", "Work", "Friends"}},
    {QStringLiteral("Bob Baker"), {"family"}},
    {QStringLiteral("Cy Cole"), {"work", "Friends"}},
    {QStringLiteral("Dee Dunn"), {"Friends"}},
    {QStringLiteral("Eve Eden"), {}},
};

// The cards of a vCard text, each as its lines.
QList<QStringList> cardsOf(const QString &text)
{
    QList<QStringList> cards;
    // Splits on CRLF only. A card starts at any BEGIN:VCARD line, whatever its case, and lines
    // before the first card are dropped. END:VCARD and the empty piece after the last CRLF stay in
    // the card before them.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.compare(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive) == 0)
            cards.append(QStringList());
        if (!cards.isEmpty())
            cards.last().append(line);
    }
    return cards;
}

QStringList groupCardOf(const QList<QStringList> &cards, const QString &fn)
{
    for (const QStringList &card : cards) {
        // Takes the first card with an exact, case-sensitive "FN:" line for fn and either
        // group-kind line, so a person's card with the same FN is passed over. When nothing
        // matches, the result is an empty list.
        if (card.contains(QStringLiteral("FN:") + fn)
            && (card.contains(QStringLiteral("KIND:group"))
                || card.contains(QStringLiteral("X-ADDRESSBOOKSERVER-KIND:group"))))
            return card;
    }
    return {};
}

} // namespace

TEST(CategoryLines, ReadsAndRewritesCategories)
{
    struct Case {
        const char *kept;
        QStringList names;
    };
    // Names are read from every CATEGORIES line, with or without a group prefix and in any case of
    // the property name. Escaped commas and semicolons are unescaped, items are trimmed and empty
    // items dropped. "C" is dropped after "c", so a name that differs only in case adds nothing.
    const Case cases[] = {
        {"", {}},
        {"NICKNAME:x", {}},
        {"CATEGORIES:Family,Work", {"Family", "Work"}},
        {"item1.CATEGORIES:A\\, B, c ,,C\nNOTE:x\nCATEGORIES:Work,d", {"A, B", "c", "Work", "d"}},
        {"categories:x\\;y", {"x;y"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CategoryLines::Names(QString::fromUtf8(c.kept)), c.names) << c.kept;

    const QString kept = QStringLiteral("NICKNAME:n\nitem1.CATEGORIES;X-A=1:A\nUID:u\nCATEGORIES:B");
    // Unchanged names leave the lines as they were.
    EXPECT_EQ(CategoryLines::WithNames(kept, {"A", "B"}), kept);
    // The new name goes into the first CATEGORIES line, which keeps its item1 prefix and X-A
    // parameter. The second CATEGORIES line is removed, and the comma inside "C, D" is escaped.
    EXPECT_EQ(CategoryLines::WithNames(kept, {"A", "B", "C, D"}),
        QStringLiteral("NICKNAME:n\nitem1.CATEGORIES;X-A=1:A,B,C\\, D\nUID:u"));
    // An empty list removes every CATEGORIES line and keeps the other lines in order.
    EXPECT_EQ(CategoryLines::WithNames(kept, {}), QStringLiteral("NICKNAME:n\nUID:u"));
    // Without any CATEGORIES line, one is appended at the end.
    EXPECT_EQ(CategoryLines::WithNames(QStringLiteral("NOTE:x"), {"Work"}), QStringLiteral("NOTE:x\nCATEGORIES:Work"));
    // UidKey drops the urn:uuid: prefix and lowercases the rest, so keys compare without regard to
    // case.
    EXPECT_EQ(CategoryLines::UidKey(u"urn:uuid:ABC-1"), QStringLiteral("abc-1"));
    EXPECT_EQ(CategoryLines::Uid(kept), QStringLiteral("u"));
}

TEST(GroupCard, ReadsBothStylesAndWritesMembersBack)
{
    // FromLines takes LF-separated text, and name() gives FN with its escaped comma unescaped.
    const GroupCard kind = GroupCard::FromLines(QStringLiteral(
        "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Team\\, A\nMEMBER:urn:uuid:1\nMEMBER:urn:uuid:2\nEND:VCARD"));
    EXPECT_EQ(kind.style(), GroupCard::Style::Kind);
    EXPECT_EQ(kind.version(), VCardVersion::V40);
    EXPECT_EQ(kind.name(), QStringLiteral("Team, A"));
    // members() keeps the full urn:uuid: values in card order.
    EXPECT_EQ(kind.members(), QStringList({"urn:uuid:1", "urn:uuid:2"}));
    // A card read from text is not new. Text's first argument lists UID keys in UidKey form, so
    // "1" keeps urn:uuid:1; its output lines end in CRLF.
    EXPECT_FALSE(kind.isNew());
    // Member 1 stays as written, 2 goes, 3 comes after the kept one.
    EXPECT_EQ(kind.Text({QStringLiteral("1")}, {QStringLiteral("urn:uuid:3")}),
        QStringLiteral("BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Team\\, A\r\nMEMBER:urn:uuid:1\r\n"
                       "MEMBER:urn:uuid:3\r\nEND:VCARD\r\n"));

    // FromStored takes the stored form, whose text here has a line before BEGIN:VCARD. The member
    // line is folded, with its continuation starting with a space, and it is read as one line.
    const GroupCard server = GroupCard::FromStored(QStringLiteral(
        "read\nBEGIN:VCARD\nVERSION:3.0\nN:Old;;;;\nFN:Old\nX-ADDRESSBOOKSERVER-KIND:group\nX-ADDRESSBOOKSERVER-MEM\n"
        " BER:urn:uuid:9\nEND:VCARD"));
    EXPECT_EQ(server.style(), GroupCard::Style::AddressBookServer);
    EXPECT_EQ(server.version(), VCardVersion::V30);
    EXPECT_EQ(server.members(), QStringList({"urn:uuid:9"}));
    // A folded member line goes whole; the rename reaches FN and N.
    EXPECT_EQ(server.renamed(QStringLiteral("New")).Text({}, {QStringLiteral("urn:uuid:7")}),
        QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:New;;;;\r\nFN:New\r\nX-ADDRESSBOOKSERVER-KIND:group\r\n"
                       "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:7\r\nEND:VCARD\r\n"));
    // Reading a stored card and storing it again gives the same text.
    EXPECT_EQ(GroupCard::FromStored(server.ToStored()).ToStored(), server.ToStored());

    // New gives a fresh urn:uuid: UID, and the card stays new through ToStored and FromStored.
    const GroupCard made = GroupCard::New(QStringLiteral("Club"));
    EXPECT_TRUE(made.isNew());
    EXPECT_TRUE(made.uid().startsWith(QLatin1String("urn:uuid:")));
    EXPECT_TRUE(GroupCard::FromStored(made.ToStored()).isNew());
    // A card with nothing between BEGIN and END is not valid.
    EXPECT_FALSE(GroupCard::FromStored(QStringLiteral("BEGIN:VCARD\nEND:VCARD")).isValid());
}

TEST(Groups, ReadsAllThreeStylesAsOneSetOfGroups)
{
    testsupport::StartedWorkspace run;
    importFile(run.ws, kFixture);
    // The two group cards are groups, not people.
    EXPECT_EQ(groupsByName(run.ws), kFixtureGroups);

    ASSERT_TRUE(run.ws.openConnection());
    Groups groups;
    groups.Read(run.ws.database(), run.ws.book().activeBookNo());
    run.ws.closeConnection();
    QStringList listed;
    for (const Groups::Group &g : groups.list())
        listed << QStringLiteral("%1 %2%3").arg(g.name).arg(g.count).arg(g.cardContactNo > 0 ? " card" : "");
    // The two spellings of Family merge into one group of 2 with no card. Friends has Ann, Cy and
    // Dee, and work has Ann and Cy.
    EXPECT_EQ(listed, QStringList({"Family 2", "Friends 3 card", "work 2 card"}));
}

TEST(Groups, FilterCombinesWithLetterAndSearch)
{
    testsupport::StartedWorkspace run;
    importFile(run.ws, kFixture);
    struct Case {
        const char *group;
        const char *letter;
        const char *search;
        QStringList names;
    };
    // Group names match regardless of case. Letter and search narrow the group's members further,
    // and an unknown group lists nobody.
    const Case cases[] = {
        {"", "", "", {"Ann Archer", "Bob Baker", "Cy Cole", "Dee Dunn", "Eve Eden"}},
        {"FRIENDS", "", "", {"Ann Archer", "Cy Cole", "Dee Dunn"}},
        {"family", "", "", {"Ann Archer", "Bob Baker"}},
        {"Friends", "D", "", {"Dee Dunn"}},
        {"Work", "", "cole", {"Cy Cole"}},
        {"nobody", "", "", {}},
    };
    // All three filters are set again before each load, so no case carries a filter into the next.
    for (const Case &c : cases) {
        run.ws.book().setGroupFilter(QString::fromUtf8(c.group));
        run.ws.book().setLetterFilter(QString::fromUtf8(c.letter));
        run.ws.book().forgetAppliedLetter();
        run.ws.book().setSearchText(QString::fromUtf8(c.search));
        ASSERT_TRUE(run.ws.LoadNow());
        QStringList names;
        for (const ListRow &row : run.ws.book().list().ListRows)
            names << row.fullName;
        EXPECT_EQ(names, c.names) << c.group << " " << c.letter << " " << c.search;
    }
}

// The filter and its counts are kept between loads and read again after
// any change of the book: a load after an edit, a group change or its Undo
// never shows the members as they were.
TEST(Groups, FilterFollowsEveryChangeOfTheBook)
{
    testsupport::StartedWorkspace run;
    importFile(run.ws, kFixture);
    // Reloads and returns the listed names, calling forgetAppliedLetter before each load as the
    // filter test does.
    const auto listed = [&] {
        run.ws.book().forgetAppliedLetter();
        EXPECT_TRUE(run.ws.LoadNow());
        QStringList names;
        for (const ListRow &row : run.ws.book().list().ListRows)
            names << row.fullName;
        return names;
    };
    // A group's member count, or -1 when the book has no group by that name.
    const auto count = [&](const char *name) {
        const Groups::Group *g = run.ws.book().groups(run.ws.database()).find(QString::fromUtf8(name));
        return g ? g->count : -1;
    };
    run.ws.book().setGroupFilter(QStringLiteral("family"));
    ASSERT_EQ(listed(), QStringList({"Ann Archer", "Bob Baker"}));
    EXPECT_EQ(count("Family"), 2);

    int eve = 0;
    // Eve is in no group, so the filter is cleared to find her contact number among all rows.
    run.ws.book().setGroupFilter({});
    listed();
    for (const ListRow &row : run.ws.book().list().ListRows)
        eve = row.fullName == QLatin1String("Eve Eden") ? row.contactNo : eve;
    ASSERT_NE(eve, 0);
    run.ws.book().setGroupFilter(QStringLiteral("family"));
    {
        // The editor exists only inside this block, and the next load must already show Eve in
        // Family with the filter still set.
        GroupEditor editor(run.ws.database(), run.ws.history(), run.ws.book().activeBookNo());
        editor.AddToGroup({eve}, QStringLiteral("Family"));
    }
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Bob Baker", "Eve Eden"}));
    EXPECT_EQ(count("Family"), 3);
    // Undo takes Eve out again, and both the filtered list and the count follow.
    run.ws.Undo();
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Bob Baker"}));
    EXPECT_EQ(count("Family"), 2);
    // A plain value edit that writes a CATEGORIES line puts her back in the filter, so the filter
    // also follows changes made outside GroupEditor.
    run.ws.SaveContactValue(
        run.ws.book().activeBookNo(), eve, QStringLiteral("OtherProperties"), QStringLiteral("CATEGORIES:family"));
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Bob Baker", "Eve Eden"}));
}

TEST(Groups, VCardRoundTripsKeepEveryMembership)
{
    struct Form {
        VCardVersion version;
        bool qp;
        const char *name;
    };
    // Both quoted-printable modes of 2.1, plus 3.0 and 4.0; each form runs in fresh workspaces.
    const Form forms[] = {{VCardVersion::V21, false, "2.1"}, {VCardVersion::V21, true, "2.1 QP"},
        {VCardVersion::V30, false, "3.0"}, {VCardVersion::V40, false, "4.0"}};
    for (const Form &form : forms) {
        testsupport::StartedWorkspace first;
        importFile(first.ws, kFixture);
        first.ws.LoadNow();
        const QString path = first.folder.file(QStringLiteral("out.vcf"));
        ASSERT_TRUE(first.ws.saveFile(VCardWriter(form.version, form.qp), path).written) << form.name;
        const QString text = QString::fromUtf8(testsupport::readFile(path));

        // Every member carries its groups, each once.
        const QList<QStringList> cards = cardsOf(text);
        // Five people plus the two group cards.
        EXPECT_EQ(cards.size(), 7) << form.name;
        // The cards that came in go back in their own style and version.
        const QStringList work = groupCardOf(cards, QStringLiteral("work"));
        // The work card keeps VERSION:4.0 even in a 2.1 or 3.0 file, and it lists these three
        // MEMBER UIDs.
        EXPECT_TRUE(work.contains(QStringLiteral("VERSION:4.0"))) << form.name;
        EXPECT_TRUE(work.contains(QStringLiteral("MEMBER:urn:uuid:0c0c0c0c-0000-4000-8000-00000000000c")));
        EXPECT_TRUE(work.contains(QStringLiteral("MEMBER:urn:uuid:ffffffff-0000-4000-8000-00000000ffff")));
        EXPECT_TRUE(work.contains(QStringLiteral("MEMBER:urn:uuid:0a0a0a0a-0000-4000-8000-00000000000a")));
        const QStringList friends = groupCardOf(cards, QStringLiteral("Friends"));
        // The Friends card keeps 3.0 and its PRODID line, with two server-style member lines.
        EXPECT_TRUE(friends.contains(QStringLiteral("VERSION:3.0"))) << form.name;
        EXPECT_TRUE(friends.contains(QStringLiteral("PRODID:-//Example//Server//EN")));
        EXPECT_EQ(friends.filter(QStringLiteral("X-ADDRESSBOOKSERVER-MEMBER:")).size(), 2) << form.name;

        testsupport::StartedWorkspace second;
        importFile(second.ws, path);
        // A second workspace imports the exported file, and the groups must equal those of the
        // first import whatever the version.
        QMap<QString, QStringList> want = kFixtureGroups;
        // The member of "work" by CATEGORIES is named on its card now.
        EXPECT_EQ(groupsByName(second.ws), want) << form.name;
    }
}

TEST(Groups, CsvColumnsCarryGroups)
{
    testsupport::StartedWorkspace run;
    importFile(run.ws, kFixture);
    run.ws.LoadNow();
    ASSERT_TRUE(run.ws.openConnection());
    // Row 0 is Ann Archer, the first listed name.
    const int ann = run.ws.book().list().ContactNoAt(0);
    run.ws.closeConnection();
    // Ann's kept property lines hold her CATEGORIES. They are given to the writer as the only
    // field of a contact.
    const QString kept = run.ws.GetContactValue(run.ws.book().activeBookNo(), ann, QStringLiteral("OtherProperties"));
    ContactValues values;
    values.set(QStringLiteral("OtherProperties"), kept);
    const QString google = CsvWriter::ForFormat(CsvFormat::Google, QLatin1Char(',')).Row(QStringLiteral("Ann"), values);
    // Google puts the groups in one column after "* myContacts", joined by " ::: ", and Outlook
    // joins them with semicolons. Both keep Ann's order: Family, Work, Friends.
    EXPECT_TRUE(google.endsWith(QLatin1String(",* myContacts ::: Family ::: Work ::: Friends")))
        << google.toStdString();
    const QString outlook
        = CsvWriter::ForFormat(CsvFormat::Outlook, QLatin1Char(',')).Row(QStringLiteral("Ann"), values);
    EXPECT_TRUE(outlook.endsWith(QLatin1String(",Family;Work;Friends"))) << outlook.toStdString();
}

TEST(Groups, GoogleAndOutlookCsvRoundTripsKeepEveryMembership)
{
    for (const CsvFormat format : {CsvFormat::Google, CsvFormat::Outlook}) {
        testsupport::StartedWorkspace first;
        importFile(first.ws, kFixture);
        first.ws.LoadNow();
        const QString path = first.folder.file(QStringLiteral("out.csv"));
        ASSERT_TRUE(first.ws.saveFile(CsvWriter::ForFormat(format, first.ws.CsvSeparator), path).written);

        testsupport::StartedWorkspace second;
        // The import must split on the same separator the export used.
        second.ws.CsvSeparator = first.ws.CsvSeparator;
        second.ws.importCsvFile(path);
        // On failure, the CSV text is printed beside the groups that differ.
        EXPECT_EQ(groupsByName(second.ws), kFixtureGroups) << testsupport::readFile(path).toStdString();
    }
}

namespace {

// The listed contacts' numbers by full name.
QMap<QString, int> numbersByName(Workspace &ws)
{
    // Loads first so the map reflects the book as it is now.
    ws.LoadNow();
    QMap<QString, int> out;
    for (const ListRow &row : ws.book().list().ListRows)
        out.insert(row.fullName, row.contactNo);
    return out;
}

QStringList groupNames(Workspace &ws)
{
    EXPECT_TRUE(ws.openConnection());
    Groups groups;
    // Each group appears as "name count", in the order Groups::list gives.
    groups.Read(ws.database(), ws.book().activeBookNo());
    ws.closeConnection();
    QStringList names;
    for (const Groups::Group &g : groups.list())
        names << QStringLiteral("%1 %2").arg(g.name).arg(g.count);
    return names;
}

} // namespace

TEST(GroupEditor, EveryChangeIsOneUndoStep)
{
    testsupport::StartedWorkspace run;
    importFile(run.ws, kFixture);
    Workspace &ws = run.ws;
    const QMap<QString, int> no = numbersByName(ws);
    const QStringList before = groupNames(ws);
    // The baseline: three groups with their member counts.
    ASSERT_EQ(before, QStringList({"Family 2", "Friends 3", "work 2"}));

    struct Case {
        const char *what;
        std::function<void(GroupEditor &)> change;
        QStringList after;
    };
    const Case cases[] = {
        {"add to a new group",
            [&](GroupEditor &e) {
                // A name no group has yet becomes a new group when members are added to it.
                e.AddToGroup({no["Bob Baker"], no["Eve Eden"]}, QStringLiteral("Club"));
            },
            {"Club 2", "Family 2", "Friends 3", "work 2"}},
        {"add to a group in another case",
            [&](GroupEditor &e) { e.AddToGroup({no["Eve Eden"]}, QStringLiteral("FAMILY")); },
            {"Family 3", "Friends 3", "work 2"}},
        {"remove from a group",
            [&](GroupEditor &e) {
                // A lower-case name still removes the two from Friends, leaving only Dee.
                e.RemoveFromGroup({no["Ann Archer"], no["Cy Cole"]}, QStringLiteral("friends"));
            },
            {"Family 2", "Friends 1", "work 2"}},
        {"create", [&](GroupEditor &e) { EXPECT_TRUE(e.CreateGroup(QStringLiteral("Empty"))); },
            {"Empty 0", "Family 2", "Friends 3", "work 2"}},
        {"rename", [&](GroupEditor &e) { e.RenameGroup(QStringLiteral("Friends"), QStringLiteral("Pals")); },
            {"Family 2", "Pals 3", "work 2"}},
        {"delete", [&](GroupEditor &e) { e.DeleteGroup(QStringLiteral("WORK")); }, {"Family 2", "Friends 3"}},
    };
    // For each case: apply the change, check for a Groups step and the new groups, undo back to
    // the baseline, redo, then undo again so the next case starts from the baseline.
    for (const Case &c : cases) {
        ASSERT_TRUE(ws.openConnection());
        GroupEditor editor(ws.database(), ws.history(), ws.book().activeBookNo());
        c.change(editor);
        ws.closeConnection();
        // The change must leave a step to undo, and that step must be of kind Groups.
        ASSERT_TRUE(ws.history().NextUndo()) << c.what;
        EXPECT_EQ(ws.history().NextUndo()->kind, HistoryStep::Kind::Groups) << c.what;
        EXPECT_EQ(groupNames(ws), c.after) << c.what;
        // Deleting or renaming a group never takes a contact away.
        EXPECT_EQ(numbersByName(ws), no) << c.what;
        ws.Undo();
        EXPECT_EQ(groupNames(ws), before) << c.what;
        ws.Redo();
        EXPECT_EQ(groupNames(ws), c.after) << c.what;
        ws.Undo();
    }
}

TEST(GroupEditor, RenamedAndNewCardsAreWrittenBack)
{
    testsupport::StartedWorkspace run;
    importFile(run.ws, kFixture);
    Workspace &ws = run.ws;
    const QMap<QString, int> no = numbersByName(ws);
    ASSERT_TRUE(ws.openConnection());
    GroupEditor editor(ws.database(), ws.history(), ws.book().activeBookNo());
    // Both changes go through one editor on one open connection.
    editor.RenameGroup(QStringLiteral("Friends"), QStringLiteral("Pals"));
    editor.AddToGroup({no["Dee Dunn"], no["Eve Eden"]}, QStringLiteral("Club"));
    ws.closeConnection();

    for (const VCardVersion version : {VCardVersion::V30, VCardVersion::V40}) {
        // Each version writes to the same path, and LoadNow refreshes the list before every save.
        ws.LoadNow();
        const QString path = run.folder.file(QStringLiteral("out.vcf"));
        ASSERT_TRUE(ws.saveFile(VCardWriter(version, false), path).written);
        const QList<QStringList> cards = cardsOf(QString::fromUtf8(testsupport::readFile(path)));
        const QStringList pals = groupCardOf(cards, QStringLiteral("Pals"));
        // The renamed server-style card carries the new name in N as well as FN, and it keeps
        // VERSION:3.0 even in a 4.0 file.
        EXPECT_TRUE(pals.contains(QStringLiteral("N:Pals;;;;")));
        EXPECT_TRUE(pals.contains(QStringLiteral("VERSION:3.0")));
        // The new group's card goes only into 4.0 files; its members got UIDs.
        const QStringList club = groupCardOf(cards, QStringLiteral("Club"));
        EXPECT_EQ(club.isEmpty(), version != VCardVersion::V40);
        EXPECT_EQ(club.filter(QStringLiteral("MEMBER:urn:uuid:")).size(), version == VCardVersion::V40 ? 2 : 0);

        // A fresh workspace reads the file back: Eve is in Club for both versions, and Cy keeps
        // work and the renamed group in that order.
        testsupport::StartedWorkspace again;
        importFile(again.ws, path);
        const QMap<QString, QStringList> groups = groupsByName(again.ws);
        EXPECT_EQ(groups.value(QStringLiteral("Eve Eden")), QStringList({"Club"}));
        EXPECT_EQ(groups.value(QStringLiteral("Cy Cole")), QStringList({"work", "Pals"}));
    }
}
