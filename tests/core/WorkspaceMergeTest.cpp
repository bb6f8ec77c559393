/*
 * Tests for how the workspace finds duplicate groups, merges contacts, keeps not-duplicate marks
 * and deletes exact copies. Each test starts a workspace, adds contacts through add, and calls
 * LoadNow before looking for groups or copies. Several tests set a default locale with
 * DefaultLocale first, because phone numbers are compared only after being read in that
 * territory's form. The merge tests then read the contacts back with ReadContacts, and a contact
 * that is gone reads as empty.
 */
#include "core/Workspace.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// Numbers without a country code are read as numbers of the default
// locale's territory.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(before); }
    // Default-constructed before the constructor body runs, so it holds the default locale that
    // was in effect; the destructor puts that back, and one test's locale does not leak into the
    // next.
    QLocale before;
};

using Values = std::initializer_list<std::pair<const char *, const char *>>;

// Creates one contact in the active book from type/value pairs and returns its assigned number.
// Afterwards no contact is active and the connection is closed.
int add(Workspace &ws, Values values)
{
    ws.assignNewContactNo();
    const int no = ws.book().activeContactNo();
    for (const auto &[type, value] : values)
        ws.SaveContactValue(ws.book().activeBookNo(), no, QString::fromLatin1(type), QString::fromUtf8(value));
    ws.book().setActiveContactNo(0);
    ws.closeConnection();
    return no;
}

// The contact's values and kept lines as one text, to look for values in.
QString everything(const ContactValues &c)
{
    // Joined with line breaks so that a test can search every value of a merged contact at once
    // with contains.
    QStringList texts(c.values.begin(), c.values.end());
    return texts.join(u'\n');
}

} // namespace

// With the French default, 0123456789 and +33 1 23 45 67 89 count as the same phone. Anna comes
// before Marie in the group although Marie was added first, so members follow the list order
// rather than the order of adding.
TEST(WorkspaceMerge, FindsGroupsInTheWholeBookInListOrder)
{
    const DefaultLocale france(QLocale(QLocale::French, QLocale::France));
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int zed = add(ws, {{"FirstName", "Zed"}, {"Email1", "marie@example.com"}});
    const int marie = add(ws, {{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Phone1", "+33 1 23 45 67 89"}});
    const int other = add(ws, {{"FirstName", "Anna"}, {"Phone2", "0123456789"}, {"Email1", "MARIE@example.com"}});
    add(ws, {{"FirstName", "Nobody"}});
    ws.book().setSearchText(QStringLiteral("Nobody")); // the search does not narrow the book
    ws.LoadNow();

    const std::vector<DuplicateGroup> groups = ws.FindDuplicateGroups();
    ASSERT_EQ(groups.size(), 1u);
    // Anna, Marie Dupont; Zed shares nothing with Marie Dupont.
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {other, marie}));
    EXPECT_EQ(DuplicateGroups::ReasonsText(groups[0]), "same phone as Anna: 0123456789");
    EXPECT_FALSE(ws.MergesWithoutConflict(groups[0])); // two first names
    (void)zed;
}

// The survivor is the first contact. It gains values it lacks, such as the e-mail, the notes and
// the address. The plan gives it the second contact's birthday. Values that lose are kept as vCard
// lines in OtherProperties: the first contact's BDAY and the second contact's PHOTO. The third
// contact's 06 12 34 56 78 equals the survivor's +33 6 12 34 56 78 in France, so it is dropped,
// while its other number goes to Phone2.
TEST(WorkspaceMerge, MergeKeepsEveryValueOfTheGroupInTheSurvivor)
{
    const DefaultLocale france(QLocale(QLocale::French, QLocale::France));
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int first = add(ws,
        {{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Phone1", "+33 6 12 34 56 78"}, {"Birthday", "1980-01-02"},
            {"Photo", "/9j/4AAQ"}, {"OtherProperties", "NICKNAME:Mimi"}});
    const int second = add(ws,
        {{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Email1", "marie@example.com"}, {"Notes", "Met in Lyon"},
            {"Birthday", "1980-02-01"}, {"Photo", "iVBORw0K"}, {"Address", ";;1 rue Haute;Lyon;;69001;France"}});
    const int third = add(ws,
        {{"FirstName", "marie"}, {"LastName", "dupont"}, {"Phone1", "06 12 34 56 78"}, {"Phone2", "04 72 00 00 00"},
            {"Notes", "Prefers e-mail"}, {"OtherProperties", "NICKNAME:Mimi\nURL;TYPE=WORK:http://example.com/m"}});
    const int stranger = add(ws, {{"FirstName", "Paul"}});
    // Read before the merge so that every original value can be looked for in the result below.
    const std::vector<ContactValues> before = ws.ReadContacts({first, second, third});

    // The second argument picks, for each field, which contact's value wins. Fields that are not
    // named are filled in the way the checks below show.
    ASSERT_EQ(ws.MergeContacts({first, second, third}, {{MergePlan::Field::Birthday, second}}), first);
    EXPECT_TRUE(ws.book().unsavedChanges());
    const ContactValues merged = ws.ReadContacts({first})[0];
    for (int gone : {second, third})
        EXPECT_TRUE(ws.ReadContacts({gone})[0].isEmpty());
    EXPECT_EQ(ws.ReadContacts({stranger})[0].value("FirstName"), "Paul");

    EXPECT_EQ(merged.value("Birthday"), "1980-02-01");
    EXPECT_EQ(merged.value("Email1"), "marie@example.com");
    EXPECT_EQ(merged.value("Phone2"), "04 72 00 00 00");
    // Notes from both contacts are joined with an empty CRLF line between them.
    EXPECT_EQ(merged.value("Notes"), "Met in Lyon\r\n\r\nPrefers e-mail");
    EXPECT_EQ(KeptLines::Split(merged.value("OtherProperties")),
        (QStringList {"NICKNAME:Mimi", "URL;TYPE=WORK:http://example.com/m", "BDAY:1980-01-02",
            "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0K"}));
    // Every value any of them held is still there, apart from the number
    // that equals the first one's; the name in its written form with
    // capitals.
    const QString all = everything(merged);
    // Values are split into lines and matched after trimming and ignoring case. That is how the
    // lower-case marie and dupont of the third contact are found in the survivor's capitalized
    // name.
    for (const ContactValues &c : before) {
        for (const QString &value : c.values) {
            for (const QString &part : value.split(u'\n')) {
                if (!part.isEmpty() && part != "06 12 34 56 78") {
                    EXPECT_TRUE(all.contains(part.trimmed(), Qt::CaseInsensitive)) << part.toStdString();
                }
            }
        }
    }
}

// A trigger that aborts every delete from CONTACTS makes the merge fail after the survivor has
// been written. The throw must leave both contacts and the unsaved flag as they were.
TEST(WorkspaceMerge, AFailedMergeChangesNothing)
{
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int first = add(ws, {{"FirstName", "Ann"}, {"Phone1", "555 0100 42"}});
    const int second = add(ws, {{"FirstName", "Ann"}, {"Email1", "ann@example.com"}});
    // The trigger needs an open connection. It is closed again so that the merge runs from the
    // same state that add leaves.
    ASSERT_TRUE(ws.openConnection());
    ws.database().exec("CREATE TRIGGER keep BEFORE DELETE ON CONTACTS BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    ws.closeConnection();
    EXPECT_THROW(ws.MergeContacts({first, second}), DatabaseError);
    EXPECT_EQ(ws.ReadContacts({first})[0].value("Email1"), ""); // the survivor's write was rolled back
    EXPECT_EQ(ws.ReadContacts({second})[0].value("Email1"), "ann@example.com");
    EXPECT_FALSE(ws.book().unsavedChanges());
}

TEST(WorkspaceMerge, ContactsThatAreGoneAreLeftOut)
{
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int first = add(ws, {{"FirstName", "Ann"}});
    const int second = add(ws, {{"FirstName", "Ann"}, {"Email1", "ann@example.com"}});
    // first + second + 10 is larger than either number, so it names no contact and is skipped. The
    // survivor is the first present number in the given order, here second, not the lower number.
    EXPECT_EQ(ws.MergeContacts({first + second + 10, second, first}), second);
    EXPECT_EQ(ws.ReadContacts({second})[0].value("Email1"), "ann@example.com");
    EXPECT_TRUE(ws.ReadContacts({first})[0].isEmpty());
    // first was merged away above, so the list holds no present contact and the result is 0.
    EXPECT_EQ(ws.MergeContacts({first}), 0);
}

TEST(WorkspaceMerge, NotDuplicateMarksSurviveAnExportAndImport)
{
    testsupport::StartedWorkspace source;
    const int a = add(source.ws, {{"FirstName", "John"}, {"LastName", "Doe"}, {"Birthday", "1970"}});
    const int b = add(source.ws,
        {{"FirstName", "John"}, {"LastName", "Doe"}, {"Birthday", "1985"}, {"OtherProperties", "UID:urn:uuid:b"}});
    add(source.ws, {{"FirstName", "Jane"}, {"Email1", "jane@example.com"}});
    add(source.ws, {{"FirstName", "Janet"}, {"Email1", "Jane@example.com"}});
    source.ws.LoadNow();
    // Two groups are found: the two John Does, whose birthdays differ, and Jane with Janet, whose
    // e-mails differ only in case.
    ASSERT_EQ(source.ws.FindDuplicateGroups().size(), 2u);
    source.ws.MarkNotDuplicates({a, b});
    EXPECT_TRUE(source.ws.book().unsavedChanges());
    ASSERT_EQ(source.ws.FindDuplicateGroups().size(), 1u);
    // The mark is stored as a line in OtherProperties. That is why it is written out with the
    // vCard and read back on import.
    EXPECT_TRUE(source.ws.ReadContacts({a})[0].value("OtherProperties").startsWith("X-CARDWRIGHT-NOT-DUPLICATE:"));

    // Each vCard version is written to the same path and imported into a fresh workspace. Only the
    // unmarked Jane/Janet group may come back.
    for (VCardVersion version : {VCardVersion::V21, VCardVersion::V30, VCardVersion::V40}) {
        const QString path = source.folder.file("marked.vcf");
        ASSERT_TRUE(source.ws.saveFile(VCardWriter(version, false), path).written);
        testsupport::StartedWorkspace target;
        ASSERT_TRUE(target.ws.queueVCardFile(path).error.isEmpty());
        target.ws.importVCardFiles();
        target.ws.LoadNow();
        const std::vector<DuplicateGroup> groups = target.ws.FindDuplicateGroups();
        ASSERT_EQ(groups.size(), 1u) << int(version);
        EXPECT_EQ(DuplicateGroups::ReasonsText(groups[0]), "same e-mail as Jane: jane@example.com");
    }
}

// With the German default, +49 170 5550101, 0170-555-0101 and 0170 5550101 are one number. A copy
// matches even when its values sit in other slots, such as Phone2, Email3 or a TEL line, or differ
// in case.
TEST(WorkspaceMerge, DeleteDuplicatesFindsOnlyTrueCopies)
{
    const DefaultLocale germany(QLocale(QLocale::German, QLocale::Germany));
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    // Two people named John Smith, the second twice; a person twice, in
    // other forms of the same number and address, and once more with a
    // note. Which of two equal names is listed first is not defined, so
    // each copy holds what the other holds.
    const int acme = add(ws,
        {{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Acme Corp"},
            {"Address", ";;5th Ave;New York;;;USA"}});
    const int leeds = add(ws,
        {{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Smith Plumbing"},
            {"Address", ";;1 Mill Lane;Leeds;;;UK"}});
    const int leedsCopy = add(ws,
        {{"FirstName", "JOHN"}, {"LastName", "smith"}, {"Organization", "Smith Plumbing"},
            {"Address", ";;1 Mill Lane;Leeds;;;UK"}});
    const int anna = add(ws,
        {{"FirstName", "Anna"}, {"Phone1", "+49 170 5550101"}, {"Email1", "anna@example.com"},
            {"OtherProperties", "NICKNAME:Anni"}});
    const int annaCopy = add(ws,
        {{"FirstName", "Anna"}, {"Phone2", "0170-555-0101"}, {"Email3", "ANNA@example.com"},
            {"OtherProperties", "TEL;TYPE=WORK:+49 170 5550101\nNICKNAME:Anni"}});
    const int annaMore = add(ws, {{"FirstName", "Anna"}, {"Phone1", "0170 5550101"}, {"Notes", "Met in Berlin"}});
    ws.LoadNow();
    const auto present = [&ws](int no) { return !ws.ReadContacts({no})[0].isEmpty(); };

    Workspace::DuplicateCopies copies = ws.FindDuplicateCopies();
    ASSERT_EQ(copies.rows.size(), 2);
    EXPECT_EQ(copies.names[0], "Anna");
    EXPECT_EQ(copies.names[1].toLower(), "john smith");
    // differing counts same-name contacts that are not copies: Acme's John Smith against the Leeds
    // pair, and the Anna whose note the others lack.
    EXPECT_EQ(copies.differing, 2); // the New York John Smith, the Anna with a note

    // A copy marked as another person than the one it copies stays.
    ws.MarkNotDuplicates({anna, annaCopy});
    ws.LoadNow();
    copies = ws.FindDuplicateCopies();
    ASSERT_EQ(copies.rows.size(), 1);
    EXPECT_EQ(copies.names[0].toLower(), "john smith");

    // Deleting them is one step of Undo.
    ws.DeleteListRows(copies.rows);
    // Only one of the two Leeds entries is deleted, and which one is not fixed.
    EXPECT_NE(present(leeds), present(leedsCopy));
    for (int kept : {acme, anna, annaCopy, annaMore})
        EXPECT_TRUE(present(kept)) << kept;
    // A single Undo brings back every row deleted by the one DeleteListRows call.
    ws.Undo();
    EXPECT_TRUE(present(leeds) && present(leedsCopy));
}
