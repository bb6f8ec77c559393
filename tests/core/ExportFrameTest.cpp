/*
 * Tests for ExportFrame, which walks a list of export rows, reads each row's contact through a
 * ContactReader and hands it to an export format. It writes either to a file by path or to an
 * already-open device. The fixture stores contacts named N1, N2, … in the active book and saves
 * them with a vCard 3.0 writer that has quoted-printable off. The tests check four things: the
 * walk rereads the row count at each progress report, edits made inside a progress callback reach
 * rows not yet written, results are the same whether contacts are read in one pass or one by one,
 * and a cancel or a failing write leaves an existing file as it was with nothing left beside it.
 */
#include "core/vcard/ExportFrame.h"

#include "core/csv/CsvWriter.h"
#include "core/model/InfoTypes.h"
#include "core/store/ContactReader.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

class ExportFrameTest : public ::testing::Test {
protected:
    Workspace &ws() { return m_ws.ws; }
    QString file(const char *name) { return m_ws.folder.file(QString::fromLatin1(name)); }

    // Gives contact k, for k from 1 to count, the first name "N<k>", so the names match the rows
    // that rowsUpTo builds. When a photo is given, every contact also gets that same Photo value,
    // which the full-disk test uses to make each card large.
    void storeContacts(int count, const QString &photo = QString())
    {
        for (int no = 1; no <= count; ++no) {
            ws().SaveContactValue(
                ws().book().activeBookNo(), no, QStringLiteral("FirstName"), QStringLiteral("N%1").arg(no));
            if (!photo.isEmpty())
                ws().SaveContactValue(ws().book().activeBookNo(), no, QStringLiteral("Photo"), photo);
        }
    }

    // One row per contact from 1 to count, named as storeContacts names it; for count 3 the rows
    // are ("N1",1), ("N2",2) and ("N3",3).
    static QList<ExportRow> rowsUpTo(int count)
    {
        QList<ExportRow> rows;
        for (int no = 1; no <= count; ++no)
            rows.append({QStringLiteral("N%1").arg(no), no});
        return rows;
    }

    // Each call builds a fresh reader and frame over the workspace database, so nothing read
    // during an earlier save carries into the next. The progress callback defaults to empty.
    ExportFrame::Result save(const QString &path, const ExportRows &rows, ExportFrame::Progress progress = {})
    {
        ContactReader reader(ws().database());
        ExportFrame frame(m_format, reader, ws().book().activeBookNo());
        frame.setProgress(std::move(progress));
        return frame.Save(path, rows);
    }

    testsupport::StartedWorkspace m_ws;
    // The format every save in this fixture uses: vCard 3.0 with the quoted-printable flag off.
    VCardWriter m_format {VCardVersion::V30, false};
};

// The reader must give, for every InfoTypes entry, what GetContactValue gives. The stored data
// covers a multi-line note, a stored empty value, a wrong-case type name, a value on a name
// labelled as not a type, a value in the next book and one on another contact. Contact 3 has
// nothing stored at all.
TEST_F(ExportFrameTest, ReaderGivesWhatSingleLookupsGive)
{
    const int book = ws().book().activeBookNo();
    ws().SaveContactValue(book, 1, QStringLiteral("FirstName"), QStringLiteral("Ann"));
    ws().SaveContactValue(book, 1, QStringLiteral("Notes"), QStringLiteral("a\r\nb"));
    ws().SaveContactValue(book, 1, QStringLiteral("Phone2"), QString());
    ws().SaveContactValue(book, 1, QStringLiteral("Nickname"), QStringLiteral("not a type"));
    ws().SaveContactValue(book, 1, QStringLiteral("firstname"), QStringLiteral("wrong case"));
    ws().SaveContactValue(book + 1, 1, QStringLiteral("LastName"), QStringLiteral("other book"));
    ws().SaveContactValue(book, 2, QStringLiteral("LastName"), QStringLiteral("other contact"));

    ContactReader reader(ws().database());
    for (const int no : {1, 2, 3}) {
        const ContactValues values = reader.Read(book, no);
        // The values are indexed in the order of InfoTypes::all(), so position i must hold the
        // value for type i.
        for (int i = 0; i < InfoTypes::kCount; ++i) {
            const QString &type = InfoTypes::all()[size_t(i)];
            EXPECT_EQ(values[i], ws().GetContactValue(book, no, type)) << no << " " << type.toStdString();
        }
    }
    // value() finds a field by its type name as well as by position.
    EXPECT_EQ(reader.Read(book, 1).value(QStringLiteral("FirstName")), QStringLiteral("Ann"));
}

TEST_F(ExportFrameTest, ListLengthIsReadAgainAsTheWalkGoes)
{
    storeContacts(100);
    QList<ExportRow> rows = rowsUpTo(100);
    // Both lambdas read the same list, so resizing rows inside the progress callback changes the
    // size and rows the frame sees from then on.
    const ExportRows live {[&rows] { return rows.size(); }, [&rows](qsizetype i) { return rows.at(i); }};
    QList<std::pair<int, int>> calls;

    // A reload during the export shrinks the list to 70 rows...
    ExportFrame::Result r = save(file("shrunk.vcf"), live, [&](int done, int total) {
        calls.append({done, total});
        // Only the first report changes the list; later reports just record their numbers.
        if (calls.size() == 1)
            rows.resize(70);
        return true;
    });
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.contacts, 70);
    // The first report comes at 64 of 100. The list is then only 70 long, so the walk stops after
    // row 70 and reports 70 as both done and total, not as 70 of 100.
    EXPECT_EQ(calls, (QList<std::pair<int, int>> {{64, 100}, {70, 70}}));
    EXPECT_EQ(readFile(file("shrunk.vcf")).count("BEGIN:VCARD"), 70);

    // ...or adds rows, which are visited too.
    rows = rowsUpTo(10);
    calls.clear();
    r = save(file("grown.vcf"), live, [&](int done, int total) {
        calls.append({done, total});
        if (calls.size() == 1)
            rows.append(rowsUpTo(100).mid(10, 5));
        return true;
    });
    EXPECT_EQ(r.contacts, 15);
    // All ten rows are done by the first report, which reads 10 of 10. The five rows appended in
    // that report are then walked and reported as 15 of 15.
    EXPECT_EQ(calls, (QList<std::pair<int, int>> {{10, 10}, {15, 15}}));
    const QByteArray grown = readFile(file("grown.vcf"));
    // The file ends with the card of row 15, so the appended rows were written after the first
    // ten.
    EXPECT_TRUE(grown.endsWith("FN:N15\r\nEND:VCARD\r\n"));
}

TEST_F(ExportFrameTest, OnePassOverTheBookWritesWhatContactByContactReadsWrite)
{
    // A list longer than one batch is served by one pass over the book; two
    // halves of at most one batch each are read contact by contact. Listed
    // out of number order, the bytes must be the same.
    const int book = ws().book().activeBookNo();
    QList<ExportRow> rows;
    for (int no = 100; no >= 1; --no) {
        ws().SaveContactValue(book, no, QStringLiteral("FirstName"), QStringLiteral("Zoë %1").arg(no));
        // Two contacts in three get a note with a line break and non-ASCII text, and every seventh
        // gets a stored empty Phone2, so the cards differ in shape.
        if (no % 3)
            ws().SaveContactValue(book, no, QStringLiteral("Notes"), QStringLiteral("a\r\nb ✓ %1").arg(no));
        if (no % 7 == 0)
            ws().SaveContactValue(book, no, QStringLiteral("Phone2"), QString());
        // (no * 37) % 100 + 1 visits each number from 1 to 100 once, because 37 and 100 share no
        // factor, in a scrambled order: no 100 gives 1, no 99 gives 64, no 98 gives 27.
        rows.append({QStringLiteral("Zoë %1").arg(no), (no * 37) % 100 + 1});
    }
    ASSERT_TRUE(save(file("whole.vcf"), ExportRows::of(rows)).written);
    ASSERT_TRUE(save(file("first.vcf"), ExportRows::of(rows.mid(0, 50))).written);
    ASSERT_TRUE(save(file("second.vcf"), ExportRows::of(rows.mid(50))).written);
    // The 50-row halves go contact by contact and the 100-row list goes in one pass. Equal bytes
    // show that both paths read the same values and keep the list's order rather than the number
    // order.
    EXPECT_EQ(readFile(file("whole.vcf")), readFile(file("first.vcf")) + readFile(file("second.vcf")));
}

TEST_F(ExportFrameTest, AnEditDuringTheWalkReachesTheRowsAfterIt)
{
    storeContacts(200);
    int calls = 0;
    const ExportFrame::Result r = save(file("edited.vcf"), ExportRows::of(rowsUpTo(200)), [&](int, int) {
        // Only on the first report: contact 150 is still ahead of the walk, while contact 10 is
        // already behind it.
        if (++calls == 1) {
            ws().SaveContactValue(
                ws().book().activeBookNo(), 150, QStringLiteral("FirstName"), QStringLiteral("Edited"));
            ws().SaveContactValue(
                ws().book().activeBookNo(), 10, QStringLiteral("FirstName"), QStringLiteral("Too late"));
        }
        return true;
    });
    ASSERT_TRUE(r.written);
    const QByteArray text = readFile(file("edited.vcf"));
    // FirstName lands in the given-name slot of N. "Edited" shows that the late edit of 150 was
    // read, and "N10" staying shows that rows already written are not gone back to.
    EXPECT_TRUE(text.contains("N:;Edited;;;\r\n"));
    EXPECT_FALSE(text.contains("N:;N150;;;\r\n"));
    EXPECT_TRUE(text.contains("N:;N10;;;\r\n"));
    EXPECT_TRUE(text.contains("N:;N200;;;\r\n"));
}

TEST_F(ExportFrameTest, CancelLeavesTheEarlierFile)
{
    storeContacts(100);
    const QString path = file("kept.vcf");
    writeFile(path, "earlier");
    // Returning false from the first report cancels the save.
    const ExportFrame::Result r = save(path, ExportRows::of(rowsUpTo(100)), [](int, int) { return false; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.written);
    // A cancel is not an error, so the message stays empty.
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(readFile(path), "earlier");
    // Only the original file matches the name pattern, so no partial output was left beside it
    // under a longer name.
    EXPECT_EQ(QDir(m_ws.folder.path()).entryList({QStringLiteral("kept.vcf*")}, QDir::Files),
        QStringList {QStringLiteral("kept.vcf")});
}

TEST_F(ExportFrameTest, UnwritablePathsGiveAnErrorNamingTheFile)
{
    storeContacts(2);
    writeFile(file("plain"), "x");
    // Three paths that cannot be opened for writing: the folder itself, a file in a folder that
    // does not exist, and a file whose parent is a regular file.
    for (const QString &path : {m_ws.folder.path(), file("missing/out.vcf"), file("plain/out.vcf")}) {
        SCOPED_TRACE(path.toStdString());
        const ExportFrame::Result r = save(path, ExportRows::of(rowsUpTo(2)));
        EXPECT_FALSE(r.written);
        EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
    }
    // The failed attempt under plain/ must leave the regular file named plain as it was.
    EXPECT_EQ(readFile(file("plain")), "x");
}

// A full disk, simulated with a file size limit: the write fails part way
// and the earlier file stays as it was.
TEST_F(ExportFrameTest, FailedWriteLeavesTheEarlierFile)
{
    // 200 contacts with a 2000-character photo each come to well over the 64 KiB limit set below,
    // so the write fails part way rather than at open.
    storeContacts(200, QString(2000, QLatin1Char('A')));
    const QString path = file("full.vcf");
    writeFile(path, "earlier");

    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, writing past the file size limit makes the write call fail instead of
    // ending the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportFrame::Result r = save(path, ExportRows::of(rowsUpTo(200)));
    // The limit is lowered only around the one save, and it is restored, along with the handler,
    // before any check runs.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.error.contains(path)) << r.error.toStdString();
    EXPECT_EQ(readFile(path), "earlier");
    EXPECT_EQ(QDir(m_ws.folder.path()).entryList({QStringLiteral("full.vcf*")}, QDir::Files),
        QStringList {QStringLiteral("full.vcf")});
}

TEST_F(ExportFrameTest, DeviceOutputMatchesTheSavedFile)
{
    storeContacts(3);
    // The check below expects this Excel layout to start with the UTF-16 little-endian byte order
    // mark.
    const CsvWriter csv = CsvWriter::ForFormat(CsvFormat::Excel, QLatin1Char(','));
    ContactReader reader(ws().database());
    ExportFrame frame(csv, reader, ws().book().activeBookNo());
    ASSERT_TRUE(frame.Save(file("a.csv"), ExportRows::of(rowsUpTo(3))).written);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Write takes an already-open device plus a name used in messages. Its bytes must equal what
    // Save puts in a file for the same rows.
    ASSERT_TRUE(frame.Write(buffer, QStringLiteral("-"), ExportRows::of(rowsUpTo(3))).written);
    EXPECT_EQ(buffer.data(), readFile(file("a.csv")));
    EXPECT_TRUE(buffer.data().startsWith("\xFF\xFE"));

    QFile full(QStringLiteral("/dev/full"));
    // /dev/full opens but fails every write; where it cannot be opened, this part is skipped.
    if (full.open(QIODevice::WriteOnly)) {
        const ExportFrame::Result r = frame.Write(full, QStringLiteral("/dev/full"), ExportRows::of(rowsUpTo(3)));
        EXPECT_FALSE(r.written);
        // The error names the device by the name passed to Write.
        EXPECT_TRUE(r.error.contains(QStringLiteral("/dev/full"))) << r.error.toStdString();
    }
}

TEST(VCardWriter, VersionFromTheExportSelector)
{
    EXPECT_EQ(VCardWriter::VersionForSelector(QStringLiteral("VCF4.0")), VCardVersion::V40);
    EXPECT_EQ(VCardWriter::VersionForSelector(QStringLiteral("VCF3.0")), VCardVersion::V30);
    EXPECT_EQ(VCardWriter::VersionForSelector(QStringLiteral("VCF2.1")), VCardVersion::V21);
    // Only an exact selector picks 3.0 or 4.0; a trailing space or lower case falls back to 2.1.
    EXPECT_EQ(VCardWriter::VersionForSelector(QStringLiteral("VCF4.0 ")), VCardVersion::V21);
    EXPECT_EQ(VCardWriter::VersionForSelector(QStringLiteral("vcf3.0")), VCardVersion::V21);
    // A 4.0 writer reports quoted-printable as off even when it is constructed with the flag on.
    EXPECT_FALSE(VCardWriter(VCardVersion::V40, true).quotedPrintable());
}

} // namespace
