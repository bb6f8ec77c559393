/*
 * Tests the export actions through the menus: the chosen vCard version and encoding, CSV exports
 * of only the listed contacts, and closing with unsaved changes when the save fails, is cancelled
 * or succeeds. SaveAnswers records every file dialog request and answers each from queued paths
 * for as long as it lives.
 */
#include "MainWindowFixture.h"
#include "gui/FileDialogs.h"

#include <QDir>
#include <QFileInfo>

using MessageDialogs::Answer;

namespace {

// Installs the dialog handler in its constructor and removes it in its destructor, so it must
// outlive every dialog the test opens.
struct SaveAnswers {
    QStringList paths;
    QList<FileDialogs::Request> requests;
    SaveAnswers()
    {
        FileDialogs::SetTestHandler([this](const FileDialogs::Request &r) {
            requests << r;
            // With no path queued the dialog answers with nothing, as if cancelled.
            return paths.isEmpty() ? QStringList() : QStringList {paths.takeFirst()};
        });
    }
    ~SaveAnswers() { FileDialogs::SetTestHandler(nullptr); }
};

} // namespace

TEST_F(MainWindowFixture, VersionMenuStoresTheChoiceAndExportWritesIt)
{
    SaveAnswers dialog;
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    ws().book().setUnsavedChanges(true);

    action("vcard30Action")->trigger();
    EXPECT_EQ(ws().settings().VCardVersion(), "3.0");
    // Quoted-printable can be chosen under vCard 3.0; choosing 4.0 disables and unchecks it.
    EXPECT_TRUE(action("quotedPrintableAction")->isEnabled());
    action("quotedPrintableAction")->trigger();
    EXPECT_TRUE(action("quotedPrintableAction")->isChecked());

    dialog.paths << folder.file("out.vcf");
    action("exportVCardAction")->trigger();
    ASSERT_EQ(dialog.requests.size(), 1);
    EXPECT_TRUE(dialog.requests[0].confirmOverwrite);
    EXPECT_EQ(dialog.requests[0].defaultSuffix, "vcf");
    const QByteArray bytes = testsupport::readFile(folder.file("out.vcf"));
    EXPECT_TRUE(bytes.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"));
    EXPECT_EQ(bytes.count("BEGIN:VCARD"), 2);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().caption, "SUCCESS");
    EXPECT_EQ(shown.last().message, "Process completed!\n\nFilename: " + folder.file("out.vcf"));
    // A vCard export clears the unsaved flag and leaves no status text, while CSV exports leave
    // the flag set.
    EXPECT_FALSE(ws().book().unsavedChanges());
    EXPECT_EQ(status(), "");

    action("vcard40Action")->trigger();
    EXPECT_FALSE(action("quotedPrintableAction")->isEnabled());
    EXPECT_FALSE(action("quotedPrintableAction")->isChecked());
    EXPECT_EQ(ws().settings().VCardVersion(), "4.0");
}

TEST_F(MainWindowFixture, CsvExportsWriteTheListedRowsInTheirLayout)
{
    SaveAnswers dialog;
    start();
    seed({{"Ann", "", "Lee"}, {"Bob", "", ""}});
    ws().book().setUnsavedChanges(true);
    // The search narrows the list to Ann, and both CSV exports write only the listed rows.
    w<QLineEdit>("searchEdit")->setText("ann");
    QTest::keyClick(w<QLineEdit>("searchEdit"), Qt::Key_Return);
    settle();

    dialog.paths << folder.file("google.csv") << folder.file("excel.csv");
    action("googleCsvAction")->trigger();
    action("excelCsvAction")->trigger();
    EXPECT_EQ(dialog.requests[0].defaultSuffix, "csv");
    const QByteArray google = testsupport::readFile(folder.file("google.csv"));
    // The Google layout starts with the UTF-8 byte order mark, the Excel one with the UTF-16
    // little-endian mark.
    EXPECT_TRUE(google.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(google.contains("Ann"));
    EXPECT_FALSE(google.contains("Bob")); // only the listed contacts
    EXPECT_TRUE(testsupport::readFile(folder.file("excel.csv")).startsWith("\xFF\xFE"));
    EXPECT_TRUE(ws().book().unsavedChanges()); // CSV exports leave it
}

TEST_F(MainWindowFixture, FailedWriteKeepsTheEarlierFileAndTheWindow)
{
    SaveAnswers dialog;
    start();
    seed({{"Ann", "", "Lee"}});
    ws().book().setUnsavedChanges(true);
    QDir(folder.path()).mkdir("adir");

    // The chosen path is a folder, so the write fails: the window refuses to close, the error
    // names the path and the book stays unsaved.
    dialog.paths << folder.file("adir");
    answers << Answer::Yes;
    EXPECT_FALSE(form->close()); // Yes, then the write fails
    EXPECT_EQ(shown.last().caption, "ERROR");
    EXPECT_TRUE(shown.last().message.contains("adir"));
    EXPECT_TRUE(ws().book().unsavedChanges());

    // With no path queued, the save dialog is cancelled; the window stays open and the database
    // file remains.
    answers << Answer::Yes; // Yes, then the save dialog is cancelled
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(QFileInfo::exists(ws().DatabaseFile()));

    const QString db = ws().DatabaseFile();
    dialog.paths << folder.file("keep.vcf");
    answers << Answer::Yes; // Yes, then a save: the window closes
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFileInfo::exists(folder.file("keep.vcf")));
    // Once the save succeeds the window closes and its database file is removed.
    EXPECT_FALSE(QFileInfo::exists(db));
}
