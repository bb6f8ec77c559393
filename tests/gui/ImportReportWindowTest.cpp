// The import report as the user reaches it: the count in the status bar,
// the File menu item and the status-bar button, one section per file.
#include "MainWindowFixture.h"
#include "gui/FileDialogs.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Full path of a file among the report test data.
QString reportData(const char *name)
{
    return QDir(QStringLiteral(CW_TEST_DATA_DIR "/report")).filePath(QString::fromLatin1(name));
}

// The first wait passes once the import has started or has already filled the list, so the second
// wait cannot pass before the import begins; the second then waits up to ten seconds for it to
// end.
void waitForImport(MainWindowFixture &f)
{
    QTRY_VERIFY_WITH_TIMEOUT(f.form->ImportRunning() || f.captions().size() > 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->ImportRunning(), 10000);
    MainWindowFixture::settle();
}

} // namespace

TEST_F(MainWindowFixture, ImportReportShowsASectionPerLoadedFileAndSavesAsText)
{
    QStringList chosen = {reportData("lovelace40.vcf"), reportData("babbage21.vcf"), reportData("unreadable.vcf")};
    const QString saved = folder.file("report.txt");
    // A Save request gets the report path; any other request gets the chosen files once, as
    // std::exchange leaves an empty list for later dialogs.
    FileDialogs::SetTestHandler([&](const FileDialogs::Request &r) {
        if (r.kind == FileDialogs::Request::Save)
            return QStringList {saved};
        return std::exchange(chosen, {});
    });
    start();
    EXPECT_EQ(w<QLabel>("ImportCountPanel")->text(), "0 contacts imported");
    action("loadVCardsAction")->trigger();
    waitForImport(*this);
    // The unreadable file still raises its single warning while the other two load.
    ASSERT_EQ(shown.size(), 1); // the unreadable file's warning, as before
    EXPECT_TRUE(status().startsWith("Elapsed Time: ")) << status().toStdString();
    EXPECT_EQ(w<QLabel>("ImportCountPanel")->text(), "3 contacts imported");
    EXPECT_EQ(form->findChild<QWidget *>("ImportReportForm"), nullptr); // never opens by itself

    action("importReportAction")->trigger();
    settle();
    auto *report = w<QWidget>("ImportReportForm");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(report->isModal());
    auto *memo = w<QPlainTextEdit>("MemoReport");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_TRUE(memo->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QString text = memo->toPlainText();
    // Each entry pairs a file with one line that must lie inside that file's own section, not
    // merely somewhere in the report.
    const struct {
        const char *file;
        const char *line; // one line the file's section holds
    } sections[] = {
        {"lovelace40.vcf", "    NICKNAME: 1"},
        {"lovelace40.vcf", "    TEL: 2"},
        {"babbage21.vcf", "    NOTE: 1"},
        {"babbage21.vcf", "Fall-back decoding: CHARSET=ISO-8859-1"},
        {"unreadable.vcf", "The file could not be read:"},
    };
    for (const auto &s : sections) {
        SCOPED_TRACE(s.line);
        // A section starts at its "File: " heading and ends at the next blank line, or at the end
        // of the text when none follows.
        const qsizetype at = text.indexOf("File: " + reportData(s.file) + "\n");
        ASSERT_GE(at, 0) << text.toStdString();
        const qsizetype end = text.indexOf("\n\n", at);
        // The length end + 1 - at keeps the newline that ends the section's last line: with at 0
        // and end 40 it takes 41 characters, through the newline at 40, so the wanted line is
        // still found with its newline.
        EXPECT_TRUE(text.mid(at, end < 0 ? -1 : end + 1 - at).contains(QString::fromLatin1(s.line) + "\n"))
            << text.toStdString();
    }

    // Saving writes CRLF line ends; with them removed the file equals the window's text.
    w<QPushButton>("ButtonSaveAs")->click();
    settle();
    QString written = QString::fromUtf8(testsupport::readFile(saved));
    EXPECT_TRUE(written.contains("    TEL: 2\r\n")) << written.toStdString();
    EXPECT_EQ(written.remove('\r'), text);
    w<QPushButton>("ButtonClose")->click();
    FileDialogs::SetTestHandler(nullptr);
}

// Files handed over on the command line: the CSV file's section comes with
// the vCard file's, and the status-bar button opens the same window.
TEST_F(MainWindowFixture, ImportReportCoversCommandLineCsvAndVCardFiles)
{
    // The first argument stands for the program name; the files follow it.
    form = MainWindow::Open({"cardwright", reportData("google.csv"), reportData("lovelace40.vcf")}, folder.options());
    waitForImport(*this);
    EXPECT_EQ(w<QLabel>("ImportCountPanel")->text(), "4 contacts imported");
    w<QPushButton>("ButtonReport")->click();
    settle();
    const QString text = w<QPlainTextEdit>("MemoReport")->toPlainText();
    // The CSV file's section comes first in the report.
    EXPECT_TRUE(text.startsWith("File: " + reportData("google.csv") + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("CSV header: google\n"));
    EXPECT_TRUE(text.contains("Columns skipped: Nickname\n"));
    EXPECT_TRUE(text.contains("\nFile: " + reportData("lovelace40.vcf") + "\n"));
}
