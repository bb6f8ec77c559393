#include "MainWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

void clickLetter(MainWindowFixture &f, const char *letter)
{
    for (int i = 1; i <= 27; ++i) {
        auto *button = f.form->findChild<QPushButton *>(QStringLiteral("letterButton%1").arg(i));
        if (button->text() == QLatin1String(letter)) {
            QTest::mouseClick(button, Qt::LeftButton);
            MainWindowFixture::settle();
            return;
        }
    }
    ADD_FAILURE() << "no button " << letter;
}

void selectRows(MainWindowFixture &f, const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(f.list()->model()->index(row, 0), f.list()->model()->index(row, 2));
    f.list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

} // namespace

TEST_F(MainWindowFixture, LetterButtonsToggleAndHighlight)
{
    start();
    seed({{"Bob", "", ""}, {"bill", "", ""}, {"Carl", "", ""}, {"Émile", "", ""}, {"", "", "", "555"}});
    EXPECT_EQ(captions().size(), 5);
    EXPECT_EQ(status(), "Number of Contacts: 5");

    auto *b = w<QPushButton>("letterButton2");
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
    EXPECT_TRUE(w<QPushButton>("letterButton3")->font().bold());

    clickLetter(*this, "#");
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(MainWindowFixture, SearchRunsOnEnterAndEmptyingReloads)
{
    start();
    seed({{"John", "", "Smith"}, {"Mary", "", "Jones"}});
    auto *box = w<QLineEdit>("searchEdit");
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

TEST_F(MainWindowFixture, SortMenuReordersInPlaceAndIsRemembered)
{
    start();
    seed({{"John", "", "Baker"}, {"_under", "", ""}, {"9lives", "", ""}, {"", "", "", "555"}, {"John", "", "Adams"}});
    EXPECT_EQ(captions(), (QStringList {"(Unnamed)", "9lives", "John Adams", "John Baker", "_under"}));
    selectRows(*this, {0});
    const int shownContact = ws().ActiveContactNo;

    action("sortByLastNameAction")->trigger();
    EXPECT_EQ(captions(), (QStringList {"Adams, John", "Baker, John", "(Unnamed)", "9lives", "_under"}));
    EXPECT_EQ(ws().settings().Sort(), "LastName");
    // The contact stays selected in its new row, the one the panel shows.
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(ws().ActiveContactNo, shownContact);

    action("sortByFirstNameAction")->trigger();
    EXPECT_EQ(captions().first(), "(Unnamed)");
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("Sort=FullName"));
}

TEST_F(MainWindowFixture, SelectingARowShowsTheContactSelectAllDoesNot)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    selectRows(*this, {0});
    screenshot("main-window");
    EXPECT_EQ(ws().ActiveContactNo, 1);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Ann");
    EXPECT_EQ(w<QLineEdit>("lastNameEdit")->text(), "Lee");
    EXPECT_TRUE(w<QPushButton>("deleteButton")->isEnabled());

    action("newContactAction")->trigger();
    EXPECT_EQ(ws().ActiveContactNo, 0);
    action("selectAllAction")->trigger();
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(ws().ActiveContactNo, 0);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "");
    EXPECT_EQ(status(), "Number of Contacts: 2");
}

TEST_F(MainWindowFixture, DeleteWithALetterFilterRemovesOnlyListedRows)
{
    start();
    seed({{"Anna", "", ""}, {"Albert", "", ""}, {"Bob", "", ""}});
    clickLetter(*this, "A");
    action("deleteAction")->trigger();
    EXPECT_TRUE(shown.isEmpty()); // no selection: not even a question

    action("listSelectAllAction")->trigger();
    answers << Answer::No;
    action("listDeleteAction")->trigger();
    EXPECT_EQ(shown.last().message, "Delete Selected 2 Contacts?\n\nAlbert\nAnna");
    settle();
    EXPECT_EQ(captions().size(), 2);
    EXPECT_FALSE(ws().UnsavedChanges);

    action("listSelectAllAction")->trigger();
    answers << Answer::Yes;
    action("listDeleteAction")->trigger();
    settle();
    EXPECT_TRUE(captions().isEmpty()); // the letter filter is kept after a deletion
    EXPECT_TRUE(ws().UnsavedChanges);
    EXPECT_EQ(ws().ActiveContactNo, 0); // a new blank contact follows
    clickLetter(*this, "A"); // toggles the filter off
    EXPECT_EQ(captions(), QStringList {"Bob"});

    selectRows(*this, {0});
    answers << Answer::Yes;
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(shown.last().message, "Delete Selected Contact?\n\nBob");
    settle();
    EXPECT_TRUE(captions().isEmpty());
}

TEST_F(MainWindowFixture, AFailedDeleteIsShownAsAnErrorAndDeletesNothing)
{
    start();
    seed({{"Anna", "", ""}, {"Bob", "", ""}});
    selectRows(*this, {0});
    // A transaction left open on the connection: the delete cannot begin its own.
    ASSERT_TRUE(ws().openConnection());
    ws().database().exec("BEGIN;");
    shown.clear();
    answers << Answer::Yes;
    action("listDeleteAction")->trigger();
    settle();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].message, "Delete Selected Contact?\n\nAnna");
    EXPECT_EQ(shown[1].caption, "ERROR");
    EXPECT_FALSE(ws().UnsavedChanges);
    EXPECT_EQ(captions(), (QStringList {"Anna", "Bob"}));
}

TEST_F(MainWindowFixture, DeleteDuplicatesKeepsTheFirstOfEachName)
{
    start();
    seed({{"Ann", "", ""}, {"Bob", "", ""}});
    action("deleteDuplicatesAction")->trigger();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "No duplicate items found!");
    EXPECT_EQ(shown[0].caption, "INFORMATION");

    // Their phones differ: they share a name only, and nothing is deleted.
    seed({{"john", "", "smith", "1"}, {"JOHN", "", "SMITH", "2"}, {"", "", "", "3"}, {"", "", "", "4"}});
    action("listDeleteDuplicatesAction")->trigger();
    EXPECT_EQ(shown.last().message,
        "No duplicate items found!\n\n2 more share a name but hold other values; Find Duplicates... reviews them.");
    EXPECT_FALSE(ws().UnsavedChanges);
    EXPECT_EQ(captions().size(), 6);

    // A copy that holds nothing more is named in the question.
    seed({{"Ann", "", ""}});
    answers << Answer::No;
    action("listDeleteDuplicatesAction")->trigger();
    EXPECT_EQ(shown.last().message,
        "Delete 1 Duplicate Contact?\n\nAnn\n\n2 more share a name but hold other values; Find Duplicates... "
        "reviews them.");
    EXPECT_FALSE(ws().UnsavedChanges);
    answers << Answer::Yes;
    action("listDeleteDuplicatesAction")->trigger();
    settle();
    EXPECT_EQ(captions().size(), 6);
    EXPECT_EQ(captions().count("Ann"), 1);
    EXPECT_TRUE(ws().UnsavedChanges);
}
