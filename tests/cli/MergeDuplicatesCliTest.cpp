// --merge-duplicates run as a user runs it: the built program, from a copy
// in a throw-away program folder, against golden files of what it writes
// and says.
#include "ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using clitest::Outcome;

Outcome run(const QStringList &arguments)
{
    QTemporaryDir program;
    QTemporaryDir home;
    const QString bin = program.filePath(QStringLiteral("cardwright"));
    if (!QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), bin)
        || !QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), program.filePath(QStringLiteral("empty.db"))))
        return {};
    return clitest::Run(bin, arguments, clitest::HeadlessEnvironment(home.path()));
}

const QString kFixture = QStringLiteral(CW_TEST_DATA_DIR "/cli/duplicates.vcf");

} // namespace

// The two Marie Duponts agree and are merged; two John Does with different
// birthdays, and a contact without a name that shares only an e-mail
// address with Ann Lee, are left for review; shared role addresses and a
// fax number match nothing.
TEST(MergeDuplicatesCli, MergesTheGroupsWithoutConflictsAsTheGoldenFilesSay)
{
    const Outcome o = run({"--export", "-", "--format", "vcf30", "--merge-duplicates", kFixture});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(o.err, readAll(QStringLiteral(CW_TEST_DATA_DIR "/cli/duplicates.golden.txt")));
    EXPECT_EQ(o.out, readAll(QStringLiteral(CW_TEST_DATA_DIR "/cli/duplicates.golden.vcf")));
}

// Four people whose numbers in four countries end in the same digits stay
// four people; the copies of two of them are merged into them; two
// namesakes at two firms are left for review.
TEST(MergeDuplicatesCli, MergesCopiesButNeverTwoPeople)
{
    const Outcome o = run({"--export", "-", "--format", "vcf30", "--merge-duplicates",
        QStringLiteral(CW_TEST_DATA_DIR "/cli/people.vcf")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    // Which of two equal names is listed first is not defined: the number
    // shown is the first one's, in its own form.
    const QStringList lines = QString::fromUtf8(o.err).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << o.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Merged 2 contacts: José García Lorca (same name as José García Lorca; same phone "
                                    "as José García Lorca: +34"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Merged 2 contacts: Jürgen Schmidt (same name as Jürgen Schmidt; same phone as "
                                    "Jürgen Schmidt: +49"))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Groups left for review: 1");
    const QString out = QString::fromUtf8(o.out);
    EXPECT_EQ(out.count("BEGIN:VCARD"), 6);
    for (const char *name : {"FN:José García Lorca", "FN:Jürgen Schmidt", "FN:Marie Dupont", "FN:Văn An Nguyễn"})
        EXPECT_EQ(out.count(QString::fromUtf8(name)), 1) << name;
    EXPECT_EQ(out.count("FN:John Smith"), 2);
    EXPECT_TRUE(out.contains("jose@example.es"));
    EXPECT_TRUE(out.contains("Example GmbH"));
}

TEST(MergeDuplicatesCli, WithoutTheOptionNothingIsMerged)
{
    const Outcome o = run({"--export", "-", "--format", "vcf30", kFixture});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    EXPECT_EQ(o.out.count("BEGIN:VCARD"), 10);
    const Outcome help = run({"--help"});
    EXPECT_TRUE(help.out.contains("--merge-duplicates")) << help.out.toStdString();
}
