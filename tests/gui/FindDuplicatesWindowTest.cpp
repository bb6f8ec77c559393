// The duplicates window as the user reaches it: the Edit menu or the
// list's menu, the groups, the review, the merges and the marks.
#include "MainWindowFixture.h"
#include "gui/FileDialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, const char *>>;

// Fixture over the main window that stores contacts straight into the workspace and reaches the
// duplicates window's widgets by their object names.
struct DuplicatesReview : MainWindowFixture {
    // Each pair is saved as a field of a fresh contact number in the active book: the field type
    // is read as Latin-1, the value as UTF-8. The active contact is then set back to 0 and the
    // connection closed. The returned number is how a test reads the stored fields back after
    // merges and undos.
    int add(Values values)
    {
        ws().assignNewContactNo();
        const int no = ws().book().activeContactNo();
        for (const auto &[type, value] : values)
            ws().SaveContactValue(ws().book().activeBookNo(), no, QString::fromLatin1(type), QString::fromUtf8(value));
        ws().book().setActiveContactNo(0);
        ws().closeConnection();
        return no;
    }
    void reload()
    {
        // Contacts added through add() reach only the store, so the list shows them once the
        // active book is loaded again.
        form->LoadContacts(ws().book().activeBookNo(), 0);
        settle();
    }
    // Reads one field of one contact from the store, so checks see what a merge wrote and not what
    // the panel shows.
    QString value(int contactNo, const char *type) { return ws().ReadContacts({contactNo})[0].value(type); }

    // Null until the Edit menu's action has opened the window.
    QWidget *window() const { return form->findChild<QWidget *>("FindDuplicatesForm"); }
    QListWidget *groups() const { return w<QListWidget>("ListGroups"); }
    QTableWidget *review() const { return w<QTableWidget>("TableReview"); }
    void click(const char *button)
    {
        w<QPushButton>(button)->click();
        settle();
    }
    // The review's row of a field, by its caption; -1 when not shown.
    int row(const QString &caption) const
    {
        for (int r = 0; r < review()->rowCount(); ++r) {
            if (review()->verticalHeaderItem(r)->text() == caption)
                return r;
        }
        return -1;
    }
    // Differing values are flagged by the tooltip on the field's row header. The caption must be
    // one that row() finds, since there is no header item at -1.
    bool differs(const QString &caption) const
    {
        return review()->verticalHeaderItem(row(caption))->toolTip() == "The values differ";
    }
    // Maps the list's one selected row to a contact number through the book's list; 0 when no row
    // or several rows are selected.
    int selectedContact() const
    {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? form->workspace().book().list().ContactNoAt(size_t(rows[0].row())) : 0;
    }
};

} // namespace

TEST_F(DuplicatesReview, ReviewUntickChooseAndMerge)
{
    start();
    // Three contacts share a name, so one group holds all three; the fourth is found by nothing
    // and forms no group.
    const int first = add(
        {{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Phone1", "+33 6 12 34 56 78"}, {"Birthday", "1980-01-02"}});
    const int second = add({{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Email1", "marie@example.com"},
        {"Birthday", "1980-02-01"}, {"Notes", "Met in Lyon"}});
    const int third = add({{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Organization", "Other Corp"},
        {"Email1", "other@example.com"}});
    add({{"FirstName", "John"}, {"LastName", "Doe"}});
    reload();

    action("findDuplicatesAction")->trigger();
    settle();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(window()->isModal());
    ASSERT_EQ(groups()->count(), 1);
    // The group's text joins each member's caption with the count in brackets, then gives on its
    // second line the reason the group was found.
    EXPECT_EQ(groups()->item(0)->text(), "Marie Dupont, Marie Dupont, Marie Dupont (3)\nsame name as Marie Dupont");
    EXPECT_EQ(review()->columnCount(), 3);
    // The first column is the contact the others were matched against, so its "Found by" cell
    // stays empty.
    EXPECT_EQ(review()->item(row("Found by"), 0)->text(), "");
    EXPECT_EQ(review()->item(row("Found by"), 1)->text(), "same name as Marie Dupont");
    // The second holds another birthday: not ticked until the user says.
    EXPECT_EQ(review()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(review()->item(0, 1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(review()->item(0, 2)->checkState(), Qt::Checked);
    // Only the first and third are ticked, and the third has no birthday, so one value remains and
    // nothing differs.
    EXPECT_FALSE(differs("Birthday")); // only the ticked contacts count
    EXPECT_FALSE(differs("Email 1")); // the third alone holds one
    EXPECT_EQ(row("Web Site"), -1); // nobody has one

    // Ticking the second and unticking the third reverses both checks below: the birthdays of the
    // first and second now differ, and only the second still holds an email.
    review()->item(0, 1)->setCheckState(Qt::Checked);
    settle();
    review()->item(0, 2)->setCheckState(Qt::Unchecked); // the third is someone else
    settle();
    EXPECT_FALSE(differs("Email 1"));
    EXPECT_TRUE(differs("Birthday"));
    EXPECT_FALSE(differs("Name"));
    // For a differing field the ticks in its row act as one choice: ticking the second column's
    // birthday clears the first column's.
    EXPECT_EQ(review()->item(row("Birthday"), 0)->checkState(), Qt::Checked); // the first by default
    review()->item(row("Birthday"), 1)->setCheckState(Qt::Checked);
    settle();
    EXPECT_EQ(review()->item(row("Birthday"), 0)->checkState(), Qt::Unchecked);

    // The merge keeps the first contact and fills it from the other ticked one, using the chosen
    // birthday.
    click("ButtonMerge");
    EXPECT_TRUE(ws().book().unsavedChanges());
    EXPECT_EQ(value(first, "Birthday"), "1980-02-01");
    EXPECT_EQ(value(first, "Email1"), "marie@example.com");
    EXPECT_EQ(value(first, "Notes"), "Met in Lyon");
    // The first's own birthday, passed over in the review, is not dropped but kept as a raw BDAY
    // line among the other properties.
    EXPECT_EQ(value(first, "OtherProperties"), "BDAY:1980-01-02");
    // The merged-away contact reads back empty.
    EXPECT_TRUE(ws().ReadContacts({second})[0].isEmpty());
    EXPECT_EQ(value(third, "Organization"), "Other Corp");
    // The list shows the merged contact; the unticked one still matches it.
    EXPECT_EQ(captions(), (QStringList {"John Doe", "Marie Dupont", "Marie Dupont"}));
    // After the merge the list selects the kept contact and the details panel shows the chosen
    // birthday.
    EXPECT_EQ(selectedContact(), first);
    EXPECT_EQ(w<QLineEdit>("birthdayEdit")->text(), "1980-02-01");
    ASSERT_EQ(groups()->count(), 1);
    // The group now holds only the first and third, one column each.
    EXPECT_EQ(review()->columnCount(), 2);

    // The merge is one step of the Edit menu's Undo, and the open window
    // lists the group again once it is undone.
    EXPECT_EQ(caption(action("undoAction")), "Undo Merge of 2 Contacts");
    action("undoAction")->trigger();
    settle();
    // Undo restores the first's birthday, the second contact with its email, and empties the kept
    // raw line.
    EXPECT_EQ(value(first, "Birthday"), "1980-01-02");
    EXPECT_EQ(value(second, "Email1"), "marie@example.com");
    EXPECT_EQ(value(first, "OtherProperties"), "");
    ASSERT_EQ(groups()->count(), 1);
    EXPECT_EQ(review()->columnCount(), 3);
}

TEST_F(DuplicatesReview, MergeAllWithoutConflictsLeavesTheOthersForReview)
{
    start();
    // Ann's two cards hold no conflicting values; Bob and Robert share a phone number written in
    // two formats, but their birthdays conflict.
    const int ann = add({{"FirstName", "Ann"}, {"LastName", "Lee"}, {"Phone1", "555 0100 42"}});
    const int annToo = add({{"FirstName", "Ann"}, {"LastName", "Lee"}, {"Email1", "ann@example.com"}});
    const int bob = add({{"FirstName", "Bob"}, {"Birthday", "1970"}, {"Phone2", "+1 212 555 0100"}});
    add({{"FirstName", "Robert"}, {"Birthday", "1985"}, {"Phone3", "+1 (212) 555-0100"}});
    add({{"FirstName", "Zed"}});
    ws().book().setSearchText("Zed"); // the window looks at the whole book
    reload();
    // The search leaves only Zed in the list, which the duplicates search below must ignore.
    EXPECT_EQ(captions(), QStringList {"Zed"});

    action("findDuplicatesAction")->trigger(); // the Edit menu and the list's menu share it
    settle();
    // Two groups are found despite the search: the two Anns by name and Bob with Robert by phone.
    ASSERT_EQ(groups()->count(), 2);
    // Merge All merges only groups without differing values, so Ann's pair merges and the phone
    // group stays for review.
    click("ButtonMergeAll");
    EXPECT_EQ(value(ann, "Email1"), "ann@example.com");
    EXPECT_TRUE(ws().ReadContacts({annToo})[0].isEmpty());
    EXPECT_EQ(value(bob, "Birthday"), "1970"); // a conflict: left alone
    ASSERT_EQ(groups()->count(), 1);
    // Only the start of the reason is checked; the phone text that follows it is not pinned down.
    EXPECT_TRUE(groups()->item(0)->text().startsWith("Bob, Robert (2)\nsame phone as Bob: "))
        << groups()->item(0)->text().toStdString();
    EXPECT_TRUE(w<QLabel>("LabelSummary")->text().startsWith("1 group merged."));
    EXPECT_TRUE(ws().book().unsavedChanges());
}

TEST_F(DuplicatesReview, NotDuplicatesSurvivesAnExportAndReimport)
{
    QStringList paths;
    // Answers each file dialog with the next queued path, or with an empty list, which the window
    // takes as Cancel, once the queue is empty.
    FileDialogs::SetTestHandler([&paths](const FileDialogs::Request &) {
        return paths.isEmpty() ? QStringList() : QStringList {paths.takeFirst()};
    });
    start();
    add({{"FirstName", "John"}, {"LastName", "Doe"}, {"Birthday", "1970"}});
    add({{"FirstName", "John"}, {"LastName", "Doe"}, {"Birthday", "1985"}, {"Phone1", "+1 415 555 0199"}});
    reload();
    action("findDuplicatesAction")->trigger();
    settle();
    ASSERT_EQ(groups()->count(), 1);
    review()->item(0, 1)->setCheckState(Qt::Checked); // another birthday: unticked at first
    settle();
    // Marks every ticked contact as not a duplicate of the others, so the group leaves the list
    // and the summary reports none left.
    click("ButtonNotDuplicates");
    EXPECT_EQ(groups()->count(), 0);
    EXPECT_EQ(w<QLabel>("LabelSummary")->text(), "No duplicate items found!");
    // The marks are a step of their own: Undo offers the pair again.
    EXPECT_EQ(caption(action("undoAction")), "Undo Not Duplicates of 2 Contacts");
    // Undo brings the pair back as a group and Redo removes it again, each without reopening the
    // window.
    action("undoAction")->trigger();
    settle();
    EXPECT_EQ(groups()->count(), 1);
    action("redoAction")->trigger();
    settle();
    EXPECT_EQ(groups()->count(), 0);

    const QString exported = folder.file("marked.vcf");
    paths << exported;
    // The export takes the queued path; the full export clears the unsaved flag (see the export
    // test in KeepingContactsTest), so Clear below asks no question.
    action("exportVCardAction")->trigger();
    settle();
    action("clearAction")->trigger();
    settle();
    EXPECT_TRUE(captions().isEmpty());
    paths << exported;
    // The import runs in the background: the wait lasts up to ten seconds, until it has ended and
    // both contacts are listed.
    action("loadVCardsAction")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!form->ImportRunning() && captions().size() == 2, 10000);
    settle();
    action("findDuplicatesAction")->trigger();
    settle();
    // No group is found after the re-import, so the marks came back from the file.
    EXPECT_EQ(groups()->count(), 0);
    // The exported file carries the mark as its own property, one line per contact, which is how
    // the marks outlive the export.
    EXPECT_EQ(testsupport::readFile(exported).count("X-CARDWRIGHT-NOT-DUPLICATE:"), 2);
    FileDialogs::SetTestHandler(nullptr);
}

// The review shows what the details panel shows, never the stored lines.
TEST_F(DuplicatesReview, ReviewShowsNoRawCardSyntax)
{
    start();
    // The first contact's other properties hold raw lines the review must turn into captions and
    // values: grouped items with labels, a formatted name with a parameter, a custom property and
    // a not-duplicate mark.
    add({{"FirstName", "Anna"}, {"LastName", "Berg"}, {"Phone1", "+49 170 1234567"},
        {"OtherProperties",
            "item1.URL:http://anna.example\nitem1.X-ABLabel:_$!<HomePage>!$_\nitem2.TEL:+49 171 7654321\n"
            "item2.X-ABLabel:Zweithandy\nFN;X-CARDWRIGHT-N=f697d06c:Anna B.\n"
            "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Anni;1;;;;;;;;;;;;;\n"
            "X-CARDWRIGHT-NOT-DUPLICATE:3491c058b91c5ec7"}});
    // The shared number sits in another phone slot here, yet both the name and the phone match, as
    // the "Found by" cell below shows.
    add({{"FirstName", "Anna"}, {"LastName", "Berg"}, {"Phone2", "+49 170 1234567"},
        {"OtherProperties", "item1.X-ABDATE:2001-05-06\nitem1.X-ABLabel:_$!<Anniversary>!$_"}});
    reload();
    action("findDuplicatesAction")->trigger();
    settle();
    ASSERT_EQ(groups()->count(), 1);
    QStringList texts;
    // Gathers every row caption and every cell text, skipping empty cells, so one search covers
    // all that the review shows.
    for (int r = 0; r < review()->rowCount(); ++r) {
        texts << review()->verticalHeaderItem(r)->text();
        for (int c = 0; c < review()->columnCount(); ++c) {
            if (review()->item(r, c))
                texts << review()->item(r, c)->text();
        }
    }
    const QString all = texts.join(u'|');
    // None of these raw fragments of the stored lines may appear anywhere in the review.
    for (const char *raw : {"_$!<", "X-AB", "X-CARDWRIGHT", "item1.", "vnd.android", "3491c058", "f697d06c", "FN;"})
        EXPECT_FALSE(all.contains(QLatin1String(raw))) << raw << " in " << all.toStdString();
    // An item's label becomes the row caption: a known label gives a plain word, and any other
    // label is put in brackets after the field's name.
    EXPECT_EQ(review()->item(row("Home page"), 0)->text(), "http://anna.example");
    EXPECT_EQ(review()->item(row("Phone (Zweithandy)"), 0)->text(), "+49 171 7654321");
    EXPECT_EQ(review()->item(row("Formatted name"), 0)->text(), "Anna B.");
    EXPECT_EQ(review()->item(row("Nickname"), 0)->text(), "Anni");
    EXPECT_EQ(review()->item(row("Anniversary"), 1)->text(), "2001-05-06");
    EXPECT_EQ(
        review()->item(row("Found by"), 1)->text(), "same name as Anna Berg; same phone as Anna Berg: +49 170 1234567");
    // The panel reads Apple's labels as words too.
    list()->selectRow(0);
    settle();
    QTableWidget *kept = w<QTableWidget>("ListKept");
    QStringList panel;
    for (int r = 0; r < kept->rowCount(); ++r)
        panel << kept->item(r, 1)->text();
    EXPECT_TRUE(panel.contains("Home page") || panel.contains("Anniversary")) << panel.join(u'|').toStdString();
    EXPECT_FALSE(panel.join(u'|').contains("_$!<"));
}
