// The window started as the program starts it: files from the command line,
// list loads and closing while their import runs.
#include "MainWindowFixture.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

// A vCard file of `count` contacts named "Given<n> Family<n>".
QByteArray manyCards(int count)
{
    QByteArray bytes;
    bytes.reserve(count * 80);
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(5, '0');
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family" + n + ";Given" + n + ";;;\r\nFN:Given" + n + " Family" + n
            + "\r\nEND:VCARD\r\n";
    }
    return bytes;
}

// Lets the command-line timer start the import, then waits for its end.
void waitForCommandLineImport(MainWindowFixture &f)
{
    QTRY_VERIFY_WITH_TIMEOUT(f.form->ImportRunning() || f.captions().size() > 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->ImportRunning(), 120000);
    MainWindowFixture::settle();
}

} // namespace

// The CSV import queues a list load while the vCard import is about to
// start; the load waits for the import instead of sharing its connection.
TEST_F(MainWindowFixture, CommandLineCsvAndLargeVCardFileAreBothImported)
{
    constexpr int kCards = 20000;
    testsupport::writeFile(folder.file("people.csv"), "Carl Sv,Carl,,Sv\r\nDora Ek,Dora,,Ek\r\n");
    testsupport::writeFile(folder.file("many.vcf"), manyCards(kCards));
    form = MainWindow::Open({"cardwright", folder.file("people.csv"), folder.file("many.vcf")}, folder.options());
    ASSERT_TRUE(form->isVisible());
    waitForCommandLineImport(*this);

    const QStringList rows = captions();
    EXPECT_EQ(rows.size(), kCards + 2);
    EXPECT_TRUE(rows.contains("Carl Sv"));
    EXPECT_TRUE(rows.contains("Dora Ek"));
    EXPECT_TRUE(rows.contains("Given19999 Family19999"));
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 1, "FirstName"), "Carl"); // CSV first
    EXPECT_TRUE(status().startsWith("Elapsed Time: ")) << status().toStdString();
    EXPECT_TRUE(shown.isEmpty());
}

// The panel shows a blank contact after a CSV import, so Save makes a new
// contact and leaves the imported ones alone.
TEST_F(MainWindowFixture, SaveAfterCommandLineCsvImportAddsANewContact)
{
    testsupport::writeFile(folder.file("people.csv"), "Carl Sv,Carl,,Sv\r\nDora Ek,Dora,,Ek\r\n");
    form = MainWindow::Open({"cardwright", "--", folder.file("people.csv")}, folder.options());
    QTRY_COMPARE_WITH_TIMEOUT(captions().size(), 2, 5000);
    EXPECT_EQ(ws().book().activeContactNo(), 0);

    w<QLineEdit>("firstNameEdit")->setText("Eva");
    w<QPushButton>("saveButton")->click();
    settle();
    EXPECT_EQ(captions(), (QStringList {"Carl Sv", "Dora Ek", "Eva"}));
    EXPECT_EQ(ws().book().activeContactNo(), 3);
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 2, "FirstName"), "Dora");
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 2, "LastName"), "Ek");
}

// Ctrl+Q while the import runs: the close waits for the import, finishes it
// once, and then asks the close question as usual.
TEST_F(MainWindowFixture, CtrlQDuringAnImportFinishesItOnceThenAsks)
{
    const struct {
        int answer;
        bool closes;
    } cases[] = {{Answer::Cancel, false}, {Answer::No, true}};
    testsupport::writeFile(folder.file("many.vcf"), manyCards(20000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        start();
        ws().book().setUnsavedChanges(true);
        const QString db = ws().DatabaseFile();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        shown.clear();

        w<QLineEdit>("searchEdit")->setText("x"); // clearing it asks for a list load
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder.file("many.vcf"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QCoreApplication::sendEvent(form.get(), &drop);
        ASSERT_TRUE(form->ImportRunning());
        w<QLineEdit>("searchEdit")->clear();

        answers << c.answer;
        QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(form->ImportRunning());
        // The import's own end signal and the load asked for during the
        // import arrive now: neither may touch a closed window's database.
        settle();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].message, "Do you want to save the file before exiting?");
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(QFileInfo::exists(db), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(captions().size(), 20000);
        }
        form.reset();
    }
}
