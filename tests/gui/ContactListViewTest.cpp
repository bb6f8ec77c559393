#include "AppFormFixture.h"

#include <QLineEdit>
#include <QPushButton>

using MessageDialogs::mrNo;
using MessageDialogs::mrYes;

namespace {

void clickLetter(AppFormFixture &f, const char *letter)
{
    for (int i = 1; i <= 27; ++i) {
        auto *button = f.form->findChild<QPushButton *>(QStringLiteral("Button%1").arg(i));
        if (button->text() == QLatin1String(letter)) {
            QTest::mouseClick(button, Qt::LeftButton);
            AppFormFixture::settle();
            return;
        }
    }
    ADD_FAILURE() << "no button " << letter;
}

void selectRows(AppFormFixture &f, const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(f.list()->model()->index(row, 0), f.list()->model()->index(row, 2));
    f.list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

} // namespace

TEST_F(AppFormFixture, LetterButtonsToggleAndHighlight)
{
    start();
    seed({{"Bob", "", ""}, {"bill", "", ""}, {"Carl", "", ""}, {"Émile", "", ""}, {"", "", "", "555"}});
    EXPECT_EQ(captions().size(), 5);
    EXPECT_EQ(status(), "Number of Contacts: 5");

    auto *b = w<QPushButton>("Button2");
    clickLetter(*this, "B");
    EXPECT_EQ(captions(), (QStringList {"bill", "Bob"}));
    EXPECT_TRUE(b->font().bold());
    EXPECT_EQ(status(), "Number of Contacts: 2");

    clickLetter(*this, "B");
    EXPECT_EQ(captions().size(), 5);
    EXPECT_FALSE(b->font().bold());

    clickLetter(*this, "B");
    clickLetter(*this, "C");
    EXPECT_EQ(captions(), QStringList {"Carl"});
    EXPECT_FALSE(b->font().bold());
    EXPECT_TRUE(w<QPushButton>("Button3")->font().bold());

    clickLetter(*this, "#");
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(AppFormFixture, SearchRunsOnEnterAndEmptyingReloads)
{
    start();
    seed({{"John", "", "Smith"}, {"Mary", "", "Jones"}});
    auto *box = w<QLineEdit>("SearchBox1");
    box->setFocus();
    QTest::keyClicks(box, "SMITH");
    settle();
    EXPECT_EQ(captions().size(), 2); // typing alone does not search
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(captions(), QStringList {"John Smith"});

    clickLetter(*this, "M"); // the search stays in force with a letter
    EXPECT_TRUE(captions().isEmpty());

    box->clear();
    settle();
    EXPECT_EQ(captions().size(), 2);
    EXPECT_TRUE(ws().List.LetterFilter.isEmpty());
}

TEST_F(AppFormFixture, SortMenuReordersInPlaceAndIsRemembered)
{
    start();
    seed({{"John", "", "Baker"}, {"_under", "", ""}, {"9lives", "", ""}, {"", "", "", "555"}, {"John", "", "Adams"}});
    EXPECT_EQ(captions(), (QStringList {"(Unnamed)", "9lives", "John Adams", "John Baker", "_under"}));
    selectRows(*this, {0});
    const int shownContact = ws().ActiveContactNo;

    action("LastName1")->trigger();
    EXPECT_EQ(captions(), (QStringList {"Adams, John", "Baker, John", "(Unnamed)", "9lives", "_under"}));
    EXPECT_EQ(ws().settings().Sort(), "LastName");
    // The contact stays selected in its new row, the one the panel shows.
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(ws().ActiveContactNo, shownContact);

    action("FullName1")->trigger();
    EXPECT_EQ(captions().first(), "(Unnamed)");
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("Sort=FullName"));
}

TEST_F(AppFormFixture, SelectingARowShowsTheContactSelectAllDoesNot)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    selectRows(*this, {0});
    screenshot("main-window");
    EXPECT_EQ(ws().ActiveContactNo, 1);
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), "Ann");
    EXPECT_EQ(w<QLineEdit>("Edit3")->text(), "Lee");
    EXPECT_TRUE(w<QPushButton>("ButtonDelete")->isEnabled());

    action("New1")->trigger();
    EXPECT_EQ(ws().ActiveContactNo, 0);
    action("SelectAll2")->trigger();
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(ws().ActiveContactNo, 0);
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(status(), "Number of Contacts: 2");
}

TEST_F(AppFormFixture, DeleteWithALetterFilterRemovesOnlyListedRows)
{
    start();
    seed({{"Anna", "", ""}, {"Albert", "", ""}, {"Bob", "", ""}});
    clickLetter(*this, "A");
    action("Delete2")->trigger();
    EXPECT_TRUE(shown.isEmpty()); // no selection: not even a question

    action("SelectAll1")->trigger();
    answers << mrNo;
    action("Delete1")->trigger();
    EXPECT_EQ(shown.last().message, "Delete Selected 2 Contacts?\n\nAlbert\nAnna");
    settle();
    EXPECT_EQ(captions().size(), 2);
    EXPECT_FALSE(ws().UnsavedChanges);

    action("SelectAll1")->trigger();
    answers << mrYes;
    action("Delete1")->trigger();
    settle();
    EXPECT_TRUE(captions().isEmpty()); // the letter filter is kept after a deletion
    EXPECT_TRUE(ws().UnsavedChanges);
    EXPECT_EQ(ws().ActiveContactNo, 0); // a new blank contact follows
    clickLetter(*this, "A"); // toggles the filter off
    EXPECT_EQ(captions(), QStringList {"Bob"});

    selectRows(*this, {0});
    answers << mrYes;
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(shown.last().message, "Delete Selected Contact?\n\nBob");
    settle();
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(AppFormFixture, AFailedDeleteIsShownAsAnErrorAndDeletesNothing)
{
    start();
    seed({{"Anna", "", ""}, {"Bob", "", ""}});
    selectRows(*this, {0});
    // A transaction left open on the connection: the delete cannot begin its own.
    ASSERT_TRUE(ws().DatabaseBaglan());
    ws().database().exec("BEGIN;");
    shown.clear();
    answers << mrYes;
    action("Delete1")->trigger();
    settle();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].message, "Delete Selected Contact?\n\nAnna");
    EXPECT_EQ(shown[1].caption, "ERROR");
    EXPECT_FALSE(ws().UnsavedChanges);
    EXPECT_EQ(captions(), (QStringList {"Anna", "Bob"}));
}

TEST_F(AppFormFixture, DeleteDuplicatesKeepsTheFirstOfEachName)
{
    start();
    seed({{"Ann", "", ""}, {"Bob", "", ""}});
    action("DeleteDuplicates2")->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "No duplicate items found!");
    EXPECT_EQ(shown[0].caption, "INFORMATION");

    // Their phones differ: they share a name only, and nothing is deleted.
    seed({{"john", "", "smith", "1"}, {"JOHN", "", "SMITH", "2"}, {"", "", "", "3"}, {"", "", "", "4"}});
    action("DeleteDuplicates1")->trigger();
    EXPECT_EQ(shown.last().message,
        "No duplicate items found!\n\n2 more share a name but hold other values; Find Duplicates... reviews them.");
    EXPECT_FALSE(ws().UnsavedChanges);
    EXPECT_EQ(captions().size(), 6);

    // A copy that holds nothing more is named in the question.
    seed({{"Ann", "", ""}});
    answers << mrNo;
    action("DeleteDuplicates1")->trigger();
    EXPECT_EQ(shown.last().message,
        "Delete 1 Duplicate Contact?\n\nAnn\n\n2 more share a name but hold other values; Find Duplicates... "
        "reviews them.");
    EXPECT_FALSE(ws().UnsavedChanges);
    answers << mrYes;
    action("DeleteDuplicates1")->trigger();
    settle();
    EXPECT_EQ(captions().size(), 6);
    EXPECT_EQ(captions().count("Ann"), 1);
    EXPECT_TRUE(ws().UnsavedChanges);
}
