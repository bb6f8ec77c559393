// The window fits its content: the first start shows the whole panel, the
// size and the list's width are remembered, wide panels put their fields
// in two columns, the kept lines never scroll inside the panel, windows
// open on the screen, and one-line values read without empty parts.
#include "MainWindowFixture.h"
#include "gui/PanelText.h"
#include "gui/WindowPlacement.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>

TEST(PanelText, OneLineValuesSkipEmptyParts)
{
    const struct {
        const char *stored, *address, *organization;
    } cases[] = {
        {";;Rue de la Paix 1;Paris;;75002;", "Rue de la Paix 1 Paris 75002", ";;Rue de la Paix 1;Paris;;75002"},
        {"Bäckerei Müller GmbH;", "Bäckerei Müller GmbH", "Bäckerei Müller GmbH"},
        {"Example Corp;Sales;;", "Example Corp Sales", "Example Corp;Sales"},
        {";Sales", "Sales", ";Sales"},
        {";;;;;;", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PanelText::AddressLine(QString::fromUtf8(c.stored)), QString::fromUtf8(c.address)) << c.stored;
        EXPECT_EQ(PanelText::OrganizationLine(QString::fromUtf8(c.stored)), QString::fromUtf8(c.organization))
            << c.stored;
    }
}

TEST(WindowPlacement, CentredAndWhollyOnTheScreen)
{
    const QRect screen(0, 0, 1366, 768);
    const struct {
        QSize size;
        QRect over;
        QRect placed;
    } cases[] = {
        {{400, 300}, {100, 100, 800, 500}, {300, 200, 400, 300}}, // centred
        {{820, 520}, {900, 500, 400, 260}, {546, 248, 820, 520}}, // pushed back from the corner
        {{2000, 900}, {0, 0, 1366, 768}, {0, 0, 1366, 768}}, // shrunk to the screen
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::CentredWithin(c.size, c.over, screen), c.placed);
}

TEST_F(MainWindowFixture, OneLineValuesOfThePanelKeepTheStoredValue)
{
    start();
    seed({{"Ann", "", "Lee"}});
    ws().SaveContactValue(1, 1, "Organization", "Bäckerei Müller GmbH;");
    ws().SaveContactValue(1, 1, "Address", ";;Rue de la Paix 1;Paris;;75002;");
    ws().closeConnection();
    list()->selectRow(0);
    EXPECT_EQ(w<QLineEdit>("organizationEdit")->text(), "Bäckerei Müller GmbH");
    EXPECT_EQ(w<QLineEdit>("homeAddressEdit")->text(), "Rue de la Paix 1 Paris 75002");

    // Saved after another edit, the untouched values stay as stored.
    w<QLineEdit>("middleNameEdit")->setText("Marie");
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "Organization"), "Bäckerei Müller GmbH;");
    EXPECT_EQ(ws().GetContactValue(1, 1, "Address"), ";;Rue de la Paix 1;Paris;;75002;");
}

TEST_F(MainWindowFixture, WidePanelsShowTheFieldsInTwoColumnsWithoutScrolling)
{
    start();
    form->resize(1280, 728);
    settle();
    auto *grid = w<QGridLayout>("LayoutFields");
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(w("LabelPhoneHome")), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::pair(row, column), std::pair(0, 3)); // beside the first name
    EXPECT_FALSE(w<QScrollArea>("fieldsScroll")->verticalScrollBar()->isVisible());
    screenshot(QStringLiteral("wide-panel"));

    // Narrow again: one column.
    form->resize(718, 541);
    settle();
    grid->getItemPosition(grid->indexOf(w("LabelPhoneHome")), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::pair(row, column), std::pair(9, 0));
}

TEST_F(MainWindowFixture, KeptLinesGrowWithThePanel)
{
    start();
    seed({{"Ann"}});
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("X-ITEM-%1:value %1").arg(i);
    ws().SaveContactValue(1, 1, "OtherProperties", lines.join(u'\n'));
    ws().closeConnection();
    list()->selectRow(0);
    settle();
    auto *table = w<QTableWidget>("ListKept");
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    EXPECT_GE(table->height(), 10 * table->verticalHeader()->defaultSectionSize());
}

TEST_F(MainWindowFixture, SizeAndListWidthAreRemembered)
{
    start();
    form->resize(700, 500); // inside the offscreen screen, which a restore keeps windows on
    w<QSplitter>("listSplitter")->setSizes({250, 400});
    settle();
    const QList<int> sizes = w<QSplitter>("listSplitter")->sizes();
    form->close();
    form.reset();

    form = std::make_unique<MainWindow>(folder.options());
    form->show();
    settle();
    EXPECT_EQ(form->size(), QSize(700, 500));
    EXPECT_EQ(w<QSplitter>("listSplitter")->sizes(), sizes);
}

TEST_F(MainWindowFixture, FindDuplicatesOpensWhollyOnTheScreen)
{
    start();
    const QRect available = form->screen()->availableGeometry();
    form->move(available.right() - 300, available.bottom() - 200);
    settle();
    action("findDuplicatesAction")->trigger();
    settle();
    QWidget *duplicates = w("FindDuplicatesForm");
    ASSERT_NE(duplicates, nullptr);
    EXPECT_TRUE(available.contains(duplicates->geometry())) << duplicates->x() << "," << duplicates->y();
    duplicates->close();
}

// The first start, as a user meets it: a book of two dozen contacts, the
// window sized to its screen and centred. With CW_SCREENSHOT_DIR set (and
// QT_QPA_PLATFORM=offscreen:configfile=... naming a 1366x768 screen) the
// picture is the one the README shows.
TEST_F(MainWindowFixture, FirstStartSizesTheWindowToShowTheWholePanel)
{
    form = std::make_unique<MainWindow>(
        folder.options(), QStringList {QStringLiteral(CW_TEST_DATA_DIR "/gui/screenshot.vcf")});
    form->show();
    QTRY_VERIFY(form->Idle() && captions().size() == 24);
    const QRect available = form->screen()->availableGeometry();
    EXPECT_EQ(form->size(), QSize(std::min(1280, available.width() - 40), std::min(760, available.height() - 40)));
    EXPECT_TRUE(available.contains(form->geometry()));

    list()->selectRow(int(captions().indexOf("Anna Becker")));
    settle();
    EXPECT_EQ(w<QLineEdit>("firstNameEdit")->text(), "Anna");
    if (available.width() >= 1366 && available.height() >= 768) {
        EXPECT_FALSE(w<QScrollArea>("fieldsScroll")->verticalScrollBar()->isVisible());
    }
    screenshot(QStringLiteral("first-start"));
}
