// What a headless run leaves in the temporary folder when it is stopped by a
// signal or killed, and what the next run clears away; and the password
// file's mode. The built program runs as a user runs it, with its own
// TMPDIR.
#include "ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

using clitest::Outcome;

constexpr int kTimeoutMs = 120000;

// Enough cards that the import is still running when the test signals it.
QByteArray manyCards(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Name" + QByteArray::number(i) + ";Given;;;\r\nFN:Given Name"
            + QByteArray::number(i) + "\r\nTEL;TYPE=CELL:+1 555 " + QByteArray::number(i)
            + "\r\nNOTE:a note long enough to make the export take a while\r\nEND:VCARD\r\n";
    return text;
}

class HeadlessScratch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_input = std::make_unique<QTemporaryDir>();
        QFile f(s_input->filePath(QStringLiteral("many.vcf")));
        if (!f.open(QIODevice::WriteOnly) || f.write(manyCards(40000)) < 0)
            FAIL() << "cannot write the input";
    }
    static void TearDownTestSuite() { s_input.reset(); }

    static QString input() { return s_input->filePath(QStringLiteral("many.vcf")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = clitest::HeadlessEnvironment(m_home.path());
        env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
        return env;
    }

    void start(QProcess &p, const QStringList &arguments) const
    {
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(m_work.path());
        p.start(QStringLiteral(CW_CARDWRIGHT_BIN), arguments);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    Outcome run(const QStringList &arguments) const
    {
        return clitest::Run(QStringLiteral(CW_CARDWRIGHT_BIN), arguments, environment(), m_work.path(), kTimeoutMs);
    }

    // The scratch folders in the run's temporary folder.
    QStringList scratchFolders() const
    {
        return QDir(m_tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QStringList leftInTmp() const
    {
        return QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Waits until a scratch database exists beside `known` folders: the
    // run is importing. Returns its folder, or an empty text.
    QString waitForScratchDatabase(const QStringList &known = {}) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            for (const QString &folder : scratchFolders()) {
                if (!known.contains(folder) && QFile::exists(m_tmp.filePath(folder + QStringLiteral("/books.db"))))
                    return folder;
            }
            QThread::msleep(20);
        }
        return {};
    }

    QString work(const QString &name) const { return m_work.filePath(name); }

    static std::unique_ptr<QTemporaryDir> s_input;
    QTemporaryDir m_work;
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;
};

std::unique_ptr<QTemporaryDir> HeadlessScratch::s_input;

} // namespace

TEST_F(HeadlessScratch, ASignalledRunRemovesItsScratchFolderAndWritesNothing)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess p;
        start(p, {QStringLiteral("--export"), work(QStringLiteral("out.vcf")), input()});
        ASSERT_FALSE(waitForScratchDatabase().isEmpty()) << "no scratch database appeared";
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(kTimeoutMs));
        // It ends by the signal it was sent, as without the handler.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardError().toStdString();
        EXPECT_EQ(leftInTmp(), QStringList());
        EXPECT_FALSE(QFile::exists(work(QStringLiteral("out.vcf"))));
    }
}

// `--export - | head`: the closed pipe ends the run, and nothing stays.
TEST_F(HeadlessScratch, AClosedPipeRemovesTheScratchFolder)
{
    QProcess shell;
    shell.setProcessEnvironment(environment());
    shell.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("\"$0\" --export - --format vcf30 \"$1\" | head -c 1000 >/dev/null"),
            QStringLiteral(CW_CARDWRIGHT_BIN), input()});
    ASSERT_TRUE(shell.waitForFinished(kTimeoutMs));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(leftInTmp(), QStringList());
}

// A run killed outright cannot clean up; the next run removes its folder,
// but never the folder of a run still going.
TEST_F(HeadlessScratch, TheNextRunRemovesTheFoldersOfKilledRunsOnly)
{
    QProcess killed;
    start(killed, {QStringLiteral("--export"), work(QStringLiteral("killed.vcf")), input()});
    const QString killedFolder = waitForScratchDatabase();
    ASSERT_FALSE(killedFolder.isEmpty());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kTimeoutMs));
    ASSERT_EQ(scratchFolders(), QStringList {killedFolder});

    QProcess running;
    start(running, {QStringLiteral("--export"), work(QStringLiteral("running.vcf")), input()});
    const QString runningFolder = waitForScratchDatabase({killedFolder});
    ASSERT_FALSE(runningFolder.isEmpty());
    // Held still, so it is surely running while the next run starts.
    ::kill(pid_t(running.processId()), SIGSTOP);

    const QString small = work(QStringLiteral("small.vcf"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(manyCards(1));
    }
    const Outcome o = run({QStringLiteral("--export"), work(QStringLiteral("out.vcf")), small});
    EXPECT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(scratchFolders(), QStringList {runningFolder});

    ::kill(pid_t(running.processId()), SIGTERM);
    ::kill(pid_t(running.processId()), SIGCONT);
    ASSERT_TRUE(running.waitForFinished(kTimeoutMs));
    EXPECT_EQ(leftInTmp(), QStringList());
}

// A password file others may read or write is refused before anything is
// read or sent; the message tells how to make it private.
TEST_F(HeadlessScratch, PasswordFileMustBePrivate)
{
    const QString small = work(QStringLiteral("small.vcf"));
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(manyCards(1));
    }
    const QString password = work(QStringLiteral("pw.txt"));
    {
        QFile f(password);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret\n");
    }
    const struct {
        QFileDevice::Permissions mode;
        bool accepted;
    } cases[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, true},
        {QFileDevice::ReadOwner, true},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, false},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup, false},
        {QFileDevice::ReadOwner | QFileDevice::ReadOther, false},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther,
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        ASSERT_TRUE(QFile::setPermissions(password, c.mode));
        QFile::remove(work(QStringLiteral("out.vcf")));
        const Outcome o = run(
            {QStringLiteral("--export"), work(QStringLiteral("out.vcf")), QStringLiteral("--password-file"), password, small});
        if (c.accepted) {
            EXPECT_EQ(o.status, 0) << o.err.toStdString();
            EXPECT_TRUE(QFile::exists(work(QStringLiteral("out.vcf"))));
        } else {
            EXPECT_EQ(o.status, 1);
            EXPECT_TRUE(o.err.contains("chmod 600")) << o.err.toStdString();
            EXPECT_FALSE(o.err.contains("secret"));
            EXPECT_FALSE(QFile::exists(work(QStringLiteral("out.vcf"))));
        }
    }
    EXPECT_EQ(leftInTmp(), QStringList());
}
