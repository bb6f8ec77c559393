// The ANSI code page follows the user's language in the headless mode, as
// Windows derives it from the system locale: a Polish user's Outlook CSV is
// Windows-1250 and a Windows-1250 vCard file is read in it.
#include "ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using clitest::Outcome;

// The program started from a copy in a throw-away program folder, with a
// throw-away home, in the given locale.
Outcome exportInLocale(const QString &locale, const QByteArray &vcard, const QString &format)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("cardwright"));
    if (!QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), bin)
        || !QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), dir.filePath(QStringLiteral("empty.db"))))
        return {};
    QFile input(dir.filePath(QStringLiteral("in.vcf")));
    if (!input.open(QIODevice::WriteOnly) || input.write(vcard) != vcard.size())
        return {};
    input.close();

    QProcessEnvironment env = clitest::HeadlessEnvironment(dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    return clitest::Run(bin,
        {QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"), format, input.fileName()}, env);
}

} // namespace

TEST(AnsiCodePageCli, FollowsTheUsersLanguage)
{
    // "Łukasiewicz" in UTF-8 and the same card in Windows-1250 (not UTF-8).
    const QByteArray utf8 = "BEGIN:VCARD\r\nN:\xC5\x81ukasiewicz;Jan\r\nEND:VCARD\r\n";
    const QByteArray cp1250 = "BEGIN:VCARD\r\nN:\xA3ukasiewicz;Jan\r\nEND:VCARD\r\n";
    const struct {
        const char *locale;
        QByteArray input;
        const char *format;
        QByteArray expected;
    } cases[] = {
        {"pl_PL.UTF-8", utf8, "outlook", "\xA3ukasiewicz"},
        {"C", utf8, "outlook", "?ukasiewicz"},
        {"pl_PL.UTF-8", cp1250, "vcf40", "N:\xC5\x81ukasiewicz;Jan"},
        {"C", cp1250, "vcf40", "N:\xC2\xA3ukasiewicz;Jan"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.format);
        const Outcome run = exportInLocale(QString::fromLatin1(c.locale), c.input, QString::fromLatin1(c.format));
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.expected)) << run.out.toStdString();
    }
}
