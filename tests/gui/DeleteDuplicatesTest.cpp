// Edit, Delete Duplicates as the user reaches it: only true copies go, the
// question names them, and Undo brings them back in one step.
#include "MainWindowFixture.h"

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, const char *>>;

// Fixture that writes contacts straight into the workspace and then reloads the list from it.
struct DeleteDuplicates : MainWindowFixture {
    // Takes a fresh contact number, saves each type and value pair under it in the active book,
    // and returns that number.
    int add(Values values)
    {
        ws().assignNewContactNo();
        const int no = ws().book().activeContactNo();
        for (const auto &[type, value] : values)
            ws().SaveContactValue(ws().book().activeBookNo(), no, QString::fromLatin1(type), QString::fromUtf8(value));
        // The active contact is set back to 0 and the connection closed before returning, so later
        // adds and the reload begin from that state.
        ws().book().setActiveContactNo(0);
        ws().closeConnection();
        return no;
    }
    void reload()
    {
        form->LoadContacts(ws().book().activeBookNo(), 0);
        settle();
    }
    // A contact counts as present while ReadContacts still returns a non-empty entry for its
    // number.
    bool present(int no) { return !ws().ReadContacts({no})[0].isEmpty(); }
};

} // namespace

// Two Johns plus twelve people with two cards each make 26 rows; deleting the twelve copies leaves
// 14.
TEST_F(DeleteDuplicates, OnlyCopiesGoAndTheQuestionNamesThem)
{
    start();
    const int acme = add({{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Acme Corp"},
        {"Address", ";;5th Ave;New York;;;USA"}});
    const int leeds = add({{"FirstName", "John"}, {"LastName", "Smith"}, {"Organization", "Smith Plumbing"},
        {"Address", ";;1 Mill Lane;Leeds;;;UK"}});
    // Twelve people, each with a copy of their card.
    QList<int> people;
    for (int i = 1; i <= 12; ++i) {
        // Numbers are padded to two digits ("Person 01") so the names sort in order in the
        // question.
        const QByteArray name = QStringLiteral("Person %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        const QByteArray mail = QStringLiteral("p%1@example.com").arg(i).toUtf8();
        for (int copy = 0; copy < 2; ++copy)
            people << add({{"FirstName", name.constData()}, {"Email1", mail.constData()}});
    }
    reload();
    ASSERT_EQ(list()->model()->rowCount(), 26);

    // Answering No shows the question but deletes nothing; the row count stays at 26.
    answers << MessageDialogs::Answer::No;
    action("deleteDuplicatesAction")->trigger();
    settle();
    ASSERT_EQ(shown.size(), 1);
    // The question lists the first ten names, then "and 2 more"; the two Johns share a name but
    // differ, so they are reported apart and kept.
    EXPECT_EQ(shown[0].message,
        "Delete 12 Duplicate Contacts?\n\nPerson 01\nPerson 02\nPerson 03\nPerson 04\nPerson 05\nPerson 06\n"
        "Person 07\nPerson 08\nPerson 09\nPerson 10\nand 2 more\n\n1 more share a name but hold other values; "
        "Find Duplicates... reviews them.");
    EXPECT_EQ(list()->model()->rowCount(), 26);

    answers << MessageDialogs::Answer::Yes;
    action("deleteDuplicatesAction")->trigger();
    settle();
    EXPECT_EQ(list()->model()->rowCount(), 14);
    EXPECT_TRUE(present(acme));
    EXPECT_TRUE(present(leeds)); // same name, other values: kept
    // Of each pair, exactly one card is left.
    for (int i = 0; i < people.size(); i += 2)
        EXPECT_NE(present(people[i]), present(people[i + 1])) << i;

    // One step of Undo brings every copy back.
    action("undoAction")->trigger();
    settle();
    EXPECT_EQ(list()->model()->rowCount(), 26);
}

// Two identical cards marked as not duplicates are not offered for deletion, though the notice
// still reports them as sharing a name.
TEST_F(DeleteDuplicates, AMarkedPairIsKept)
{
    start();
    const int a = add({{"FirstName", "Jane"}, {"LastName", "Roe"}, {"Email1", "jane@example.com"}});
    const int b = add({{"FirstName", "Jane"}, {"LastName", "Roe"}, {"Email1", "jane@example.com"}});
    ws().MarkNotDuplicates({a, b});
    reload();
    action("deleteDuplicatesAction")->trigger();
    settle();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message,
        "No duplicate items found!\n\n1 more share a name but hold other values; Find Duplicates... reviews them.");
    EXPECT_TRUE(present(a) && present(b));
}
