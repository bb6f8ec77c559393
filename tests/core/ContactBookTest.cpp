/*
 * Tests ContactBook as the one place where changes are announced. Each setter emits its signal
 * only when the value changes, and the workspace's save, load, sort, export, delete and undo reach
 * a listener only through the book's signals. Announcements records each signal as text in the
 * order heard, and take hands the record over and empties it, so every check sees only what
 * happened since the check before. A last test shows that the letter and search filters wait for
 * LoadNow.
 */
#include "core/ContactBook.h"

#include "core/Workspace.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every announcement of the book, in order, as "signal(value)".
struct Announcements {
    QStringList heard;
    explicit Announcements(const ContactBook &book)
    {
        QObject::connect(&book, &ContactBook::booksChanged, [this] { heard << "books"; });
        QObject::connect(&book, &ContactBook::contactChanged,
            [this](int contactNo) { heard << QStringLiteral("contact(%1)").arg(contactNo); });
        QObject::connect(&book, &ContactBook::unsavedChanged,
            [this](bool unsaved) { heard << QStringLiteral("unsaved(%1)").arg(unsaved); });
        QObject::connect(&book, &ContactBook::listChanged, [this] { heard << "list"; });
        QObject::connect(&book, &ContactBook::sortChanged,
            [this](bool byLastName) { heard << QStringLiteral("sort(%1)").arg(byLastName); });
    }
    QStringList take() { return std::exchange(heard, {}); }
};

// Slots 0 and 2 are the ones the list sorts as first and last name, as the sort checks below show.
ContactValues named(const QString &first, const QString &last)
{
    ContactValues values;
    values[0] = first;
    values[2] = last;
    return values;
}

} // namespace

TEST(ContactBook, AnnouncesEachChangeOnceAndNothingForTheSameValue)
{
    ContactBook book;
    Announcements said(book);
    book.setActiveContactNo(4);
    book.setActiveContactNo(4);
    book.setUnsavedChanges(true);
    book.setUnsavedChanges(true);
    book.setSortByLastName(true);
    book.setSortByLastName(true);
    book.setBooks({"Home", "Work"}, 1);
    book.setBookIndex(1);
    // setBookIndex(1) adds nothing, since setBooks already chose index 1.
    EXPECT_EQ(said.take(), QStringList({"contact(4)", "unsaved(1)", "sort(1)", "books"}));
    EXPECT_EQ(book.activeContactNo(), 4);
    EXPECT_TRUE(book.unsavedChanges());
    EXPECT_EQ(book.bookIndex(), 1);

    book.setBooks({"Home"}, 3); // an index beyond the list selects none
    EXPECT_EQ(book.bookIndex(), -1);
}

// The workspace's operations change the book only through it: whoever
// listens hears what a save, a load, a sort, a delete and an export did.
TEST(ContactBook, WorkspaceOperationsAreHeardThroughTheBook)
{
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;
    Announcements said(ws.book());

    // With no contact active, the save gets number 1.
    ws.SaveActiveContact(named("Zoe", "Adams"));
    EXPECT_EQ(said.take(), QStringList({"contact(1)", "unsaved(1)"}));
    // Setting contact 0 makes the next save a new contact, here number 2.
    ws.book().setActiveContactNo(0);
    ws.SaveActiveContact(named("Al", "Young"));
    // The second save's announcements are dropped because they are not under test.
    said.take();

    ASSERT_TRUE(ws.LoadNow());
    // A load announces only the list, not the contact or the unsaved flag.
    EXPECT_EQ(said.take(), QStringList {"list"});
    ASSERT_EQ(ws.book().list().ListRows.size(), 2u);
    EXPECT_EQ(ws.book().list().ContactNoAt(0), 2); // Al before Zoe

    ws.book().sortRows(true); // the same rows in another order
    EXPECT_EQ(said.take(), QStringList {"sort(1)"});
    EXPECT_EQ(ws.book().list().ContactNoAt(0), 1); // Adams before Young

    QTemporaryDir dir;
    const VCardWriter vcard(VCardVersion::V30, false);
    // Exporting the whole book clears the unsaved flag.
    ASSERT_TRUE(ws.Export(vcard, dir.filePath("all.vcf"), Workspace::ExportScope::WholeBook).result.written);
    EXPECT_EQ(said.take(), QStringList {"unsaved(0)"});

    ws.DeleteListRows({0});
    // After the last-name sort, row 0 is Adams, contact 1.
    EXPECT_EQ(said.take(), QStringList({"contact(1)", "unsaved(1)"}));
    EXPECT_TRUE(ws.book().list().NewContactAfterLoad);

    ws.Undo();
    EXPECT_TRUE(said.take().isEmpty()); // still unsaved: nothing new to say
    ws.book().setNewContactAfterLoad(false);
    ws.book().setActiveContactNo(2);
    ws.DeleteActiveContact();
    // DeleteActiveContact sets the flag again after it was cleared, and the book stays unsaved.
    EXPECT_TRUE(ws.book().list().NewContactAfterLoad);
    EXPECT_TRUE(ws.book().unsavedChanges());
}

TEST(ContactBook, FiltersTakeEffectAtTheNextLoad)
{
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;
    for (const char *first : {"Anna", "Bob", "Albert"}) {
        // Setting contact 0 before each save makes every name a new contact.
        ws.book().setActiveContactNo(0);
        ws.SaveActiveContact(named(first, ""));
    }
    ws.book().setLetterFilter("A");
    // Setting a filter does not reload; the rows stay as they are until LoadNow.
    EXPECT_EQ(ws.book().list().ListRows.size(), 0u); // nothing loaded yet
    ASSERT_TRUE(ws.LoadNow());
    EXPECT_EQ(ws.book().list().ListRows.size(), 2u);

    // The search and letter filters combine: of Anna and Albert, only Albert holds "bert".
    ws.book().setSearchText("bert");
    ASSERT_TRUE(ws.LoadNow());
    ASSERT_EQ(ws.book().list().ListRows.size(), 1u);
    EXPECT_EQ(ws.book().list().ListRows[0].fullName, "Albert");

    ws.book().setLetterFilter({});
    ws.book().setSearchText({});
    ws.book().forgetAppliedLetter();
    ASSERT_TRUE(ws.LoadNow());
    EXPECT_EQ(ws.book().list().ListRows.size(), 3u);
}
