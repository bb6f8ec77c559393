/*
 * Tests the restart script helper: ShellQuote turns a path into one single-quoted shell word, Text
 * builds a POSIX shell script that pauses and then execs that word, and Write stores the script as
 * start.sh in a given folder and returns its path. The written script is run under /bin/sh against
 * a program whose folder name is full of shell metacharacters. Further checks cover that an older
 * start.sh is replaced and that an unwritable folder throws std::runtime_error.
 */
#include "core/app/RestartScript.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(RestartScript, QuotesThePathAsOneShellWord)
{
    // An embedded single quote closes the word, adds an escaped quote and reopens it, so it's
    // becomes 'it'\''s'; $(...), backticks, semicolons and double quotes need nothing, being
    // literal inside single quotes.
    const struct {
        const char *path;
        const char *quoted;
    } cases[] = {
        {"/opt/cardwright/cardwright", "'/opt/cardwright/cardwright'"},
        {"/home/a b/c", "'/home/a b/c'"},
        {"/x/it's", "'/x/it'\\''s'"},
        {"/x/$(rm -rf ~)`id`;\"q\"", "'/x/$(rm -rf ~)`id`;\"q\"'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RestartScript::ShellQuote(c.path), QByteArray(c.quoted)) << c.path;

    // The script must begin with the shebang, wait a second, then exec the quoted path, and use LF
    // only, since /bin/sh would keep a CR as part of the last word.
    const QByteArray text = RestartScript::Text(QStringLiteral("/opt/cw/cardwright"));
    EXPECT_TRUE(text.startsWith("#!/bin/sh\n"));
    EXPECT_TRUE(text.contains("\nsleep 1\nexec '/opt/cw/cardwright'\n"));
    EXPECT_FALSE(text.contains('\r'));
}

// The written script, run by the shell, starts exactly the program it
// names, however hostile the program's path, and nothing else.
TEST(RestartScript, RunsTheProgramAndNothingInjectedThroughItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder name holds a quote, two command substitutions, a semicolon, double quotes and a
    // newline; any of them leaking out of the quoting would create pwned or pwned2 or run another
    // path.
    const QString folder = dir.filePath(QStringLiteral("it's $(touch pwned) `touch pwned2`; \"x\"\nz"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/prog ram");
    // The program only writes started into a marker beside itself, found through $0, so the marker
    // shows that exactly this path was executed.
    testsupport::writeFile(program, "#!/bin/sh\necho started > \"$(dirname \"$0\")/marker\"\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);

    const QString script = RestartScript::Write(dir.path(), program);
    EXPECT_EQ(script, dir.filePath(QStringLiteral("start.sh")));
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // The working directory is the temporary folder, so a stray touch would land there, which the
    // loop below checks along with the program's folder.
    shell.start(QStringLiteral("/bin/sh"), {script});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

    EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/marker")), "started\n");
    EXPECT_FALSE(QFile::exists(script)); // the script removed itself
    for (const char *name : {"pwned", "pwned2"}) {
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(name)))) << name;
        EXPECT_FALSE(QFile::exists(folder + u'/' + QString::fromLatin1(name))) << name;
    }
}

TEST(RestartScript, ReplacesAnEarlierScriptAndReportsAFolderItCannotWrite)
{
    QTemporaryDir dir;
    // An existing start.sh must be overwritten with Text's output in full, and a folder that does
    // not exist must throw instead of returning a path.
    testsupport::writeFile(dir.filePath(QStringLiteral("start.sh")), "old");
    RestartScript::Write(dir.path(), QStringLiteral("/bin/true"));
    EXPECT_EQ(testsupport::readFile(dir.filePath(QStringLiteral("start.sh"))), RestartScript::Text("/bin/true"));

    EXPECT_THROW(RestartScript::Write(dir.filePath(QStringLiteral("missing/folder")), QStringLiteral("/bin/true")),
        std::runtime_error);
}
