// Typed edits in the details panel are never dropped without a question,
// and values are stored as they were typed or loaded.
#include "MainWindowFixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

// Compared exactly against the first message shown by each action.
const QString kQuestion = QStringLiteral("Save the changes to this contact?");

struct PanelEdits : MainWindowFixture {
    QLineEdit *middle() const { return w<QLineEdit>("middleNameEdit"); }
    QString stored(int contact, const char *type)
    {
        // Reads from the active book; contacts are numbered from 1 in the order seed added them.
        return ws().GetContactValue(ws().book().activeBookNo(), contact, type);
    }
    // Ann Lee (1), Bob Ray (2), Bob Ray (3); Ann shown with a typed middle name.
    void startEditingAnn()
    {
        start();
        seed({{"Ann", "", "Lee"}, {"Bob", "", "Ray"}, {"Bob", "", "Ray"}});
        list()->selectRow(0);
        ASSERT_EQ(ws().book().activeContactNo(), 1);
        QTest::keyClicks(middle(), "Mid");
        shown.clear();
        // Messages and answers are cleared after typing, so each case sees only the questions
        // raised by its own action.
        answers.clear(); // an action cancelled early leaves its later answers unused
    }
    void dropFile(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        // The drag-enter event is sent before the drop, then the test waits up to 10 seconds for
        // the import to finish.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        QTRY_VERIFY_WITH_TIMEOUT(!form->ImportRunning(), 10000);
        settle();
    }
};

} // namespace

// Each of the seven actions is tried with each of three answers, 21 runs in all, each with a new
// window and Ann's typed edit.
TEST_F(PanelEdits, EveryActionThatReplacesThePanelAsksFirst)
{
    enum Action { SelectOther, NewButton, NewMenu, Clear, DeleteOther, Import, Close };
    const struct {
        const char *name;
        Action action;
    } actions[] = {
        {"select another contact", SelectOther},
        {"New button", NewButton},
        {"New Contact menu", NewMenu},
        {"Clear", Clear},
        {"Delete Duplicates", DeleteOther},
        {"import", Import},
        {"close", Close},
    };
    const int answersToTry[] = {Answer::Cancel, Answer::No, Answer::Yes};
    // One contact, Dan Fox; importing it makes the list four rows long.
    testsupport::writeFile(folder.file("dan.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fox;Dan;;;\r\nEND:VCARD\r\n");

    for (const auto &a : actions) {
        for (const int answer : answersToTry) {
            SCOPED_TRACE(std::string(a.name) + " answered " + std::to_string(answer));
            startEditingAnn();
            // The queued answers are used in order: first for the panel question, then for Delete
            // Duplicates' own question, then No to the exit question.
            answers << answer;
            if (a.action == DeleteOther)
                answers << Answer::Yes; // the deletion's own question
            // After a save the book holds changes that were never exported:
            // closing and Clear then ask the exit question.
            const bool asksToExport = (a.action == Close || a.action == Clear) && answer == Answer::Yes;
            if (asksToExport)
                answers << Answer::No;
            switch (a.action) {
            case SelectOther:
                list()->selectRow(1);
                break;
            case NewButton:
                w<QPushButton>("newButton")->click();
                break;
            case NewMenu:
                action("newContactAction")->trigger();
                break;
            case Clear:
                action("clearAction")->trigger();
                break;
            case DeleteOther:
                action("deleteDuplicatesAction")->trigger();
                break;
            case Import:
                dropFile(folder.file("dan.vcf"));
                break;
            case Close:
                form->close();
                break;
            }
            settle();

            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown[0].message, kQuestion);
            EXPECT_EQ(shown[0].caption, "Confirmation");
            EXPECT_EQ(shown[0].buttonCaptions, (QStringList {"Yes", "No", "Cancel"}));
            if (asksToExport) {
                ASSERT_EQ(shown.size(), 2);
                EXPECT_EQ(shown[1].message, "Do you want to save the file before exiting?");
            }
            // A close that is not cancelled hides the window; there is no panel left to inspect,
            // so the run ends here.
            if (a.action == Close && answer != Answer::Cancel) {
                EXPECT_FALSE(form->isVisible());
                form.reset();
                continue;
            }
            if (a.action != Clear) {
                // The typed middle name reaches contact 1 only when Yes was answered.
                EXPECT_EQ(stored(1, "MiddleName"), answer == Answer::Yes ? "Mid" : "");
            }
            if (answer == Answer::Cancel) {
                // Nothing happened: the edits stay in the panel.
                EXPECT_EQ(middle()->text(), "Mid");
                EXPECT_EQ(ws().book().activeContactNo(), 1);
                // Three rows means nothing was added or removed, not even by Delete Duplicates or
                // the import.
                EXPECT_EQ(captions().size(), 3);
                EXPECT_TRUE(form->isVisible());
            } else if (a.action == Import) {
                // The import adds Dan while Ann stays in the panel, showing Mid if it was saved
                // and an empty box if it was discarded.
                EXPECT_EQ(captions().size(), 4);
                EXPECT_EQ(middle()->text(), answer == Answer::Yes ? "Mid" : "");
            } else {
                EXPECT_NE(middle()->text(), "Mid");
            }
            form.reset();
            shown.clear();
        }
    }
}

TEST_F(PanelEdits, NoQuestionWithoutTypedEdits)
{
    testsupport::writeFile(folder.file("dan.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Fox;Dan;;;\r\nEND:VCARD\r\n");
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", "Ray"}});
    list()->selectRow(0);
    // Moving between contacts without typing asks nothing.
    list()->selectRow(1);
    // An import leaves Save disabled: nothing was typed.
    dropFile(folder.file("dan.vcf"));
    EXPECT_FALSE(w<QPushButton>("saveButton")->isEnabled());
    list()->selectRow(0);
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Ann");
    // A new contact typed and emptied again holds nothing.
    w<QPushButton>("newButton")->click();
    // Typing Z and deleting it leaves the new contact empty, so leaving it asks nothing.
    QTest::keyClicks(w<QLineEdit>("firstNameEdit"), "Z");
    QTest::keyClick(w<QLineEdit>("firstNameEdit"), Qt::Key_Backspace);
    list()->selectRow(1);
    // Saving clears the mark.
    QTest::keyClicks(middle(), "Q");
    w<QPushButton>("saveButton")->click();
    settle();
    list()->selectRow(0);
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).message.toStdString();
    EXPECT_EQ(stored(2, "MiddleName"), "Q");
}

TEST_F(PanelEdits, ValuesAreStoredAsTypedAndAnUntouchedContactAsItWas)
{
    const QString nbsp = QStringLiteral("a\u00A0b");
    // 40003 characters, so the long values must be stored without any cut.
    const QString longText = QString(40000, u'x') + QStringLiteral("end");
    const struct {
        const char *type;
        QString value;
    } kept[] = {
        {"FirstName", nbsp},
        {"Organization", longText},
        {"Notes", QStringLiteral("one\ntwo\r\nthree\rfour\u00A0five")},
        {"Phone1", QStringLiteral(" +1\t555 ")},
        {"Address", QStringLiteral(";;") + longText + QStringLiteral(";City;;;")},
        {"Title", QStringLiteral("multi\nline")},
    };
    start();
    seed({{"Ann", "", "Lee"}});
    // Stored directly, not typed: these values include CR-only line breaks, a tab, leading and
    // trailing spaces and extra semicolons.
    for (const auto &k : kept)
        ws().SaveContactValue(ws().book().activeBookNo(), 1, k.type, k.value);
    ws().closeConnection();
    list()->selectRow(0);
    // An edit undone again: the boxes show what was loaded.
    QTest::keyClicks(w<QLineEdit>("roleEdit"), "r");
    QTest::keyClick(w<QLineEdit>("roleEdit"), Qt::Key_Backspace);
    w<QPushButton>("saveButton")->click();
    settle();
    for (const auto &k : kept)
        EXPECT_EQ(stored(1, k.type), k.value) << k.type;

    // Typed values: the notes get CR LF line breaks, everything else stays.
    auto *notes = w<QPlainTextEdit>("notesEdit");
    notes->clear();
    QTest::keyClicks(notes, "first");
    // Return in the notes box is stored as CR LF, so the notes become first, CR LF, then x,
    // non-breaking space, y.
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("x\u00A0y"));
    w<QLineEdit>("organizationEdit")->setText(longText + nbsp);
    w<QLineEdit>("cellPhoneEdit")->clear();
    QTest::keyClicks(w<QLineEdit>("cellPhoneEdit"), QStringLiteral("1\u00A02"));
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(stored(1, "Notes"), QStringLiteral("first\r\nx\u00A0y"));
    EXPECT_EQ(stored(1, "Organization"), longText + nbsp);
    EXPECT_EQ(stored(1, "Phone1"), QStringLiteral("1\u00A02"));
    // FirstName was not touched by the second save and keeps its loaded non-breaking space.
    EXPECT_EQ(stored(1, "FirstName"), nbsp);
}
