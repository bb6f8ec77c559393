#include "MainWindowFixture.h"
#include "core/vcard/VCardProperty.h"
#include "gui/FileDialogs.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Answers the open and save dialogs with the next paths given.
struct Paths {
    QStringList next;
    Paths()
    {
        FileDialogs::SetTestHandler([this](const FileDialogs::Request &) {
            return next.isEmpty() ? QStringList() : QStringList {next.takeFirst()};
        });
    }
    ~Paths() { FileDialogs::SetTestHandler(nullptr); }
};

// The cards of a vCard file, one text each.
QStringList cardsOf(const QByteArray &bytes)
{
    QStringList cards = QString::fromUtf8(bytes).split(QStringLiteral("END:VCARD\r\n"), Qt::SkipEmptyParts);
    for (QString &card : cards)
        card += QStringLiteral("END:VCARD\r\n");
    return cards;
}

} // namespace

// A file from a phone: one name is edited in the window and saved. The
// other contact is written exactly as before, and the edited one keeps
// the lines no field shows.
TEST_F(MainWindowFixture, EditingOneContactKeepsEveryLineOfTheFile)
{
    Paths dialog;
    start();
    dialog.next << QStringLiteral(CW_TEST_DATA_DIR "/kept/apple30.vcf");
    action("loadVCardsAction")->trigger();
    for (int i = 0; i < 200 && (form->ImportRunning() || list()->model()->rowCount() == 0); ++i)
        settle();
    dialog.next << QStringLiteral(CW_TEST_DATA_DIR "/kept/evolution30.vcf");
    action("loadVCardsAction")->trigger();
    for (int i = 0; i < 200 && (form->ImportRunning() || list()->model()->rowCount() < 2); ++i)
        settle();
    ASSERT_EQ(list()->model()->rowCount(), 2);

    action("vcard30Action")->trigger();
    dialog.next << folder.file("before.vcf");
    action("exportVCardAction")->trigger();
    const QStringList before = cardsOf(testsupport::readFile(folder.file("before.vcf")));
    ASSERT_EQ(before.size(), 2);

    list()->selectRow(captions().indexOf("Johnny Appleseed"));
    settle();
    auto *kept = w<QTableWidget>("ListKept");
    EXPECT_GE(kept->rowCount(), 15);
    w<QLineEdit>("middleNameEdit")->setText("B.");
    w<QPushButton>("saveButton")->click();
    settle();
    dialog.next << folder.file("after.vcf");
    action("exportVCardAction")->trigger();
    const QStringList after = cardsOf(testsupport::readFile(folder.file("after.vcf")));
    ASSERT_EQ(after.size(), 2);
    const int other = before[0].contains("Johnny") ? 1 : 0;
    EXPECT_EQ(after[other].toStdString(), before[other].toStdString());
    const QString edited = after[1 - other];
    EXPECT_TRUE(edited.contains("N:Appleseed;Johnny;B.;;\r\n")) << edited.toStdString();
    for (const char *line : {"NICKNAME:Jay", "UID:7A8B9C0D-1111-2222-3333-444455556666", "CATEGORIES:Friends,Work",
             "item5.X-ABRELATEDNAMES;TYPE=pref:Jane Appleseed", "TEL;TYPE=HOME;TYPE=FAX:+1 408 555 0105"})
        EXPECT_TRUE(edited.contains(QString::fromLatin1(line) + "\r\n")) << line << "\n" << edited.toStdString();
}

// The kept lines are shown with readable captions; a value edited in place,
// a row deleted and one added are saved with the contact, and Cancel of
// the edits question brings the stored lines back.
TEST_F(MainWindowFixture, KeptLinesCanBeEditedDeletedAndAdded)
{
    start();
    seed({{"Ann", "", "Lee"}});
    ws().SaveContactValue(1, 1, "OtherProperties", "NICKNAME:Annie\nTEL;TYPE=FAX:555\nX-CUSTOM-THING:x\\, y");
    ws().closeConnection();
    list()->selectRow(0);
    settle();
    auto *kept = w<QTableWidget>("ListKept");
    ASSERT_EQ(kept->rowCount(), 3);
    EXPECT_EQ(kept->item(0, 0)->text(), "Nickname");
    EXPECT_EQ(kept->item(1, 0)->text(), "Fax");
    EXPECT_EQ(kept->item(2, 0)->text(), "X-CUSTOM-THING");
    EXPECT_EQ(kept->item(2, 1)->text(), "x, y");
    EXPECT_EQ(kept->item(1, 1)->toolTip(), "TEL;TYPE=FAX");
    EXPECT_FALSE(w<QPushButton>("saveButton")->isEnabled());

    kept->item(0, 1)->setText("Ann, the first");
    EXPECT_TRUE(w<QPushButton>("saveButton")->isEnabled());
    kept->setCurrentCell(1, 1);
    w<QToolButton>("ButtonKeptDelete")->click();
    QMenu *menu = w<QToolButton>("ButtonKeptAdd")->menu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> choices = menu->actions();
    const auto impp = std::find_if(choices.begin(), choices.end(),
        [](const QAction *a) { return a->text() == QLatin1String("Instant messaging"); });
    ASSERT_NE(impp, choices.end());
    (*impp)->trigger();
    ASSERT_EQ(kept->rowCount(), 3);
    kept->item(2, 1)->setText("xmpp:ann@example.com");
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(ws().GetContactValue(1, 1, "OtherProperties"),
        "NICKNAME:Ann\\, the first\nX-CUSTOM-THING:x\\, y\nIMPP:xmpp:ann@example.com");

    // Unsaved changes are dropped with No: the stored lines come back.
    kept->setCurrentCell(0, 1);
    w<QToolButton>("ButtonKeptDelete")->click();
    answers << MessageDialogs::Answer::No;
    w<QPushButton>("newButton")->click();
    settle();
    list()->selectRow(0);
    settle();
    EXPECT_EQ(kept->rowCount(), 3);
    EXPECT_EQ(ws().GetContactValue(1, 1, "OtherProperties"),
        "NICKNAME:Ann\\, the first\nX-CUSTOM-THING:x\\, y\nIMPP:xmpp:ann@example.com");
}

// The CATEGORIES line is shown once, as the contact's groups: the box of
// other lines leaves it out, and an edit there writes it back with its
// group and parameters, in its place.
TEST_F(MainWindowFixture, TheGroupsLineIsShownInTheGroupsRowOnlyAndKeptWhole)
{
    start();
    seed({{"Ann", "", "Lee"}});
    ws().SaveContactValue(
        1, 1, "OtherProperties", "NICKNAME:Annie\nitem1.CATEGORIES;X-ORIGIN=phone:Family,Work\nX-CUSTOM-THING:y");
    ws().closeConnection();
    list()->selectRow(0);
    settle();
    auto *kept = w<QTableWidget>("ListKept");
    ASSERT_EQ(kept->rowCount(), 2);
    EXPECT_EQ(kept->item(0, 0)->text(), "Nickname");
    EXPECT_EQ(kept->item(1, 0)->text(), "X-CUSTOM-THING");
    EXPECT_EQ(w<QLineEdit>("EditGroups")->text(), "Family, Work");
    QMenu *menu = w<QToolButton>("ButtonKeptAdd")->menu();
    for (const QAction *a : menu->actions())
        EXPECT_NE(a->text(), "Categories");

    kept->item(0, 1)->setText("Ann");
    kept->setCurrentCell(1, 1);
    w<QToolButton>("ButtonKeptDelete")->click();
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(
        ws().GetContactValue(1, 1, "OtherProperties"), "NICKNAME:Ann\nitem1.CATEGORIES;X-ORIGIN=phone:Family,Work");
    EXPECT_EQ(w<QLineEdit>("EditGroups")->text(), "Family, Work");
}
