// Groups in the window: the filter beside the letter buttons, the panel's
// row of groups and the group commands on several chosen contacts, each
// taken back by one Undo.
#include "MainWindowFixture.h"
#include "gui/GroupNameDialog.h"

#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

// Fixture that queues answers for the group name dialog and records each time it is asked, with
// helpers to read and drive the group filter and the list.
struct GroupsWindow : MainWindowFixture {
    // Every request passed to the group name dialog, in the order it was made.
    QList<MessageDialogs::Shown> asked;
    QStringList names; // answers of the group name dialog, in order

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Takes the place of the dialog: each request is recorded, then answered with the next
        // queued name, or with nullopt (Cancel) once the queue is empty.
        GroupNameDialog::SetTestHandler([this](const MessageDialogs::Shown &s) -> std::optional<QString> {
            asked << s;
            if (names.isEmpty())
                return std::nullopt;
            return names.takeFirst();
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is removed before the fixture goes away.
        GroupNameDialog::SetTestHandler(nullptr);
        MainWindowFixture::TearDown();
    }

    // Starts the window and drops the fixture of all three group styles.
    void startWithGroups()
    {
        // A drag-enter is sent, then the drop, in the order a real drag delivers them, and the
        // import is polled every 20 ms for up to 20 seconds.
        start();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral(CW_TEST_DATA_DIR "/groups/three_styles.vcf"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
        QElapsedTimer waited;
        waited.start();
        while (form->ImportRunning() && waited.elapsed() < 20000)
            QTest::qWait(20);
        settle();
    }

    QComboBox *filter() const { return w<QComboBox>("GroupFilter"); }

    // The filter's entries as shown, each group name followed by its member count.
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < filter()->count(); ++i)
            out << filter()->itemText(i);
        return out;
    }

    // A missing entry fails the test with its text; the fatal assertion leaves only this helper,
    // not the calling test.
    void choose(const QString &entry)
    {
        const int index = filter()->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        filter()->setCurrentIndex(index);
        settle();
    }

    // Reads the list's model row by row, so only the contacts the filter, letter and search let
    // through are returned.
    QStringList listed() const
    {
        QStringList out;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            out << list()->model()->index(row, 0).data().toString();
        return out;
    }

    // ClearAndSelect with Rows replaces the earlier selection with whole rows, so a group command
    // sees exactly these contacts.
    void selectRows(const QList<int> &rows)
    {
        QItemSelection selection;
        for (const int row : rows)
            selection.select(list()->model()->index(row, 0), list()->model()->index(row, 0));
        list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        settle();
    }

    void undo()
    {
        action("undoAction")->trigger();
        settle();
    }
};

// The entries after the three-styles import: everyone first, then each group with its member
// count.
const QStringList kEntries = {"All Contacts", "Family (2)", "Friends (3)", "work (2)"};
const QStringList kEveryone = {"Ann Archer", "Bob Baker", "Cy Cole", "Dee Dunn", "Eve Eden"};

} // namespace

TEST_F(GroupsWindow, FilterListsGroupsAndCombinesWithLetterAndSearch)
{
    startWithGroups();
    // The two group cards are groups, not people.
    EXPECT_EQ(listed(), kEveryone);
    EXPECT_EQ(entries(), kEntries);

    choose(QStringLiteral("Friends (3)"));
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Cy Cole", "Dee Dunn"}));
    // The fourth letter button stands for D; a second click on it takes the letter off again.
    w<QPushButton>("letterButton4")->click(); // D
    settle();
    EXPECT_EQ(listed(), QStringList({"Dee Dunn"}));
    w<QPushButton>("letterButton4")->click(); // the letter taken back, the group stays
    settle();
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Cy Cole", "Dee Dunn"}));
    // The search applies on Return, and applies together with the chosen group.
    QTest::keyClicks(w<QLineEdit>("searchEdit"), QStringLiteral("cole"));
    QTest::keyClick(w<QLineEdit>("searchEdit"), Qt::Key_Return);
    settle();
    EXPECT_EQ(listed(), QStringList({"Cy Cole"}));
    w<QLineEdit>("searchEdit")->clear();
    settle();
    choose(QStringLiteral("All Contacts"));
    EXPECT_EQ(listed(), kEveryone);

    // The panel shows the chosen contact's groups.
    selectRows({0});
    // The panel lists every group the chosen contact belongs to, as one comma-separated line.
    EXPECT_EQ(w<QLineEdit>("EditGroups")->text(), QStringLiteral("Family, Work, Friends"));
}

TEST_F(GroupsWindow, AddAndRemoveActOnEveryChosenContact)
{
    startWithGroups();
    selectRows({1, 4}); // Bob, Eve
    // The queued name answers the dialog that the add command opens to ask for a group.
    names << QStringLiteral("Club");
    action("addToGroupAction")->trigger();
    settle();
    // The new group takes its place among the entries with the two chosen contacts counted.
    EXPECT_EQ(entries(), QStringList({"All Contacts", "Club (2)", "Family (2)", "Friends (3)", "work (2)"}));
    choose(QStringLiteral("Club (2)"));
    EXPECT_EQ(listed(), QStringList({"Bob Baker", "Eve Eden"}));
    undo();
    // The new group went with the step: the filter shows everyone again.
    EXPECT_EQ(entries(), kEntries);
    EXPECT_EQ(listed(), kEveryone);

    choose(QStringLiteral("Friends (3)"));
    selectRows({0, 1}); // Ann, Cy
    // The command acts on both chosen contacts at once, and the filter's count falls from three to
    // one.
    action("removeFromGroupAction")->trigger();
    settle();
    EXPECT_TRUE(asked.size() == 1) << "the filter's group needs no question";
    EXPECT_EQ(listed(), QStringList({"Dee Dunn"}));
    EXPECT_EQ(filter()->currentText(), QStringLiteral("Friends (1)"));
    undo();
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Cy Cole", "Dee Dunn"}));
}

TEST_F(GroupsWindow, RenameAndDeleteAreOneUndoStepEach)
{
    startWithGroups();
    choose(QStringLiteral("Friends (3)"));
    // The rename asks for the new name through the dialog and keeps the filter on the renamed
    // group with its members.
    names << QStringLiteral("Pals");
    action("renameGroupAction")->trigger();
    settle();
    EXPECT_EQ(filter()->currentText(), QStringLiteral("Pals (3)"));
    EXPECT_EQ(listed(), QStringList({"Ann Archer", "Cy Cole", "Dee Dunn"}));
    undo();
    EXPECT_EQ(entries(), kEntries);

    choose(QStringLiteral("work (2)"));
    // Answers the confirmation that the delete command shows before removing the group.
    answers << Answer::Yes;
    action("deleteGroupAction")->trigger();
    settle();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().message, QStringLiteral("Delete the group work? Its contacts are kept."));
    // Deleting a group keeps its contacts.
    EXPECT_EQ(entries(), QStringList({"All Contacts", "Family (2)", "Friends (3)"}));
    EXPECT_EQ(listed(), kEveryone);
    // The undo caption counts the contacts touched by the deletion as one step.
    EXPECT_EQ(action("undoAction")->text().remove(u'&'), QStringLiteral("Undo Group Change of 3 Contacts"));
    undo();
    EXPECT_EQ(entries(), kEntries);
}
