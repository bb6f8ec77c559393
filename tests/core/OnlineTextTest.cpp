/*
 * Tests the online text helpers and the values sent with requests: tag extraction from reply
 * lines, scrambling text to hex under a 16-bit key and back, the hashed machine GUID read from an
 * id file, the language-region locale name, and the OS description built from os-release text and
 * kernel data. Most tests run a table of inputs and expected outputs; the GUID test writes its id
 * files into a temporary directory and rewrites them between checks.
 */
#include "core/online/OnlineText.h"

#include "core/online/RequestValues.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace OnlineText;

TEST(OnlineText, ExtractTagValue)
{
    struct Case {
        const char *line;
        const char *tag;
        const char *value;
    };
    // The line must be exactly "<tag>value</tag>" with the tag lower-cased, with no blanks or text
    // around it; the value runs from the first opening tag to the last closing tag, so
    // "<url>a</url><url>b</url>" yields "a</url><url>b".
    const Case cases[] = {
        {"<version>2.6</version>", "version", "2.6"},
        {"<version>2.6</version>", "Version", "2.6"}, // the tag name is lower-cased
        {"<Version>2.6</Version>", "version", ""},
        {" <version>2.6</version>", "version", ""},
        {"<version>2.6</version> ", "version", ""},
        {"<version>2.6</version>x", "version", ""},
        {"<url></url>", "url", ""},
        {"<url>x</url>", "url", "x"},
        {"<url>", "url", ""},
        {"<url></url", "url", ""},
        {"<url>a</url><url>b</url>", "url", "a</url><url>b"},
        {"", "url", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractTagValue(QString::fromUtf8(c.line), QString::fromUtf8(c.tag)), QString::fromUtf8(c.value))
            << c.line;
}

TEST(OnlineText, ScrambleRoundTripsAndHidesTheText)
{
    const QString texts[] = {QString(), QStringLiteral("https://www.quorbit.example/download/cardwright-2.6.zip"),
        QStringLiteral("Grüße 日本 😀"), QStringLiteral("aaaaaaaaaaaaaaaa")};
    for (const QString &text : texts) {
        for (std::uint16_t key : {std::uint16_t(0), kUpdateUrlKey, std::uint16_t(0xFFFF)}) {
            const QString scrambled = ScrambleText(text, key);
            // Each UTF-8 byte becomes two upper-case hex digits, so "abc" gives six digits and
            // multi-byte letters or the emoji give more than their character count.
            EXPECT_EQ(scrambled.size(), text.toUtf8().size() * 2);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(scrambled).hasMatch())
                << scrambled.toStdString();
            EXPECT_EQ(UnscrambleText(scrambled, key), text);
            // Unscrambling accepts lower-case hex digits as well, so the round trip survives a
            // change of letter case.
            EXPECT_EQ(UnscrambleText(scrambled.toLower(), key), text);
        }
    }
    const QString url = QStringLiteral("https://www.quorbit.example/");
    // A different key gives a different scrambled text, and unscrambling with the wrong key does
    // not restore the URL.
    EXPECT_NE(ScrambleText(url, 1), ScrambleText(url, 2));
    EXPECT_NE(UnscrambleText(ScrambleText(url, 1), 2), url);
    // Repeated bytes do not give repeated pairs.
    const QString repeated = ScrambleText(QStringLiteral("aaaa"), kUpdateUrlKey);
    // The first three digit pairs of "aaaa" must not all be equal, so a byte's pair does not
    // depend on the byte alone.
    EXPECT_FALSE(repeated.mid(0, 2) == repeated.mid(2, 2) && repeated.mid(2, 2) == repeated.mid(4, 2));
}

TEST(OnlineText, UnscrambleOfBadInput)
{
    const QString scrambled = ScrambleText(QStringLiteral("abc"), kUpdateUrlKey);
    EXPECT_EQ(UnscrambleText(QString(), kUpdateUrlKey), QString());
    // A trailing odd digit is dropped, but any pair that is not hex, such as "0G", "ZZ" or " 1",
    // makes the whole result empty.
    EXPECT_EQ(UnscrambleText(scrambled + u'7', kUpdateUrlKey), QStringLiteral("abc")); // odd digit ignored
    EXPECT_EQ(UnscrambleText(QStringLiteral("0G"), kUpdateUrlKey), QString());
    EXPECT_EQ(UnscrambleText(scrambled + QStringLiteral("ZZ"), kUpdateUrlKey), QString());
    EXPECT_EQ(UnscrambleText(QStringLiteral(" 1"), kUpdateUrlKey), QString());
}

// The GUID is lower-case hex in 8-4-4-4-12 form, does not contain the start of the raw id, is the
// same on every call and changes with the file's content.
TEST(RequestValues, MachineGuidIsAStableKeyedHash)
{
    QTemporaryDir dir;
    const QString idFile = dir.filePath(QStringLiteral("machine-id"));
    const QByteArray rawId = "0123456789abcdef0123456789abcdef";
    testsupport::writeFile(idFile, rawId + "\n");
    const QString guid = RequestValues::GetMachineGuid(idFile);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(guid)
                    .hasMatch())
        << guid.toStdString();
    EXPECT_FALSE(QString(guid).remove(u'-').contains(QString::fromLatin1(rawId.left(8))));
    EXPECT_EQ(RequestValues::GetMachineGuid(idFile), RequestValues::GetMachineGuid(idFile));

    testsupport::writeFile(idFile, "fedcba9876543210fedcba9876543210\n");
    EXPECT_NE(RequestValues::GetMachineGuid(idFile), guid);

    testsupport::writeFile(idFile, "\n");
    // A blank or missing id file gives an empty GUID, while a directory at the path makes the call
    // throw.
    EXPECT_EQ(RequestValues::GetMachineGuid(idFile), QString());
    EXPECT_EQ(RequestValues::GetMachineGuid(dir.filePath(QStringLiteral("absent"))), QString());
    // A path that exists but cannot be read as a file raises.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    EXPECT_THROW(RequestValues::GetMachineGuid(dir.filePath(QStringLiteral("folder"))), std::runtime_error);
}

TEST(RequestValues, LocaleNameInLanguageRegionForm)
{
    // Language and region are joined with a hyphen; the C locale maps to "en-US", and the
    // no-argument form reads the current locale.
    EXPECT_EQ(RequestValues::CurrentLocaleName(QLocale(QLocale::German, QLocale::Germany)), "de-DE");
    EXPECT_EQ(RequestValues::CurrentLocaleName(QLocale(QLocale::Portuguese, QLocale::Brazil)), "pt-BR");
    EXPECT_EQ(RequestValues::CurrentLocaleName(QLocale(QLocale::Turkish, QLocale::Turkey)), "tr-TR");
    EXPECT_EQ(RequestValues::CurrentLocaleName(QLocale::c()), "en-US");
    EXPECT_FALSE(RequestValues::CurrentLocaleName().isEmpty());
}

TEST(RequestValues, OSDescriptionForms)
{
    const QString debian = QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                          "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n");
    const QString rolling = QStringLiteral("NAME=Arch Linux\nID=arch\nBUILD_ID=rolling\n");
    struct Case {
        QString osRelease;
        RequestValues::KernelInfo kernel;
        QString expected;
    };
    // With VERSION_ID the text reads "Version <VERSION_ID>, OS Build <kernel major.minor>";
    // without it, "6.8.9-arch1-1" gives "Version 6.8, Build 9" and "5.10" gives Build 0. x86_64
    // and aarch64 count as 64-bit, others as 32-bit; no NAME gives "Linux" and no kernel release
    // gives 0.0.
    const Case cases[] = {
        {debian, {"Linux", "6.1.0-18-amd64", "x86_64"}, "Debian GNU/Linux (Version 12, OS Build 6.1, 64-bit Edition)"},
        {debian, {"Linux", "6.1.0-18-686", "i686"}, "Debian GNU/Linux (Version 12, OS Build 6.1, 32-bit Edition)"},
        {rolling, {"Linux", "6.8.9-arch1-1", "aarch64"}, "Arch Linux (Version 6.8, Build 9, 64-bit Edition)"},
        {QString(), {"Linux", "5.10", "armv7l"}, "Linux (Version 5.10, Build 0, 32-bit Edition)"},
        {QStringLiteral("garbage\n\0\x01=="), {}, "Linux (Version 0.0, Build 0, 32-bit Edition)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RequestValues::OSDescriptionFrom(c.osRelease, c.kernel), c.expected);
    EXPECT_FALSE(RequestValues::OSDescription().isEmpty());
}
