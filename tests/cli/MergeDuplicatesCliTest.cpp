// --merge-duplicates run as a user runs it: the built program, from a copy
// in a throw-away program folder, against golden files of what it writes
// and says.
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

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome run(const QStringList &arguments)
{
    QTemporaryDir program;
    QTemporaryDir home;
    const QString bin = program.filePath(QStringLiteral("cardwright"));
    if (!QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), bin)
        || !QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), program.filePath(QStringLiteral("empty.db"))))
        return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(bin, arguments);
    Outcome o;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return o;
    o.status = p.exitCode();
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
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
