#include "AppFormFixture.h"
#include "gui/FileDialogs.h"

#include <QDir>
#include <QFileInfo>

using MessageDialogs::mrYes;

namespace {

struct SaveAnswers {
    QStringList paths;
    QList<FileDialogs::Request> requests;
    SaveAnswers()
    {
        FileDialogs::SetTestHandler([this](const FileDialogs::Request &r) {
            requests << r;
            return paths.isEmpty() ? QStringList() : QStringList {paths.takeFirst()};
        });
    }
    ~SaveAnswers() { FileDialogs::SetTestHandler(nullptr); }
};

} // namespace

TEST_F(AppFormFixture, VersionMenuStoresTheChoiceAndExportWritesIt)
{
    SaveAnswers dialog;
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    ws().UnsavedChanges = true;

    action("vCard30")->trigger();
    EXPECT_EQ(ws().settings().VCardVersion(), "3.0");
    EXPECT_TRUE(action("QuotedPrintable1")->isEnabled());
    action("QuotedPrintable1")->trigger();
    EXPECT_TRUE(action("QuotedPrintable1")->isChecked());

    dialog.paths << folder.file("out.vcf");
    action("Export1")->trigger();
    ASSERT_EQ(dialog.requests.size(), 1);
    EXPECT_TRUE(dialog.requests[0].confirmOverwrite);
    EXPECT_EQ(dialog.requests[0].defaultSuffix, "vcf");
    const QByteArray bytes = testsupport::readFile(folder.file("out.vcf"));
    EXPECT_TRUE(bytes.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"));
    EXPECT_EQ(bytes.count("BEGIN:VCARD"), 2);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().caption, "SUCCESS");
    EXPECT_EQ(shown.last().message, "Process completed!\n\nFilename: " + folder.file("out.vcf"));
    EXPECT_FALSE(ws().UnsavedChanges);
    EXPECT_EQ(status(), "");

    action("vCard40")->trigger();
    EXPECT_FALSE(action("QuotedPrintable1")->isEnabled());
    EXPECT_FALSE(action("QuotedPrintable1")->isChecked());
    EXPECT_EQ(ws().settings().VCardVersion(), "4.0");
}

TEST_F(AppFormFixture, CsvExportsWriteTheListedRowsInTheirLayout)
{
    SaveAnswers dialog;
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    ws().UnsavedChanges = true;
    w<QLineEdit>("SearchBox1")->setText("ann");
    QTest::keyClick(w<QLineEdit>("SearchBox1"), Qt::Key_Return);
    settle();

    dialog.paths << folder.file("google.csv") << folder.file("excel.csv");
    action("GoogleCSVFormat1")->trigger();
    action("ExcelCSVFormat1")->trigger();
    EXPECT_EQ(dialog.requests[0].defaultSuffix, "csv");
    const QByteArray google = testsupport::readFile(folder.file("google.csv"));
    EXPECT_TRUE(google.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(google.contains("Ann"));
    EXPECT_FALSE(google.contains("Bob")); // only the listed contacts
    EXPECT_TRUE(testsupport::readFile(folder.file("excel.csv")).startsWith("\xFF\xFE"));
    EXPECT_TRUE(ws().UnsavedChanges); // CSV exports leave it
}

TEST_F(AppFormFixture, FailedWriteKeepsTheEarlierFileAndTheWindow)
{
    SaveAnswers dialog;
    start();
    seed({{"Ann", "", "Lee"}});
    ws().UnsavedChanges = true;
    QDir(folder.path()).mkdir("adir");

    dialog.paths << folder.file("adir");
    answers << mrYes;
    EXPECT_FALSE(form->close()); // Yes, then the write fails
    EXPECT_EQ(shown.last().caption, "ERROR");
    EXPECT_TRUE(shown.last().message.contains("adir"));
    EXPECT_TRUE(ws().UnsavedChanges);

    answers << mrYes; // Yes, then the save dialog is cancelled
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(QFileInfo::exists(ws().DatabaseFile()));

    const QString db = ws().DatabaseFile();
    dialog.paths << folder.file("keep.vcf");
    answers << mrYes; // Yes, then a save: the window closes
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFileInfo::exists(folder.file("keep.vcf")));
    EXPECT_FALSE(QFileInfo::exists(db));
}
