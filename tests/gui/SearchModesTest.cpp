// The Settings, "Search" submenu: names only (the default) or every field,
// and searching while the user types. Driven through the menu items and
// real keys in the search box.
#include "MainWindowFixture.h"

#include <QTimer>

namespace {

struct SearchModes : MainWindowFixture {
    // Keys and the focus need the window active.
    void startActive()
    {
        start();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void seedBook()
    {
        seed({{"José", "", "García"}, {"Anna", "", "Müller"}, {"Peter", "", "Smith", "+49 170 5550101"}});
        const int book = ws().book().activeBookNo();
        ws().SaveContactValue(book, 1, "Email1", "jose@example.com");
        ws().SaveContactValue(book, 3, "Organization", "Bäckerei Müller GmbH;");
        ws().closeConnection();
    }

    QLineEdit *box() const { return w<QLineEdit>("searchEdit"); }

    void searchWithEnter(const QString &text)
    {
        box()->setFocus(Qt::ShortcutFocusReason);
        box()->clear();
        settle();
        QTest::keyClicks(box(), text);
        QTest::keyClick(box(), Qt::Key_Return);
        settle();
    }
};

} // namespace

TEST_F(SearchModes, NamesOnlyByDefaultAllFieldsFromTheMenu)
{
    startActive();
    seedBook();
    EXPECT_TRUE(action("searchModeNamesOnlyAction")->isChecked());
    EXPECT_FALSE(action("searchModeAllFieldsAction")->isChecked());
    EXPECT_FALSE(action("searchAsYouTypeAction")->isChecked());

    searchWithEnter("muller");
    EXPECT_EQ(captions(), QStringList {});
    EXPECT_EQ(QApplication::focusWidget(), box()); // Enter leaves the focus in the box

    // Choosing All Fields searches the text in force again.
    action("searchModeAllFieldsAction")->trigger();
    settle();
    EXPECT_EQ(captions(), (QStringList {"Anna Müller", "Peter Smith"}));
    EXPECT_TRUE(action("searchModeAllFieldsAction")->isChecked());
    EXPECT_FALSE(action("searchModeNamesOnlyAction")->isChecked());

    const struct {
        const char *text;
        QStringList found;
    } cases[] = {
        {"jose", {"José García"}},
        {"EXAMPLE.COM", {"José García"}},
        {"0170 555-0101", {}}, // a national form is not the digits of +49 170...
        {"170 555 0101", {"Peter Smith"}},
        {"backerei", {"Peter Smith"}},
    };
    for (const auto &c : cases) {
        searchWithEnter(QString::fromUtf8(c.text));
        EXPECT_EQ(captions(), c.found) << c.text;
        EXPECT_EQ(QApplication::focusWidget(), box());
    }
}

TEST_F(SearchModes, ChoicesAreRemembered)
{
    start();
    action("searchModeAllFieldsAction")->trigger();
    action("searchAsYouTypeAction")->trigger();
    EXPECT_EQ(ws().settings().ini().readString("Settings", "SearchMode"), "AllFields");
    EXPECT_EQ(ws().settings().ini().readString("Settings", "SearchAsYouType"), "1");

    form.reset();
    start();
    EXPECT_TRUE(action("searchModeAllFieldsAction")->isChecked());
    EXPECT_TRUE(action("searchAsYouTypeAction")->isChecked());
    EXPECT_EQ(ws().book().list().SearchIn, SearchMode::AllFields);
}

TEST_F(SearchModes, SearchAsYouTypeFiltersAfterAPause)
{
    startActive();
    seedBook();
    // Off: typing alone does not search.
    box()->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClicks(box(), "smi");
    settle();
    QTest::qWait(200);
    EXPECT_EQ(captions().size(), 3);
    box()->clear();
    settle();

    action("searchAsYouTypeAction")->trigger();
    QTest::keyClicks(box(), "smi");
    // Each key restarts the pause; the search runs once it has passed.
    EXPECT_TRUE(w<QTimer>("searchTimer")->isActive());
    EXPECT_EQ(w<QTimer>("searchTimer")->interval(), 150);
    QTRY_COMPARE(captions(), QStringList {"Peter Smith"});
    EXPECT_EQ(QApplication::focusWidget(), box());
    EXPECT_EQ(box()->text(), "smi");

    // Emptying the box shows every contact at once.
    box()->clear();
    settle();
    EXPECT_EQ(captions().size(), 3);
}
