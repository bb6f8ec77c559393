/*
 * Checks the three ways contacts get imported: the load button or File menu with a file dialog,
 * files dropped on the window, and files named on the command line. After each import the tests
 * look at the list, the vCard version actions, the status line and any warnings shown. card()
 * builds a minimal vCard of a given version, drop() sends a drag-enter then a drop to the window
 * and expects both accepted, and waitForImport() waits for the background import to end. A file
 * dialog answer is installed before the dialog opens and removed when the test ends.
 */
#include "MainWindowFixture.h"
#include "gui/FileDialogs.h"

#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QUrl>

namespace {

QByteArray card(const char *version, const char *first, const char *last)
{
    // Lines end in CRLF; N holds last then first name, and FN joins them with a space, which the
    // list shows as the caption.
    return QByteArray("BEGIN:VCARD\r\nVERSION:") + version + "\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first + " "
        + last + "\r\nEND:VCARD\r\n";
}

void waitForImport(MainWindowFixture &f)
{
    // Waits only for the import to stop running, so it passes at once if the import has not
    // started yet.
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->ImportRunning(), 10000);
    MainWindowFixture::settle();
}

void drop(MainWindowFixture &f, const QStringList &paths)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.form.get(), &event);
    EXPECT_TRUE(event.isAccepted());
}

} // namespace

TEST_F(MainWindowFixture, LoadVCardsFollowsTheVersionOfTheFilesNotTheSetting)
{
    // One full 3.0 card with many fields; with Bob's 3.0 card and Cid's 2.1 card the loaded files
    // mix two versions.
    const QByteArray ann = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nBDAY:1990-03-15\r\n"
                           "TEL;TYPE=CELL:+1 555 0100\r\nEMAIL:ann.lee@example.com\r\nORG:Example Ltd\r\n"
                           "ADR;HOME:;;1 Main St;Springfield;IL;62701;USA\r\nURL:https://example.com\r\n"
                           "NOTE:Met at the spring fair.\r\nEND:VCARD\r\n";
    testsupport::writeFile(folder.file("a.vcf"), ann + card("3.0", "Bob", "Ray"));
    testsupport::writeFile(folder.file("b.vcf"), card("2.1", "Cid", "Moe"));
    QStringList chosen = {folder.file("a.vcf"), folder.file("b.vcf")};
    // The load must ask for several files; std::exchange hands the chosen files out once and
    // leaves an empty list, read as Cancel, for the next dialog.
    FileDialogs::SetTestHandler([&chosen](const FileDialogs::Request &r) {
        EXPECT_EQ(r.kind, FileDialogs::Request::OpenMany);
        return std::exchange(chosen, {});
    });
    start();
    w<QPushButton>("loadButton")->click();
    waitForImport(*this);
    EXPECT_EQ(captions(), (QStringList {"Ann Lee", "Bob Ray", "Cid Moe"}));
    // With 3.0 and 2.1 files loaded, the 2.1 action ends up checked, and quoted-printable stays
    // available.
    EXPECT_TRUE(action("vcard21Action")->isChecked());
    EXPECT_TRUE(action("quotedPrintableAction")->isEnabled());
    // Only the menu follows the loaded files; the stored setting stays empty.
    EXPECT_EQ(ws().settings().VCardVersion(), ""); // the stored choice is untouched
    // The elapsed time has three decimals after a point or a comma, as the locale writes it.
    EXPECT_TRUE(QRegularExpression(R"(^Elapsed Time: \d+[.,]\d{3} sec$)").match(status()).hasMatch())
        << status().toStdString();
    EXPECT_FALSE(w<QProgressBar>("progressBar")->isVisibleTo(form.get()));
    EXPECT_EQ(ws().book().activeContactNo(), 0); // still the blank contact the panel shows
    EXPECT_FALSE(ws().book().unsavedChanges());
    list()->selectRow(0);
    screenshot("main-window");

    // The handler now returns no files, which the window treats as a cancelled dialog.
    action("loadVCardsAction")->trigger(); // cancelled dialog: nothing changes
    settle();
    EXPECT_EQ(captions().size(), 3);
    FileDialogs::SetTestHandler(nullptr);
}

TEST_F(MainWindowFixture, DroppedFilesAreOneImportWhateverTheirExtension)
{
    testsupport::writeFile(folder.file("one.vcf"), card("4.0", "Ann", "Lee"));
    testsupport::writeFile(folder.file("two.txt"), card("4.0", "Bob", "Ray"));
    // The CSV line yields no contact here, while the vCard in a .txt file is imported.
    testsupport::writeFile(folder.file("three.csv"), "Cid,Cid,,Moe\r\n");
    start();
    drop(*this, {folder.file("one.vcf"), folder.file("two.txt"), folder.file("three.csv")});
    waitForImport(*this);
    EXPECT_EQ(captions(), (QStringList {"Ann Lee", "Bob Ray"}));
    // The 4.0 files check the 4.0 action, under which quoted-printable is not available.
    EXPECT_TRUE(action("vcard40Action")->isChecked());
    EXPECT_FALSE(action("quotedPrintableAction")->isEnabled());
    // The list's splitter is enabled again once the import has ended.
    EXPECT_TRUE(w<QSplitter>("listSplitter")->isEnabled());
}

TEST_F(MainWindowFixture, CommandLineImportsCsvFirstThenAllVCardsTogether)
{
    testsupport::writeFile(folder.file("a.vcf"), card("3.0", "Vera", "Card"));
    testsupport::writeFile(folder.file("b.csv"), "Full,Carl,,Sv\r\n");
    testsupport::writeFile(folder.file("c.VCF"), card("3.0", "Val", "Two"));
    testsupport::writeFile(folder.file("d.txt"), card("3.0", "Not", "Me"));
    // The .vcf file and the upper-case .VCF file are imported, along with the CSV file; the
    // missing file and the .txt file add no contact and raise no warning.
    form = MainWindow::Open({"cardwright", folder.file("a.vcf"), folder.file("b.csv"), folder.file("missing.vcf"),
                              folder.file("c.VCF"), folder.file("d.txt")},
        folder.options());
    // Gives the window time to start the command-line import, since waitForImport returns at once
    // while none is running.
    QTest::qWait(200);
    waitForImport(*this);
    EXPECT_EQ(captions(), (QStringList {"Carl Sv", "Val Two", "Vera Card"}));
    // The CSV contact was stored first, so it has the lowest number.
    EXPECT_EQ(ws().GetContactValue(1, 1, "FirstName"), "Carl");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(MainWindowFixture, EmptyAndUndecodableFilesWarnAndTheOthersStillImport)
{
    testsupport::writeFile(folder.file("empty.vcf"), "");
    // Two bytes that read as a UTF-16 mark, followed by a single byte.
    testsupport::writeFile(folder.file("odd.vcf"), QByteArray("\xFF\xFE\x41", 3)); // UTF-16 with an odd length
    testsupport::writeFile(folder.file("good.vcf"), card("3.0", "Ann", "Lee"));
    start();
    drop(*this, {folder.file("empty.vcf"), folder.file("odd.vcf"), folder.file("good.vcf")});
    waitForImport(*this);
    // Each bad file raises its own warning, and the good file is still imported.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].message,
        "The file is empty!\n\nFilename: " + folder.file("empty.vcf")
            + "\n\nVerify that the file has not been corrupted and that the file extension matches the format of "
              "the file.");
    EXPECT_EQ(shown[1].caption, "WARNING");
    EXPECT_EQ(captions(), QStringList {"Ann Lee"});
}
