/*
 * Tests the contact list of the main window: letter filter buttons, the search box, the sort menu,
 * how selection drives the contact panel, Delete, Delete Duplicates and the list's own context
 * menu. clickLetter and selectRows drive the widgets; seed fills the book, captions() reads the
 * visible rows, and shown and answers record and answer the dialogs.
 */
#include "MainWindowFixture.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using MessageDialogs::Answer;

namespace {

// Looks through the 27 buttons named letterButton1 to letterButton27 for the one whose text
// matches, clicks it and lets events settle; with no match the test fails.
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

// Selects columns 0 to 2 of each row in one ClearAndSelect, so any earlier selection is replaced.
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
    // The B filter must match "bill" as well as "Bob"; "Émile" and the unnamed contact with phone
    // 555 fall under no plain letter here.
    seed({{"Bob", "", ""}, {"bill", "", ""}, {"Carl", "", ""}, {"Émile", "", ""}, {"", "", "", "555"}});
    EXPECT_EQ(captions().size(), 5);
    EXPECT_EQ(status(), "Number of Contacts: 5");

    auto *b = w<QPushButton>("letterButton2");
    clickLetter(*this, "B");
    // "bill" comes before "Bob", so the order ignores case.
    EXPECT_EQ(captions(), (QStringList {"bill", "Bob"}));
    EXPECT_TRUE(b->font().bold());
    EXPECT_EQ(status(), "Number of Contacts: 2");

    // A second click on the same letter turns its filter off.
    clickLetter(*this, "B");
    EXPECT_EQ(captions().size(), 5);
    EXPECT_FALSE(b->font().bold());

    // B is turned on again and then C replaces it, so only one letter is bold at a time.
    clickLetter(*this, "B");
    clickLetter(*this, "C");
    EXPECT_EQ(captions(), QStringList {"Carl"});
    EXPECT_FALSE(b->font().bold());
    EXPECT_TRUE(w<QPushButton>("letterButton3")->font().bold());

    // None of the seeded names falls under "#", so the list is empty.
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
    // Emptying the box reloads the whole list and also clears the letter filter.
    EXPECT_TRUE(ws().book().list().LetterFilter.isEmpty());
}

TEST_F(MainWindowFixture, SortMenuReordersInPlaceAndIsRemembered)
{
    start();
    seed({{"John", "", "Baker"}, {"_under", "", ""}, {"9lives", "", ""}, {"", "", "", "555"}, {"John", "", "Adams"}});
    // Sorting by full name puts "(Unnamed)" first, then the digit, then letters, with "_under"
    // last.
    EXPECT_EQ(captions(), (QStringList {"(Unnamed)", "9lives", "John Adams", "John Baker", "_under"}));
    selectRows(*this, {0});
    // The shown contact is remembered to check it follows its row through the re-sort.
    const int shownContact = ws().book().activeContactNo();

    action("sortByLastNameAction")->trigger();
    // Last-name sort shows "Last, First" and places contacts without a last name after those with
    // one.
    EXPECT_EQ(captions(), (QStringList {"Adams, John", "Baker, John", "(Unnamed)", "9lives", "_under"}));
    EXPECT_EQ(ws().settings().Sort(), "LastName");
    // The contact stays selected in its new row, the one the panel shows.
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 1);
    // Row 2 now holds the unnamed contact that was selected in row 0.
    EXPECT_TRUE(list()->selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(ws().book().activeContactNo(), shownContact);

    action("sortByFirstNameAction")->trigger();
    EXPECT_EQ(captions().first(), "(Unnamed)");
    // The first-name sort is stored as "Sort=FullName".
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("Sort=FullName"));
}

TEST_F(MainWindowFixture, SelectingARowShowsTheContactSelectAllDoesNot)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    selectRows(*this, {0});
    screenshot("main-window");
    EXPECT_EQ(ws().book().activeContactNo(), 1);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Ann");
    EXPECT_EQ(w<QLineEdit>("lastNameEdit")->text(), "Lee");
    EXPECT_TRUE(w<QPushButton>("deleteButton")->isEnabled());

    // A new contact clears the panel; Select All then selects both rows but must not load either
    // into the panel.
    action("newContactAction")->trigger();
    EXPECT_EQ(ws().book().activeContactNo(), 0);
    action("selectAllAction")->trigger();
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(ws().book().activeContactNo(), 0);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "");
    EXPECT_EQ(status(), "Number of Contacts: 2");
}

TEST_F(MainWindowFixture, DeleteWithALetterFilterRemovesOnlyListedRows)
{
    start();
    seed({{"Anna", "", ""}, {"Albert", "", ""}, {"Bob", "", ""}});
    clickLetter(*this, "A");
    // Nothing is selected yet, so Delete returns before any question.
    action("deleteAction")->trigger();
    EXPECT_TRUE(shown.isEmpty()); // no selection: not even a question

    action("selectAllAction")->trigger();
    answers << Answer::No;
    action("deleteAction")->trigger();
    // The question lists the selected names in list order, Albert before Anna.
    EXPECT_EQ(shown.last().message, "Delete Selected 2 Contacts?\n\nAlbert\nAnna");
    settle();
    EXPECT_EQ(captions().size(), 2);
    // Answering No deletes nothing and leaves no unsaved change.
    EXPECT_FALSE(ws().book().unsavedChanges());

    action("selectAllAction")->trigger();
    answers << Answer::Yes;
    action("deleteAction")->trigger();
    settle();
    EXPECT_TRUE(captions().isEmpty()); // the letter filter is kept after a deletion
    EXPECT_TRUE(ws().book().unsavedChanges());
    EXPECT_EQ(ws().book().activeContactNo(), 0); // a new blank contact follows
    clickLetter(*this, "A"); // toggles the filter off
    EXPECT_EQ(captions(), QStringList {"Bob"});

    selectRows(*this, {0});
    answers << Answer::Yes;
    // The Delete key in the list runs the same command, with the one-contact wording.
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
    // The open transaction makes the delete fail, which is reported after the question.
    ws().database().exec("BEGIN;");
    shown.clear();
    answers << Answer::Yes;
    action("deleteAction")->trigger();
    settle();
    // Two dialogs: the question, then the error; both contacts remain and nothing counts as
    // changed.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].message, "Delete Selected Contact?\n\nAnna");
    EXPECT_EQ(shown[1].caption, "ERROR");
    EXPECT_FALSE(ws().book().unsavedChanges());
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
    // Six contacts: the two earlier ones plus the four just added.
    action("deleteDuplicatesAction")->trigger();
    EXPECT_EQ(shown.last().message,
        "No duplicate items found!\n\n2 more share a name but hold other values; Find Duplicates... reviews them.");
    EXPECT_FALSE(ws().book().unsavedChanges());
    EXPECT_EQ(captions().size(), 6);

    // A copy that holds nothing more is named in the question.
    seed({{"Ann", "", ""}});
    answers << Answer::No;
    action("deleteDuplicatesAction")->trigger();
    EXPECT_EQ(shown.last().message,
        "Delete 1 Duplicate Contact?\n\nAnn\n\n2 more share a name but hold other values; Find Duplicates... "
        "reviews them.");
    EXPECT_FALSE(ws().book().unsavedChanges());
    answers << Answer::Yes;
    action("deleteDuplicatesAction")->trigger();
    settle();
    // After Yes, seven contacts become six and one Ann remains.
    EXPECT_EQ(captions().size(), 6);
    EXPECT_EQ(captions().count("Ann"), 1);
    EXPECT_TRUE(ws().book().unsavedChanges());
}

// The list's own menu holds the Edit menu's actions themselves: what is
// chosen there runs the same command, enabled as the Edit menu shows it.
TEST_F(MainWindowFixture, TheListMenuOffersTheEditMenuCommandsThemselves)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", "Ray"}});
    EXPECT_FALSE(action("deleteAction")->isEnabled()); // nothing chosen yet
    QList<QAction *> offered;
    // The zero-delay timer fires inside the popup menu's own event loop, so it can read the open
    // menu and choose Select All with Return.
    QTimer::singleShot(0, form.get(), [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *item : menu->actions()) {
            if (!item->isSeparator())
                offered << item;
        }
        menu->setActiveAction(action("selectAllAction"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at(5, 5);
    // The event goes straight to the viewport, as a right click on the list would.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list()->viewport(), &click);
    settle();

    EXPECT_EQ(offered,
        QList<QAction *>({action("deleteAction"), action("deleteDuplicatesAction"), action("findDuplicatesAction"),
            action("addToGroupAction"), action("removeFromGroupAction"), action("selectAllAction")}));
    // Select All from the list menu selected both rows and so enabled Delete.
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 2);
    EXPECT_TRUE(action("deleteAction")->isEnabled());
    // The key shows in the Edit menu only.
    EXPECT_FALSE(action("selectAllAction")->isShortcutVisibleInContextMenu());
}
