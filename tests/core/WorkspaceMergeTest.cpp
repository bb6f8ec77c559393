#include "core/Workspace.h"
#include "core/store/ContactReader.h"
#include "core/store/DatabaseError.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, const char *>>;

int add(Workspace &ws, Values values)
{
    ws.ActiveContactNoBul();
    const int no = ws.ActiveContactNo;
    for (const auto &[type, value] : values)
        ws.SaveContactValue(ws.ActiveBookNo, no, QString::fromLatin1(type), QString::fromUtf8(value));
    ws.ActiveContactNo = 0;
    ws.DatabaseBaglantiKes();
    return no;
}

// The contact's values and kept lines as one text, to look for values in.
QString everything(const ContactValues &c)
{
    QStringList texts(c.values.begin(), c.values.end());
    return texts.join(u'\n');
}

} // namespace

TEST(WorkspaceMerge, FindsGroupsInTheWholeBookInListOrder)
{
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int zed = add(ws, {{"FirstName", "Zed"}, {"Email1", "marie@example.com"}});
    const int marie = add(ws, {{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Phone1", "+33 1 23 45 67 89"}});
    const int other = add(ws, {{"FirstName", "Anna"}, {"Phone2", "0123456789"}, {"Email1", "MARIE@example.com"}});
    add(ws, {{"FirstName", "Nobody"}});
    ws.List.SearchText = QStringLiteral("Nobody"); // the search does not narrow the book
    ws.LoadNow();

    const std::vector<DuplicateGroup> groups = ws.FindDuplicateGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].contactNos, (std::vector<int> {other, marie, zed})); // Anna, Marie Dupont, Zed
    EXPECT_EQ(DuplicateGroups::ReasonsText(groups[0]), "same phone: 0123456789; same e-mail: MARIE@example.com");
    EXPECT_FALSE(ws.MergesWithoutConflict(groups[0])); // three first names
}

TEST(WorkspaceMerge, MergeKeepsEveryValueOfTheGroupInTheSurvivor)
{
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
    const std::vector<ContactValues> before = ws.ReadContacts({first, second, third});

    ASSERT_EQ(ws.MergeContacts({first, second, third}, {{MergePlan::Field::Birthday, second}}), first);
    EXPECT_TRUE(ws.UnsavedChanges);
    const ContactValues merged = ws.ReadContacts({first})[0];
    for (int gone : {second, third})
        EXPECT_TRUE(ws.ReadContacts({gone})[0].isEmpty());
    EXPECT_EQ(ws.ReadContacts({stranger})[0].value("FirstName"), "Paul");

    EXPECT_EQ(merged.value("Birthday"), "1980-02-01");
    EXPECT_EQ(merged.value("Email1"), "marie@example.com");
    EXPECT_EQ(merged.value("Phone2"), "04 72 00 00 00");
    EXPECT_EQ(merged.value("Notes"), "Met in Lyon\r\n\r\nPrefers e-mail");
    EXPECT_EQ(KeptLines::Split(merged.value("OtherProperties")),
        (QStringList {"NICKNAME:Mimi", "URL;TYPE=WORK:http://example.com/m", "N:dupont;marie;;;", "BDAY:1980-01-02",
            "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0K"}));
    // Every value any of them held is still there, apart from the number
    // that equals the first one's.
    const QString all = everything(merged);
    for (const ContactValues &c : before) {
        for (const QString &value : c.values) {
            for (const QString &part : value.split(u'\n')) {
                if (!part.isEmpty() && part != "06 12 34 56 78") {
                    EXPECT_TRUE(all.contains(part.trimmed())) << part.toStdString();
                }
            }
        }
    }
}

TEST(WorkspaceMerge, AFailedMergeChangesNothing)
{
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int first = add(ws, {{"FirstName", "Ann"}, {"Phone1", "555 0100 42"}});
    const int second = add(ws, {{"FirstName", "Ann"}, {"Email1", "ann@example.com"}});
    ws.DatabaseBaglan();
    ws.database().exec("CREATE TRIGGER keep BEFORE DELETE ON CONTACTS BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    ws.DatabaseBaglantiKes();
    EXPECT_THROW(ws.MergeContacts({first, second}), DatabaseError);
    EXPECT_EQ(ws.ReadContacts({first})[0].value("Email1"), ""); // the survivor's write was rolled back
    EXPECT_EQ(ws.ReadContacts({second})[0].value("Email1"), "ann@example.com");
    EXPECT_FALSE(ws.UnsavedChanges);
}

TEST(WorkspaceMerge, ContactsThatAreGoneAreLeftOut)
{
    testsupport::StartedWorkspace s;
    Workspace &ws = s.ws;
    const int first = add(ws, {{"FirstName", "Ann"}});
    const int second = add(ws, {{"FirstName", "Ann"}, {"Email1", "ann@example.com"}});
    EXPECT_EQ(ws.MergeContacts({first + second + 10, second, first}), second);
    EXPECT_EQ(ws.ReadContacts({second})[0].value("Email1"), "ann@example.com");
    EXPECT_TRUE(ws.ReadContacts({first})[0].isEmpty());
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
    ASSERT_EQ(source.ws.FindDuplicateGroups().size(), 2u);
    source.ws.MarkNotDuplicates({a, b});
    EXPECT_TRUE(source.ws.UnsavedChanges);
    ASSERT_EQ(source.ws.FindDuplicateGroups().size(), 1u);
    EXPECT_TRUE(source.ws.ReadContacts({a})[0].value("OtherProperties").startsWith("X-CARDWRIGHT-NOT-DUPLICATE:"));

    for (VCardVersion version : {VCardVersion::V21, VCardVersion::V30, VCardVersion::V40}) {
        const QString path = source.folder.file("marked.vcf");
        ASSERT_TRUE(source.ws.DosyaKaydet(VCardWriter(version, false), path).written);
        testsupport::StartedWorkspace target;
        ASSERT_TRUE(target.ws.VCFEkle(path).error.isEmpty());
        target.ws.VCFYukle();
        target.ws.LoadNow();
        const std::vector<DuplicateGroup> groups = target.ws.FindDuplicateGroups();
        ASSERT_EQ(groups.size(), 1u) << int(version);
        EXPECT_EQ(DuplicateGroups::ReasonsText(groups[0]), "same e-mail: jane@example.com");
    }
}
