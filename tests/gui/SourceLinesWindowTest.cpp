#include "MainWindowFixture.h"
#include "gui/FileDialogs.h"

#include <QLineEdit>
#include <QPushButton>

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

// The property lines of an export, unfolded, sorted.
QStringList linesOf(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n "), QString());
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

} // namespace

// A phone's card: one e-mail is changed in the window and saved. In the
// next export only that line differs, and it keeps its group's label, its
// types and its preference.
TEST_F(MainWindowFixture, EditingOneFieldChangesOnlyItsLineInTheExport)
{
    Paths dialog;
    start();
    dialog.next << QStringLiteral(CW_TEST_DATA_DIR "/source/apple30.vcf");
    action("loadVCardsAction")->trigger();
    for (int i = 0; i < 200 && (form->ImportRunning() || list()->model()->rowCount() == 0); ++i)
        settle();
    ASSERT_EQ(list()->model()->rowCount(), 1);
    action("vcard30Action")->trigger();
    dialog.next << folder.file("before.vcf");
    action("exportVCardAction")->trigger();
    const QStringList before = linesOf(testsupport::readFile(folder.file("before.vcf")));

    list()->selectRow(0);
    settle();
    ASSERT_EQ(w<QLineEdit>("email1Edit")->text(), "anna@example.de");
    w<QLineEdit>("email1Edit")->setText("anna@neu.example");
    w<QPushButton>("saveButton")->click();
    settle();
    dialog.next << folder.file("after.vcf");
    action("exportVCardAction")->trigger();
    QStringList want = before;
    want.replace(want.indexOf("item2.EMAIL;type=INTERNET;type=pref:anna@example.de"),
        "item2.EMAIL;type=INTERNET;type=pref:anna@neu.example");
    want.sort();
    EXPECT_EQ(linesOf(testsupport::readFile(folder.file("after.vcf"))), want);
}
