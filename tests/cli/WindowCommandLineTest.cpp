// The window's command line as a user meets it without a display or with
// a mistyped option: a message and an exit status instead of a crash, and
// --version and --help anywhere.
#include "ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using clitest::Outcome;

// The whole standard error expected when no display opens; it is compared exactly, so any change
// of wording or of the final newline fails.
const QByteArray kNoDisplay
    = "cardwright: cannot open a display. Use --export to convert files without a window (see --help).\n";

// The program with the variables given and none of the display ones.
Outcome run(const QStringList &arguments, const QList<std::pair<const char *, const char *>> &variables = {})
{
    // The home folder is removed only when run returns, after clitest::Run has waited for the
    // program. The program also runs inside it, so a relative output such as out.vcf lands there.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping these four leaves the program with no display hint from the test's own session.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // Inserted after the removals, so a case can bring back DISPLAY or QT_QPA_PLATFORM with a
    // value of its own.
    for (const auto &[name, value] : variables)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return clitest::Run(QStringLiteral(CW_CARDWRIGHT_BIN), arguments, env, home.path());
}

} // namespace

TEST(WindowCommandLine, WithoutADisplayTheWindowSaysSoAndEndsWithStatus1)
{
    const QString vcf = QStringLiteral(CW_TEST_DATA_DIR "/cli/v40.vcf");
    // Each case is an environment and arguments under which no display can open. ":987" stands for
    // an X display that no server answers, given either as a variable or through the -display
    // argument.
    const struct {
        const char *name;
        QList<std::pair<const char *, const char *>> variables;
        QStringList arguments;
    } cases[] = {
        {"no display at all", {}, {vcf}},
        {"no file either", {}, {}},
        {"an X display no server answers", {{"DISPLAY", ":987"}}, {vcf}},
        {"xcb named without a display", {{"QT_QPA_PLATFORM", "xcb"}}, {vcf}},
        {"-display of no server", {{"QT_QPA_PLATFORM", "xcb"}}, {"-display", ":987", vcf}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.arguments, c.variables);
        // Every case, including the one without a file, must end with status 1, exactly kNoDisplay
        // on standard error and nothing on standard output.
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.toStdString(), kNoDisplay.toStdString());
        EXPECT_TRUE(o.out.isEmpty());
    }
}

TEST(WindowCommandLine, VersionAndHelpNeedNoDisplay)
{
    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("Cardwright ")) << version.out.toStdString();
    // Both spellings must print the usage on standard output with status 0 and leave standard
    // error empty.
    for (const char *help : {"--help", "-h"}) {
        const Outcome o = run({QString::fromLatin1(help)});
        EXPECT_EQ(o.status, 0) << help;
        EXPECT_TRUE(o.out.startsWith("Usage: cardwright")) << o.out.toStdString();
        EXPECT_TRUE(o.err.isEmpty());
    }
}

// A mistyped option gets the message and usage of the headless mode and
// status 2, before the display is looked at.
TEST(WindowCommandLine, UnknownOptionsAreUsageErrors)
{
    const QString vcf = QStringLiteral(CW_TEST_DATA_DIR "/cli/v40.vcf");
    // The --export run is the reference. Its standard error from the first blank line on is the
    // usage that every case below must repeat.
    const Outcome headless = run(
        {QStringLiteral("--export"), QStringLiteral("out.vcf"), QStringLiteral("--fromat"), QStringLiteral("x"), vcf});
    ASSERT_EQ(headless.status, 2);
    ASSERT_TRUE(headless.err.startsWith("cardwright: Unknown option 'fromat'.\n\nUsage: cardwright"))
        << headless.err.toStdString();

    // Neither the offscreen platform, nor a file placed before the option, nor Qt's own -platform
    // argument may change the outcome.
    const struct {
        QStringList arguments;
        QList<std::pair<const char *, const char *>> variables;
        const char *option;
    } cases[] = {
        {{"--fromat", "x", vcf}, {}, "fromat"},
        {{"--fromat", "x", vcf}, {{"QT_QPA_PLATFORM", "offscreen"}}, "fromat"},
        {{vcf, "-v"}, {}, "v"},
        {{"-platform", "offscreen", "--nosuch", vcf}, {}, "nosuch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome o = run(c.arguments, c.variables);
        EXPECT_EQ(o.status, 2);
        // The option is quoted without its dashes: for "-v" the expected text is "cardwright:
        // Unknown option 'v'." followed by the headless usage from its first "\n\n" on.
        EXPECT_EQ(o.err,
            "cardwright: Unknown option '" + QByteArray(c.option) + "'."
                + headless.err.mid(headless.err.indexOf("\n\n")));
        EXPECT_TRUE(o.out.isEmpty());
    }
}
