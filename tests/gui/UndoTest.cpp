// Edit, Undo and Redo in the window: the items name the step, follow the
// history, wait for imports, leave typing in a text box to the box, and
// choose the step's contact (or the row where it was) afterwards.
#include "MainWindowFixture.h"
#include "core/i18n/Translator.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

struct Undo : MainWindowFixture {
    QAction *undo() const { return action("undoAction"); }
    QAction *redo() const { return action("redoAction"); }

    // The window must be active so that key clicks such as Ctrl+Z reach its shortcuts.
    void activate()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Types a name into the panel of a new contact and saves it.
    void saveNew(const QString &first, const QString &last)
    {
        action("newContactAction")->trigger();
        QTest::keyClicks(w<QLineEdit>("firstNameEdit"), first);
        QTest::keyClicks(w<QLineEdit>("lastNameEdit"), last);
        w<QPushButton>("saveButton")->click();
        settle();
    }

    // Drops a file of `count` cards; returns whether Undo and Redo were
    // disabled while the import ran.
    bool dropCards(int count)
    {
        // The cards are Kay Imp0 to Kay Imp{count-1}; 2000 of them keep the import running long
        // enough to check the items.
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Imp" + QByteArray::number(i) + ";Kay;;;\r\nEND:VCARD\r\n";
        const QString path = folder.file("cards.vcf");
        testsupport::writeFile(path, text);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // The drag enter is sent before the drop, the same order a real drag produces.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        // Sampled straight after the drop. If the import has already ended, this is false, so an
        // import that finishes too soon also fails the check.
        const bool disabledWhileRunning = form->ImportRunning() && !undo()->isEnabled() && !redo()->isEnabled();
        QElapsedTimer waited;
        waited.start();
        // Waits at most 20 seconds, polling every 20 ms.
        while (form->ImportRunning() && waited.elapsed() < 20000)
            QTest::qWait(20);
        settle();
        return disabledWhileRunning;
    }

    QString selectedCaption() const
    {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        // Empty unless exactly one row is selected.
        return rows.size() == 1 ? rows.first().data().toString() : QString();
    }
};

} // namespace

TEST_F(Undo, TheItemsNameTheStepAndFollowTheHistory)
{
    start();
    const QList<QAction *> edit = w<QMenu>("editMenu")->actions();
    ASSERT_GE(edit.size(), 3);
    EXPECT_EQ(edit[0], undo());
    EXPECT_EQ(edit[1], redo());
    EXPECT_TRUE(edit[2]->isSeparator());
    EXPECT_EQ(undo()->shortcuts(), QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Z"))}));
    EXPECT_EQ(redo()->shortcuts(),
        QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));

    // Entry i is what check(i) expects; the calls below run through the entries in order.
    const struct {
        const char *undoText;
        bool undoEnabled;
        const char *redoText;
        bool redoEnabled;
    } expected[] = {
        {"Undo", false, "Redo", false},
        {"Undo Save of Jane Doe", true, "Redo", false},
        {"Undo", false, "Redo Save of Jane Doe", true},
        {"Undo Save of Jane Doe", true, "Redo", false},
        {"Undo Delete of 3 Contacts", true, "Redo", false},
        {"Undo Import of 2,000 Contacts", true, "Redo", false},
        {"Undo Delete of 3 Contacts", true, "Redo Import of 2,000 Contacts", true},
    };
    const auto check = [&](int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(caption(undo()), QString::fromLatin1(expected[i].undoText));
        EXPECT_EQ(undo()->isEnabled(), expected[i].undoEnabled);
        EXPECT_EQ(caption(redo()), QString::fromLatin1(expected[i].redoText));
        EXPECT_EQ(redo()->isEnabled(), expected[i].redoEnabled);
    };
    check(0);
    saveNew("Jane", "Doe");
    check(1);
    undo()->trigger();
    settle();
    check(2);
    // Undoing the save leaves the book with unsaved changes.
    EXPECT_TRUE(ws().book().unsavedChanges());
    redo()->trigger();
    settle();
    check(3);
    // Together with Jane Doe, the seed makes three contacts, so selecting all and deleting them
    // gives "Delete of 3 Contacts".
    seed({{"Ann"}, {"Bob"}});
    action("selectAllAction")->trigger();
    answers << Answer::Yes;
    action("deleteAction")->trigger();
    settle();
    check(4);
    // The count is shown with a group separator: 2000 appears as "2,000".
    EXPECT_TRUE(dropCards(2000)) << "Undo and Redo stay disabled while an import runs";
    check(5);
    // Undoing the import removes all 2000 cards. The delete is still in place, so the list ends up
    // empty.
    undo()->trigger();
    settle();
    check(6);
    EXPECT_EQ(captions().size(), 0);
}

TEST_F(Undo, TheItemsAreTranslated)
{
    const QString languages = folder.makeLanguagesFolder();
    QFile::copy(QStringLiteral(CW_SOURCE_DIR "/resources/Languages/German.lang.txt"), languages + "/German.lang.txt");
    // The settings name the copied German language file, so the window starts translated.
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    EXPECT_EQ(caption(undo()), QStringLiteral("Rückgängig"));
    saveNew("Jane", "Doe");
    EXPECT_EQ(caption(undo()), QStringLiteral("Speichern von Jane Doe rückgängig machen"));
    undo()->trigger();
    settle();
    EXPECT_EQ(caption(redo()), QStringLiteral("Speichern von Jane Doe wiederholen"));
    // The window is destroyed before the global translator is reset, so later tests start in
    // English.
    form.reset();
    Translator::global().reset();
}

TEST_F(Undo, TheListChoosesTheStepsContactOrTheRowWhereItWas)
{
    start();
    // Bob's phone starts as "2"; that is the value undo must restore.
    seed({{"Ann", "", "", "1"}, {"Bob", "", "", "2"}, {"Cy", "", "", "3"}});
    list()->selectRow(1);
    settle();
    w<QLineEdit>("cellPhoneEdit")->setText("222");
    w<QPushButton>("saveButton")->click();
    settle();

    undo()->trigger(); // the save: Bob is chosen with his earlier phone
    settle();
    EXPECT_EQ(selectedCaption(), "Bob");
    EXPECT_EQ(w<QLineEdit>("cellPhoneEdit")->text(), "2");

    answers << Answer::Yes;
    action("deleteAction")->trigger(); // Bob, still selected
    settle();
    EXPECT_EQ(captions(), (QStringList {"Ann", "Cy"}));
    undo()->trigger(); // Bob is back and chosen
    settle();
    EXPECT_EQ(selectedCaption(), "Bob");
    // Undo puts Bob back as contact number 2, the place he had before the delete.
    EXPECT_EQ(ws().book().activeContactNo(), 2);
    EXPECT_EQ(w<QLineEdit>("cellPhoneEdit")->text(), "2");
    redo()->trigger(); // Bob is gone: the row where he was
    settle();
    EXPECT_EQ(selectedCaption(), "Cy");
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Cy");

    list()->clearSelection(); // nothing chosen: the contact is still found
    undo()->trigger();
    settle();
    EXPECT_EQ(captions(), (QStringList {"Ann", "Bob", "Cy"}));
    EXPECT_EQ(selectedCaption(), "Bob");
}

TEST_F(Undo, TypedEditsAreAskedAboutFirst)
{
    start();
    saveNew("Jane", "Doe");
    QTest::keyClicks(w<QLineEdit>("middleNameEdit"), "Q");
    // With no answer queued, the question about the typed edit is cancelled.
    undo()->trigger(); // Cancel: the edits and the book stay
    settle();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().message, "Save the changes to this contact?");
    EXPECT_EQ(w<QLineEdit>("middleNameEdit")->text(), "Q");
    EXPECT_EQ(captions(), QStringList {"Jane Doe"});

    answers << Answer::No; // the edits go, the save is undone
    undo()->trigger();
    settle();
    EXPECT_EQ(captions(), QStringList());
    EXPECT_EQ(w<QLineEdit>("middleNameEdit")->text(), "");
}

TEST_F(Undo, CtrlZInATextBoxUndoesTypingThereAndElsewhereTheBook)
{
    start();
    activate();
    saveNew("Jane", "Doe");
    ASSERT_EQ(captions(), QStringList {"Jane Doe"});
    QLineEdit *middle = w<QLineEdit>("middleNameEdit");
    middle->setFocus();
    QTest::keyClicks(middle, "Mid");
    // With focus in the text box, Ctrl+Z undoes only the typing there and leaves the book's
    // history alone.
    QTest::keyClick(middle, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(middle->text(), "");
    settle();
    EXPECT_EQ(captions(), QStringList {"Jane Doe"}); // the book is as it was
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(caption(undo()), "Undo Save of Jane Doe");

    list()->setFocus();
    answers << Answer::No; // the box was typed in: asked about before the book is undone
    // With focus on the list, Ctrl+Z undoes the book's last step. Because the box was typed in,
    // the save question comes first, and No drops the typing.
    QTest::keyClick(list(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(captions(), QStringList());
    EXPECT_EQ(caption(redo()), "Redo Save of Jane Doe");
    QTest::keyClick(list(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_EQ(captions(), QStringList {"Jane Doe"});
}
