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

// Two groups agree and are merged (one by name, one by e-mail with a
// contact that has no name); two John Does with different birthdays are
// left for review; shared role addresses and a fax number match nothing.
TEST(MergeDuplicatesCli, MergesTheGroupsWithoutConflictsAsTheGoldenFilesSay)
{
    const Outcome o = run({"--export", "-", "--format", "vcf30", "--merge-duplicates", kFixture});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(o.err, readAll(QStringLiteral(CW_TEST_DATA_DIR "/cli/duplicates.golden.txt")));
    EXPECT_EQ(o.out, readAll(QStringLiteral(CW_TEST_DATA_DIR "/cli/duplicates.golden.vcf")));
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
