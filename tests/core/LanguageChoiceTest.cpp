/*
 * Tests the language helpers. These list the language names from the file names, read one
 * translation line by its key, read and split a language's credit line from files in a folder, and
 * map language names to flag names.
 */
#include "core/i18n/LanguageChoice.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LanguageChoice;

TEST(LanguageChoice, ListsEnglishAndTheFileNamesSortedOnce)
{
    // English is always listed, even with no files at all.
    EXPECT_EQ(LanguageNames({}), QStringList {"English"});
    // Only the last ".lang.txt" is cut off, a second "English" is not added, and the order ignores
    // case, which puts "french" before "German".
    EXPECT_EQ(LanguageNames({"German.lang.txt", "french.lang.txt", "English.lang.txt", "Dutch.lang.txt.lang.txt"}),
        QStringList({"Dutch", "English", "french", "German"}));
    // A name without ".lang.txt" gives an empty item, first in the order.
    EXPECT_EQ(LanguageNames({"Klingon-lang.txt"}), QStringList({"", "English"}));
}

TEST(LanguageChoice, TranslateFromListKeepsAnEmptyRestAndFallsBackToTheKey)
{
    // The key must open the line in braces with the same case; the first matching line wins.
    // Everything after the first "}" is returned, even if empty, and a key with no matching line
    // comes back unchanged.
    const QString key = QStringLiteral("INFO:Translated By");
    const struct {
        QStringList lines;
        QString expected;
    } cases[] = {
        {{}, key},
        {{"{Save}Speichern"}, key},
        {{"{INFO:Translated By}"}, ""},
        {{" {INFO:Translated By}Ann", "{info:translated by}Bob"}, key},
        {{"{INFO:Translated By}Ann}x", "{INFO:Translated By}Bob"}, "Ann}x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TranslateFromList(key, c.lines), c.expected) << c.lines.join('|').toStdString();
}

TEST(LanguageChoice, CreditsOfEachItem)
{
    QTemporaryDir dir;
    // A leading byte-order mark does not hide the entry; the credits are split at commas and
    // trimmed.
    testsupport::writeFile(dir.filePath("German.lang.txt"), "\xEF\xBB\xBF{INFO:Translated By}Ann,  Bob , Cy\r\n");
    testsupport::writeFile(dir.filePath("Dutch.lang.txt"), "{Save}Opslaan\r");
    // English has a fixed credit of its own rather than one read from a file. A file without the
    // entry gives the key itself, and a missing file gives an empty string.
    EXPECT_EQ(CreditText("English", dir.path()), "Quorbit");
    EXPECT_EQ(CreditLines(CreditText("German", dir.path())), QStringList({"Ann", "Bob", "Cy"}));
    EXPECT_EQ(CreditText("Dutch", dir.path()), "INFO:Translated By");
    EXPECT_EQ(CreditText("Missing", dir.path()), "");
    EXPECT_EQ(CreditLines(""), QStringList {""});
}

TEST(LanguageChoice, FlagsByName)
{
    // Names match case-sensitively, so "german" falls back to "xx" like the empty and unknown
    // names.
    const char *const cases[][2] = {{"English", "english"}, {"German", "de"}, {"PortugueseBrazil", "br"},
        {"Hindi", "in"}, {"Abkhazian", "ab"}, {"Slovak", "sk"}, {"german", "xx"}, {"", "xx"}, {"Klingon", "xx"}};
    for (const auto &c : cases)
        EXPECT_EQ(FlagNameFor(c[0]), c[1]) << c[0];
}
