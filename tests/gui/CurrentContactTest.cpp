// The list's selection is the contact the panel shows: a deletion, a sort,
// a letter or a search never leaves the panel on a contact other than the
// chosen one, Save and Delete are enabled only when they can act, and the
// keys go where the user expects after a deletion. Driven with key and
// mouse events on the real widgets.
#include "MainWindowFixture.h"
#include "gui/FileDialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

struct CurrentContact : MainWindowFixture {
    void activate()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void clickRow(int row)
    {
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        settle();
    }

    void ctrlClickRow(int row)
    {
        const QRect cell = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        settle();
    }

    void clickLetter(const QString &letter)
    {
        for (int i = 1; i <= 27; ++i) {
            auto *button = form->findChild<QPushButton *>(QStringLiteral("letterButton%1").arg(i));
            if (button->text() == letter) {
                QTest::mouseClick(button, Qt::LeftButton);
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no button " << letter.toStdString();
    }

    void search(const QString &text)
    {
        auto *box = w<QLineEdit>("searchEdit");
        box->setFocus();
        box->selectAll();
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        settle();
    }

    QStringList selectedCaptions() const
    {
        QStringList out;
        QModelIndexList rows = list()->selectionModel()->selectedRows();
        std::sort(rows.begin(), rows.end());
        for (const QModelIndex &index : rows)
            out << index.data().toString();
        return out;
    }

    bool saveEnabled() const { return w<QPushButton>("saveButton")->isEnabled(); }
    bool deleteEnabled() const { return w<QPushButton>("deleteButton")->isEnabled(); }

    // The panel shows no contact: a blank new one that Save and Delete
    // cannot act on.
    void expectBlankPanel()
    {
        EXPECT_EQ(ws().book().activeContactNo(), 0);
        EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "");
        EXPECT_FALSE(saveEnabled());
        EXPECT_FALSE(deleteEnabled());
        EXPECT_TRUE(selectedCaptions().isEmpty());
    }
};

} // namespace

TEST_F(CurrentContact, DeleteReturnThenCtrlZBringsTheContactBackWhereverTheFocusIs)
{
    start();
    activate();
    seed({{"Ann", "", "", "1"}, {"Bob", "", "", "2"}, {"Cy", "", "", "3"}});
    // Where the focus is put after the deletion before Ctrl+Z: nowhere
    // (the list keeps it), or an empty box of the blank panel.
    const char *const focusBeforeUndo[] = {"", "firstNameEdit", "notesEdit", "searchEdit"};
    for (const char *boxName : focusBeforeUndo) {
        SCOPED_TRACE(boxName);
        clickRow(1);
        ASSERT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Bob");
        answers << Answer::Yes; // Return on the question
        QTest::keyClick(list(), Qt::Key_Delete);
        settle();
        ASSERT_EQ(captions(), (QStringList {"Ann", "Cy"}));
        EXPECT_EQ(shown.last().message, "Delete Selected Contact?\n\nBob");
        EXPECT_EQ(QApplication::focusWidget(), list());
        EXPECT_FALSE(w<QLineEdit>("firstNameEdit")->isUndoAvailable()); // nothing of Bob to type back
        expectBlankPanel();

        QWidget *target = list();
        if (*boxName) {
            target = w<QWidget>(boxName);
            target->setFocus();
        }
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(captions(), (QStringList {"Ann", "Bob", "Cy"}));
        EXPECT_EQ(selectedCaptions(), QStringList {"Bob"});
        EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Bob");
        EXPECT_EQ(w<QLineEdit>("cellPhoneEdit")->text(), "2");
        EXPECT_FALSE(saveEnabled()); // no half contact waits to be saved
        EXPECT_TRUE(deleteEnabled());
    }
    EXPECT_EQ(shown.size(), 4); // only the delete questions
}

TEST_F(CurrentContact, TypingInABoxIsTakenBackThereBeforeTheBook)
{
    start();
    activate();
    seed({{"Ann", "", "", "1"}, {"Bob", "", "", "2"}});
    clickRow(0);
    auto *notes = w<QPlainTextEdit>("notesEdit");
    notes->setFocus();
    QTest::keyClicks(notes, "note");
    QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(notes->toPlainText(), "");
    EXPECT_EQ(captions(), (QStringList {"Ann", "Bob"})); // the book is as it was
    EXPECT_TRUE(shown.isEmpty());
    // Ctrl+Shift+Z brings the typing back in the box too.
    QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(notes->toPlainText(), "note");
    EXPECT_EQ(captions(), (QStringList {"Ann", "Bob"}));
}

TEST_F(CurrentContact, SortKeepsTheChosenContactsChosenAndDeleteDeletesTheShownOne)
{
    start();
    seed({{"Piotr", "", "Zieliński"}, {"Anh", "", "Nguyễn"}, {"Zoe", "", "Adams"}});
    ASSERT_EQ(captions(), (QStringList {"Anh Nguyễn", "Piotr Zieliński", "Zoe Adams"}));
    clickRow(0);
    ASSERT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Anh");

    action("sortByLastNameAction")->trigger(); // Settings, Sort, Last Name
    ASSERT_EQ(captions(), (QStringList {"Adams, Zoe", "Nguyễn, Anh", "Zieliński, Piotr"}));
    EXPECT_EQ(selectedCaptions(), QStringList {"Nguyễn, Anh"});
    EXPECT_EQ(list()->currentIndex().row(), 1);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Anh");

    answers << Answer::Yes;
    action("deleteAction")->trigger(); // Edit, Delete
    settle();
    EXPECT_EQ(shown.last().message, "Delete Selected Contact?\n\nNguyễn, Anh");
    EXPECT_EQ(captions(), (QStringList {"Adams, Zoe", "Zieliński, Piotr"}));

    // Several chosen contacts move together; the row the keys act from
    // stays current.
    clickRow(0);
    ctrlClickRow(1);
    ASSERT_EQ(selectedCaptions(), (QStringList {"Adams, Zoe", "Zieliński, Piotr"}));
    action("sortByFirstNameAction")->trigger();
    EXPECT_EQ(captions(), (QStringList {"Piotr Zieliński", "Zoe Adams"}));
    EXPECT_EQ(selectedCaptions(), (QStringList {"Piotr Zieliński", "Zoe Adams"}));
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Zoe");
    EXPECT_EQ(list()->currentIndex().data().toString(), "Piotr Zieliński");
}

TEST_F(CurrentContact, ALetterThatHidesTheShownContactClearsThePanel)
{
    start();
    seed({{"Ann", "", ""}, {"Bob", "", ""}, {"Bea", "", ""}});
    clickRow(1); // Bea
    clickLetter("B");
    ASSERT_EQ(captions(), (QStringList {"Bea", "Bob"}));
    EXPECT_EQ(selectedCaptions(), QStringList {"Bea"}); // still listed: still chosen
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Bea");

    clickLetter("B"); // the filter toggles off
    clickRow(0); // Ann
    clickLetter("B");
    ASSERT_EQ(captions(), (QStringList {"Bea", "Bob"}));
    expectBlankPanel();
    EXPECT_FALSE(action("deleteAction")->isEnabled());

    // Typed edits of a contact the letter hides are asked about: Cancel
    // keeps them, No lets them go with the contact.
    clickLetter("B");
    clickRow(0); // Ann
    QTest::keyClicks(w<QLineEdit>("middleNameEdit"), "Q");
    answers << Answer::Cancel;
    clickLetter("B");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().message, "Save the changes to this contact?");
    EXPECT_EQ(w<QLineEdit>("middleNameEdit")->text(), "Q");
    EXPECT_TRUE(saveEnabled());

    clickLetter("B"); // off again: Ann is listed and chosen, edits and all
    EXPECT_EQ(selectedCaptions(), QStringList {"Ann"});
    EXPECT_EQ(w<QLineEdit>("middleNameEdit")->text(), "Q");
    answers << Answer::No;
    clickLetter("B");
    EXPECT_EQ(shown.size(), 2);
    expectBlankPanel();
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 1, "MiddleName"), "");
}

TEST_F(CurrentContact, AnEmptySearchResultClearsThePanelAndDisablesDelete)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", "Ray"}});
    clickRow(1);
    search("Ray");
    EXPECT_EQ(captions(), QStringList {"Bob Ray"});
    EXPECT_EQ(selectedCaptions(), QStringList {"Bob Ray"});
    EXPECT_TRUE(deleteEnabled());
    EXPECT_TRUE(action("deleteAction")->isEnabled());

    search("nobody");
    EXPECT_TRUE(captions().isEmpty());
    expectBlankPanel();
    EXPECT_FALSE(action("deleteAction")->isEnabled());

    search(""); // the whole list again; the panel stays blank
    EXPECT_EQ(captions().size(), 2);
    expectBlankPanel();
}

TEST_F(CurrentContact, SaveIsEnabledByAnEditOnlyDeleteByAContact)
{
    testsupport::writeFile(folder.file("a.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\n");
    QStringList chosen;
    FileDialogs::SetTestHandler([&chosen](const FileDialogs::Request &) { return std::exchange(chosen, {}); });
    const auto import = [&] {
        chosen = {folder.file("a.vcf")};
        action("loadVCardsAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!form->ImportRunning(), 10000);
        settle();
    };
    start();
    import();
    ASSERT_EQ(captions(), QStringList {"Ann Lee"});
    expectBlankPanel(); // nothing edited, no contact shown

    clickRow(0);
    EXPECT_FALSE(saveEnabled());
    EXPECT_TRUE(deleteEnabled());
    import(); // a contact shown: it stays shown, still unedited
    ASSERT_EQ(captions(), (QStringList {"Ann Lee", "Ann Lee"}));
    EXPECT_FALSE(saveEnabled());
    EXPECT_TRUE(deleteEnabled());
    EXPECT_EQ(selectedCaptions(), QStringList {"Ann Lee"});

    QTest::keyClicks(w<QLineEdit>("roleEdit"), "x"); // Role
    EXPECT_TRUE(saveEnabled());
    FileDialogs::SetTestHandler(nullptr);
}

TEST_F(CurrentContact, TheDeleteQuestionNamesTheContactsAsListed)
{
    start();
    seed({{"Ann", "", "Lee"}, {"Bob"}, {"Cy"}, {"Di"}, {"Ed"}, {"Flo"}, {"", "", "", "555"}});
    struct Case {
        QList<int> rows;
        bool byLastName;
        QString question;
    };
    const Case cases[] = {
        {{1}, false, "Delete Selected Contact?\n\nAnn Lee"},
        {{0}, true, "Delete Selected Contact?\n\nLee, Ann"},
        {{0}, false, "Delete Selected Contact?\n\n(Unnamed)"},
        {{1, 2}, false, "Delete Selected 2 Contacts?\n\nAnn Lee\nBob"},
        {{0, 1, 2, 3, 4, 5, 6}, false, "Delete Selected 7 Contacts?\n\n(Unnamed)\nAnn Lee\nBob\nCy\nDi\nand 2 more"},
    };
    for (const Case &c : cases) {
        action(c.byLastName ? "sortByLastNameAction" : "sortByFirstNameAction")->trigger();
        list()->clearSelection();
        for (int row : c.rows)
            ctrlClickRow(row);
        answers << Answer::No;
        QTest::keyClick(list(), Qt::Key_Delete);
        EXPECT_EQ(shown.last().message, c.question);
    }
    EXPECT_EQ(captions().size(), 7); // every answer was No
}
