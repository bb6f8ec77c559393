// The ANSI code page follows the user's language in the headless mode, as
// Windows derives it from the system locale: a Polish user's Outlook CSV is
// Windows-1250 and a Windows-1250 vCard file is read in it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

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

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/config")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(
        bin, {QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"), format, input.fileName()});
    Outcome run;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = p.exitCode();
    run.output = p.readAllStandardOutput();
    run.errors = p.readAllStandardError();
    return run;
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
        ASSERT_EQ(run.status, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.output.contains(c.expected)) << run.output.toStdString();
    }
}
