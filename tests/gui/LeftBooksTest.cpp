// The window's start offers back the books that runs which did not end
// normally left in the data folder.
#include "MainWindowFixture.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"

#include <QFile>
#include <QFileInfo>

using MessageDialogs::Answer;

namespace {

// Adds a way to leave working databases in the test folder before start() runs, so the window's
// start finds them as a killed run would leave them.
struct LeftBooks : MainWindowFixture {
    // A working database as a killed run leaves it, holding contacts
    // "Given<n> Family<n>" for n = first...first+count-1, changed `minutesAgo`.
    QDateTime leaveBook(const QString &name, int first, int count, int minutesAgo)
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), path));
        // The copy is given owner read and write rights, so the database below can write to it
        // whatever rights the copied file had.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
            // The inner block ends the transaction and the database before the file time is set,
            // so no later write moves that time again.
            Database db;
            db.setFile(path);
            Transaction transaction(db);
            // Contact numbers run from first to first+count-1, so first 5 with count 1 gives
            // contact 5 alone; each contact gets a FirstName and a LastName row in book 1.
            for (int n = first; n < first + count; ++n) {
                for (const auto &[type, value] : {std::pair {"FirstName", "Given"}, {"LastName", "Family"}}) {
                    db.prepare("insert into CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) values (1, ?, ?, ?);")
                        .bind(1, n)
                        .bind(2, QString::fromLatin1(type))
                        .bind(3, QString::fromLatin1(value) + QString::number(n))
                        .run();
                }
            }
            transaction.commit();
        }
        // The time goes back 60 seconds per minute asked for, so 30 gives 1800 seconds; it is
        // returned so a test can format it as the question does.
        const QDateTime changed = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
        QFile f(path);
        // The file has to be open before its modification time can be set.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(changed, QFileDevice::FileModificationTime));
        return changed;
    }
};

} // namespace

// US English is the default only while start() runs, so the count reads 1,234 and the time has a
// known form; the old default is put back for later tests.
TEST_F(LeftBooks, TheQuestionNamesTimeAndCountAndYesRestores)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime changed = leaveBook("books.db", 1, 1234, 30);
    answers << Answer::Yes;
    start();
    QLocale::setDefault(before);

    ASSERT_EQ(shown.size(), 1);
    // Formatted with the same locale and the short form, this must match the time written in the
    // question.
    const QString when = QLocale(QLocale::English, QLocale::UnitedStates).toString(changed, QLocale::ShortFormat);
    EXPECT_EQ(shown[0].message,
        "Cardwright was not closed properly. A working book from " + when
            + " holds 1,234 contacts that may not have been exported. Restore them?");
    EXPECT_EQ(shown[0].caption, "Confirmation");
    EXPECT_EQ(shown[0].buttonCaptions, (QStringList {"Yes", "No", "Cancel"}));
    EXPECT_EQ(captions().size(), 1234);
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 1234, "LastName"), "Family1234");
    EXPECT_TRUE(ws().book().unsavedChanges());
    EXPECT_FALSE(QFileInfo::exists(folder.file("books.db")));
}

// Newest first; Cancel keeps the book asked about and every later one, and
// asks nothing more.
TEST_F(LeftBooks, NewestFirstAndCancelStopsAsking)
{
    // Ages of 60, 10 and 30 minutes give the order books (2).db, books (3).db, books.db; the first
    // No brings a delete question, the second No keeps that book, and Cancel on books (3).db means
    // books.db is never asked about.
    leaveBook("books.db", 1, 1, 60);
    leaveBook("books (2).db", 1, 2, 10);
    leaveBook("books (3).db", 1, 3, 30);
    answers << Answer::No << Answer::No << Answer::Cancel;
    start();
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].message.contains(" holds 2 contacts "));
    EXPECT_EQ(shown[1].message, "Delete these 2 contacts for good?");
    EXPECT_EQ(shown[1].buttonCaptions, (QStringList {"Yes", "No"}));
    EXPECT_TRUE(shown[2].message.contains(" holds 3 contacts "));
    for (const char *kept : {"books.db", "books (2).db", "books (3).db"})
        EXPECT_TRUE(QFileInfo::exists(folder.file(kept))) << kept;
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_FALSE(ws().book().unsavedChanges());
}

// Two books restored and the files of the command line imported after
// them: every contact gets a number of its own.
TEST_F(LeftBooks, RestoredBooksComeBeforeTheCommandLineFiles)
{
    // books (2).db is newer, so its contact 5 is restored first and keeps 5; the older book's 1
    // and 2 then become 6 and 7, and the imported card becomes 8.
    leaveBook("books.db", 1, 2, 20);
    leaveBook("books (2).db", 5, 1, 10);
    testsupport::writeFile(
        folder.file("new.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nEND:VCARD\r\n");
    answers << Answer::Yes << Answer::Yes;
    form = MainWindow::Open({"cardwright", folder.file("new.vcf")}, folder.options());
    // Restoring and importing run after the window opens, so the checks poll for up to ten
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(captions().size(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(form->Idle(), 10000);

    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 5, "FirstName"), "Given5"); // kept its number
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 6, "FirstName"), "Given1");
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 7, "FirstName"), "Given2");
    EXPECT_EQ(ws().GetContactValue(ws().book().activeBookNo(), 8, "FirstName"), "Ann");
    EXPECT_FALSE(QFileInfo::exists(folder.file("books.db")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("books (2).db")));
}
