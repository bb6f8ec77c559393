// Undo and Redo of every change to the book: each step taken back leaves
// CONTACTS row for row as before it, each step brought again as after it.
#include "core/Workspace.h"
#include "core/history/HistoryText.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <functional>
#include <gtest/gtest.h>
#include <random>

using Kind = HistoryStep::Kind;

namespace {

// Every row of CONTACTS, all columns, in ID order.
QStringList tableRows(Workspace &ws)
{
    // Each row becomes one pipe-joined string of all five columns, so comparing two lists checks
    // IDs, book and contact numbers, types and values at once.
    QStringList rows;
    {
        // The inner block ends the Statement's life before closeConnection runs below, so the
        // connection is not closed under an open query.
        Statement q
            = ws.database().prepare("select ID, BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS order by ID;");
        while (q.step()) {
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(q.integer(0))
                        .arg(q.integer(1))
                        .arg(q.integer(2))
                        .arg(q.text(3), q.text(4));
        }
    }
    ws.closeConnection();
    return rows;
}

// Bundles a started workspace in its own temporary program folder with helpers that make each kind
// of change; ws is a reference into started, so it must be declared after it.
struct Book {
    testsupport::StartedWorkspace started;
    Workspace &ws = started.ws;

    QString file(const QString &name) const { return started.folder.file(name); }

    // Ann Lee (1); Bob Ray (2) with a phone and a kept line; Bob Ray (3);
    // Cy (4). Stored directly, as a book left by earlier steps.
    void seed()
    {
        const struct {
            int contact;
            const char *type;
            const char *value;
        } rows[] = {
            {1, "FirstName", "Ann"},
            {1, "LastName", "Lee"},
            {2, "FirstName", "Bob"},
            {2, "LastName", "Ray"},
            {2, "Phone1", "555-2"},
            {2, "OtherProperties", "NICKNAME:bobby"},
            {3, "FirstName", "Bob"},
            {3, "LastName", "Ray"},
            {3, "Email1", "bob@example.org"},
            {4, "FirstName", "Cy"},
        };
        // Rows written this way are not history steps: after seed() and twenty changes the random
        // test finds exactly twenty steps. Contacts 2 and 3 share both names, which the duplicate
        // and merge cases need.
        for (const auto &r : rows)
            ws.SaveContactValue(
                ws.book().activeBookNo(), r.contact, QString::fromLatin1(r.type), QString::fromUtf8(r.value));
        ws.closeConnection();
    }

    // Every call sets Phone2 to 555-9, which no seeded contact holds, so a save of any seeded
    // contact changes its rows.
    ContactValues valuesOf(const QString &first, const QString &last, const QString &kept = {})
    {
        ContactValues v;
        v.set(QStringLiteral("FirstName"), first);
        v.set(QStringLiteral("LastName"), last);
        v.set(QStringLiteral("Phone2"), QStringLiteral("555-9"));
        v.set(QStringLiteral("OtherProperties"), kept);
        return v;
    }

    // Contact number 0 makes the save create a new contact, as the "save of a new contact" case
    // shows.
    void save(int contact, const ContactValues &values)
    {
        ws.book().setActiveContactNo(contact);
        ws.SaveActiveContact(values);
    }

    // DeleteListRows takes list positions, not contact numbers, so the list is loaded first and
    // each contact is looked up by RowOf.
    void deleteRowsOf(const QList<int> &contacts)
    {
        ASSERT_TRUE(ws.LoadNow());
        QList<int> rows;
        for (int c : contacts)
            rows << ws.book().list().RowOf(c);
        ws.DeleteListRows(rows);
    }

    // Each pair gives a row to delete and the keeper that stays; only the rows are marked, so the
    // seed's one pair of Bob Rays loses one contact.
    void deleteDuplicates()
    {
        ASSERT_TRUE(ws.LoadNow());
        QList<int> marked;
        for (const auto &[row, keeper] : ws.book().list().FindDuplicatePairs(QLocale::c()))
            marked << row;
        ws.DeleteListRows(marked);
    }

    // The real merge of Find Duplicates: the second contact's values join
    // the first (or become its kept lines), the second goes.
    void merge(int kept, int merged) { ws.MergeContacts({kept, merged}); }

    // The file name carries the prefix, so successive imports in the random test write separate
    // files; the report lines of earlier imports are cleared before queuing.
    void importVCards(int count, const QByteArray &prefix)
    {
        const QString path = file(QStringLiteral("in-%1.vcf").arg(QString::fromLatin1(prefix)));
        testsupport::writeFile(path, testsupport::vcards(count, prefix));
        ws.ImportLines.clear();
        ws.StartImportReport();
        ws.queueVCardFile(path);
        ws.importVCardFiles();
    }

    // Both lines are imported as contacts, giving the caption "Import of 2 Contacts".
    void importCsv()
    {
        const QString path = file(QStringLiteral("in.csv"));
        testsupport::writeFile(path, "Dee Fox,Dee,,Fox\r\nEd Gray,Ed,,Gray\r\n");
        ws.importCsvFile(path);
    }

    // A second workspace writes three contacts; its database is copied beside this book under a
    // books*.db name, locked, and restored into this book as a left book.
    void restoreLeftBook()
    {
        testsupport::StartedWorkspace left;
        for (int c = 1; c <= 3; ++c)
            left.ws.SaveContactValue(
                left.ws.book().activeBookNo(), c, QStringLiteral("FirstName"), QStringLiteral("Left%1").arg(c));
        left.ws.closeConnection();
        const QString leftFile = file(QStringLiteral("books (7).db"));
        ASSERT_TRUE(QFile::copy(left.ws.DatabaseFile(), leftFile));
        // The book handed to RestoreBook carries a lock that this test has just taken.
        OrphanBooks::Book book {leftFile, QDateTime::currentDateTime(), 3, BookFileLock(leftFile)};
        ASSERT_TRUE(book.lock.tryLock());
        ws.RestoreBook(book);
    }
};

// Joins the gtest fixture with Book, so TEST_F bodies call seed, save and the other helpers
// directly.
struct History : ::testing::Test, Book { };

} // namespace

// Each case seeds, snapshots, changes and snapshots again, then Undo and Redo run twice; the
// second round checks that the state kept by the first Undo serves again.
TEST(HistorySteps, EachIsUndoneAndRedoneRowForRow)
{
    const struct {
        const char *step;
        std::function<void(Book &)> seedAndRun;
        const char *undoCaption;
        bool bookCopied; // a large addition to a small book: kept as a copy of the book
    } cases[] = {
        {"save of an existing contact", [](Book &h) { h.save(2, h.valuesOf("Bobby", "Ray", "NICKNAME:bob\r\nX-A:1")); },
            "Undo Save of Bobby Ray", false},
        {"save of a new contact", [](Book &h) { h.save(0, h.valuesOf("Dee", "Fox")); }, "Undo Save of Dee Fox", false},
        {"save of a new contact without a name", [](Book &h) { h.save(0, h.valuesOf("", "")); },
            "Undo Save of 1 Contact", false},
        {"delete of one contact in the panel",
            [](Book &h) {
                // Contact 2 is made active so DeleteActiveContact removes it.
                h.ws.book().setActiveContactNo(2);
                h.ws.DeleteActiveContact();
            },
            "Undo Delete of 1 Contact", false},
        {"delete of one listed contact", [](Book &h) { h.deleteRowsOf({2}); }, "Undo Delete of 1 Contact", false},
        {"delete of several contacts",
            [](Book &h) {
                h.deleteRowsOf({1, 2, 4});
            },
            "Undo Delete of 3 Contacts", false},
        {"delete duplicates", [](Book &h) { h.deleteDuplicates(); }, "Undo Delete of 1 Contact", false},
        {"merge", [](Book &h) { h.merge(2, 3); }, "Undo Merge of 2 Contacts", false},
        {"not duplicates",
            [](Book &h) {
                h.ws.MarkNotDuplicates({2, 3});
            },
            "Undo Not Duplicates of 2 Contacts", false},
        {"vCard import into a larger book", [](Book &h) { h.importVCards(2, "S"); }, "Undo Import of 2 Contacts",
            false},
        {"vCard import larger than the book", [](Book &h) { h.importVCards(2000, "L"); },
            "Undo Import of 2,000 Contacts", true},
        {"CSV import", [](Book &h) { h.importCsv(); }, "Undo Import of 2 Contacts", false},
        {"restore of a left book", [](Book &h) { h.restoreLeftBook(); }, "Undo Restore of 3 Contacts", true},
    };
    // A fresh Book per case keeps one case's history and files from reaching the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        Book h;
        h.seed();
        const QStringList before = tableRows(h.ws);
        c.seedAndRun(h);
        const QStringList after = tableRows(h.ws);
        // A change that left the rows as they were would let the undo and redo checks pass without
        // testing anything.
        ASSERT_NE(after, before);
        ASSERT_TRUE(h.ws.history().CanUndo());
        EXPECT_EQ(HistoryText::UndoCaption(h.ws.history().NextUndo()), QString::fromUtf8(c.undoCaption));
        // Only the 2,000-contact import into a four-contact book and the restore are expected to
        // keep a copy of the book.
        EXPECT_EQ(!h.ws.history().NextUndo()->bookCopy.isEmpty(), c.bookCopied);

        // Clearing the unsaved flag first shows that Undo itself marks the book changed.
        h.ws.book().setUnsavedChanges(false);
        h.ws.Undo();
        EXPECT_TRUE(h.ws.book().unsavedChanges());
        EXPECT_EQ(tableRows(h.ws), before);
        // The Redo caption is the Undo caption with its first word changed, e.g. "Redo Save of Dee
        // Fox".
        EXPECT_EQ(HistoryText::RedoCaption(h.ws.history().NextRedo()),
            QString::fromUtf8(c.undoCaption).replace(QStringLiteral("Undo"), QStringLiteral("Redo")));
        h.ws.Redo();
        EXPECT_EQ(tableRows(h.ws), after);
        // The side kept at the first Undo serves again.
        h.ws.Undo();
        EXPECT_EQ(tableRows(h.ws), before);
        h.ws.Redo();
        EXPECT_EQ(tableRows(h.ws), after);
    }
}

// A fixed seed makes the same sequence of random changes on every run; each state is kept, then
// all twenty steps are undone back to the seed and redone forward again.
TEST_F(History, TwentyRandomStepsAreUndoneAndRedoneAllTheWay)
{
    seed();
    std::mt19937 random(20240611);
    // Gives a number from 0 to n-1 taken from the seeded generator.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<QStringList> states {tableRows(ws)};
    int imports = 0;
    // states starts with the seeded table, so 21 entries mean twenty changes; a pick that cannot
    // apply, such as a delete with fewer than two listed contacts, continues without adding a
    // state.
    while (states.size() < 21) {
        ASSERT_TRUE(ws.LoadNow());
        const int listed = int(ws.book().list().ListRows.size());
        // A contact number at a random list position, or 0 when the list is empty, which makes
        // case 0 save a new contact.
        const int any = listed > 0 ? ws.book().list().ContactNoAt(size_t(pick(listed))) : 0;
        switch (pick(7)) {
        case 0:
            save(any, valuesOf(QStringLiteral("N%1").arg(states.size()), QStringLiteral("Z")));
            break;
        case 1:
            save(0,
                valuesOf(QStringLiteral("New%1").arg(states.size()), QString(), QStringLiteral("X-K:%1").arg(pick(9))));
            break;
        case 2:
            if (listed < 2)
                continue;
            deleteRowsOf({any, ws.book().list().ContactNoAt(size_t(pick(listed)))});
            break;
        case 3:
            if (listed < 2)
                continue;
            // The first and last listed contacts; with at least two listed they are distinct.
            merge(ws.book().list().ContactNoAt(0), ws.book().list().ContactNoAt(size_t(listed - 1)));
            break;
        case 4:
            // 3 or 400 contacts; the prefix counts imports so each file and its names differ.
            importVCards(pick(2) == 0 ? 3 : 400, QByteArray::number(++imports));
            break;
        case 5:
            importCsv();
            break;
        default:
            // Delete Duplicates is tried only when the list has a duplicate; otherwise the pick is
            // dropped.
            if (ws.book().list().FindDuplicates(QLocale::c()).isEmpty())
                continue;
            deleteDuplicates();
            break;
        }
        states.push_back(tableRows(ws));
    }
    // Every pick that did not continue recorded exactly one step.
    ASSERT_EQ(ws.history().StepCount(), 20u);
    // Walks back from the last state to the seed; each Undo must restore the state before its
    // step.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ws.Undo();
        ASSERT_EQ(tableRows(ws), states[i - 1]) << "undo of step " << i;
    }
    EXPECT_FALSE(ws.history().CanUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        ws.Redo();
        ASSERT_EQ(tableRows(ws), states[i]) << "redo of step " << i;
    }
    EXPECT_FALSE(ws.history().CanRedo());
}

// After saving A then B and undoing B, a new delete drops B from redo; history then holds save A
// and the delete, and one Undo returns to the state after save A.
TEST_F(History, ANewStepAfterUndoDropsTheStepsToRedo)
{
    seed();
    save(1, valuesOf("A", "1"));
    const QStringList afterFirst = tableRows(ws);
    save(1, valuesOf("B", "2"));
    ws.Undo();
    ASSERT_TRUE(ws.history().CanRedo());
    deleteRowsOf({4});
    EXPECT_FALSE(ws.history().CanRedo());
    EXPECT_EQ(ws.history().StepCount(), 2u);
    ws.Undo();
    EXPECT_EQ(tableRows(ws), afterFirst);
}

// The change deletes contact 2 inside a Transaction and then throws; the error must reach the
// caller, no step may be recorded and the rows must be as before.
TEST_F(History, AChangeThatFailsIsNoStep)
{
    seed();
    const QStringList before = tableRows(ws);
    // The step description and the contact list given here are only what would have been recorded
    // had the change succeeded.
    EXPECT_THROW(ws.RecordChange({Kind::Merge, 2, {}}, {1, 2},
                     [&] {
                         Transaction transaction(ws.database());
                         ws.database().prepare("delete from CONTACTS where CONTACTNO = 2;").run();
                         throw DatabaseError("disk full");
                     }),
        DatabaseError);
    ws.closeConnection();
    EXPECT_FALSE(ws.history().CanUndo());
    EXPECT_EQ(tableRows(ws), before);
}

// After a 500-contact import and a save the history folder exists; Clear must drop every step and
// the folder, a new save starts a history again, and Close removes it once more.
TEST_F(History, ClearAndCloseForgetTheHistoryAndItsFiles)
{
    seed();
    importVCards(500, "C");
    save(1, valuesOf("A", "1"));
    const QString folder = BookHistory::FolderFor(ws.DatabaseFile());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ws.Clear();
    EXPECT_FALSE(ws.history().CanUndo());
    EXPECT_FALSE(QFileInfo::exists(folder));
    save(0, valuesOf("B", "2"));
    EXPECT_TRUE(ws.history().CanUndo());
    ws.Close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Nothing beside the book is taken for a left book at the next start.
    EXPECT_EQ(QDir(started.folder.path()).entryList({"books*"}), QStringList());
}

// With scratchDatabase set, a save records no step and no history folder appears for the database
// file.
TEST(HistoryScratch, AScratchDatabaseKeepsNoHistory)
{
    testsupport::ProgramFolder folder;
    WorkspaceOptions options = folder.options();
    options.scratchDatabase = true;
    Workspace ws;
    ws.Start(options);
    ws.FirstLoad();
    ContactValues v;
    v.set(QStringLiteral("FirstName"), QStringLiteral("Ann"));
    ws.SaveActiveContact(v);
    EXPECT_FALSE(ws.history().CanUndo());
    EXPECT_FALSE(QFileInfo::exists(BookHistory::FolderFor(ws.DatabaseFile())));
}

// Past the hundred most recent steps, the oldest go once all together keep
// more than the budget; small steps all stay.
TEST(HistoryBudget, StepsPastAHundredGoOnlyBeyondTheBudget)
{
    testsupport::ProgramFolder folder;
    Database db;
    const QString file = folder.file(QStringLiteral("book.db"));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("empty.db")), file));
    db.setFile(file);
    db.setMode(Database::Mode::Scratch); // no syncs: the test stays quick
    BookHistory history(db);
    history.SetFolder(BookHistory::FolderFor(file));
    // Each step rewrites the one Notes row of contact 1 with valueSize copies of a letter that
    // moves on each step: 'a' for step 0, 'b' for step 1, and so on.
    const auto saveSteps = [&](int steps, qsizetype valueSize) {
        for (int i = 0; i < steps; ++i) {
            history.Record({Kind::Save, 1, QStringLiteral("A")}, 1, {1}, [&] {
                db.prepare("insert or replace into CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) "
                           "values (1, 1, 'Notes', ?1);")
                    .bind(1, QString(valueSize, QLatin1Char('a' + i % 26)))
                    .run();
            });
        }
    };
    // kMinSteps + 20 steps of 1000 bytes stay under the budget, so all of them remain even past
    // kMinSteps.
    saveSteps(BookHistory::kMinSteps + 20, 1000);
    EXPECT_EQ(history.StepCount(), size_t(BookHistory::kMinSteps + 20));

    history.Clear();
    // Together just over the budget once there are more than a hundred.
    const qsizetype large = BookHistory::kBudgetBytes / BookHistory::kMinSteps + 1000;
    saveSteps(BookHistory::kMinSteps + 20, large);
    EXPECT_EQ(history.StepCount(), size_t(BookHistory::kMinSteps));
    // What remains still undoes: the oldest kept step gives back its value.
    for (int i = 0; i < BookHistory::kMinSteps; ++i)
        history.Undo();
    EXPECT_FALSE(history.CanUndo());
    Statement q = db.prepare("select length(INFOVALUE), substr(INFOVALUE, 1, 1) from CONTACTS;");
    ASSERT_TRUE(q.step());
    // Every step of this round wrote a value of length large, including step 19.
    EXPECT_EQ(q.integer(0), large);
    EXPECT_EQ(q.text(1), QString(QLatin1Char('a' + 19 % 26))); // the value before step 21
}
