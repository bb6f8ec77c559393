/*
 * Tests Translator, which loads "{key}text" language files from a folder. The file comes from a
 * setting or, when the setting is blank, from LanguageCodes.csv by numeric language id. Translate
 * gives the key itself when there is no entry. LanguageCodes is also tested for mapping locale
 * names to ids and for reading that table in any encoding and despite junk lines. The fixture
 * creates a Languages folder in a temporary folder and writes files there.
 */
#include "core/i18n/Translator.h"

#include "core/i18n/LanguageCodes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::writeFile;

namespace {

struct TranslatorFixture : ::testing::Test {
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir must come before folder,
    // which is built from its path.
    QString folder = dir.filePath(QStringLiteral("Languages"));
    Translator t;

    TranslatorFixture() { QDir().mkpath(folder); }
    void file(const QString &name, const QByteArray &bytes) { writeFile(QDir(folder).filePath(name), bytes); }
};

} // namespace

TEST_F(TranslatorFixture, LookupRules)
{
    // Each line is one entry case: a mark at the start, duplicates, an empty text, a leading
    // blank, a different case, a text starting with a blank, a lone CR and an extra closing brace.
    // The last line has no braces at all.
    file("German.lang.txt",
        "\xEF\xBB\xBF{Save}Speichern\r\n"
        "{Save}Zweite\r\n"
        "{Clear}\r\n"
        "{Clear}Leeren\r\n"
        " {Delete}Entfernen\r\n"
        "{exit}Beenden\r\n"
        "{Search} Suchen\n"
        "{Number of Contacts: %s}Anzahl der Kontakte: %s\r"
        "{Sort}Sortieren}x\r\n"
        "remark line\r\n");
    // An empty return means success. The language name is the file name without ".lang.txt", and
    // the loaded path is the full path inside the folder.
    EXPECT_EQ(t.LoadLanguageFile("German.lang.txt", folder, 1033), "");
    EXPECT_EQ(t.CurrentLanguageName(), "German");
    EXPECT_EQ(t.LoadedLanguageFile(), QDir(folder).filePath("German.lang.txt"));

    const struct {
        const char *key;
        const char *expected;
    } cases[] = {
        {"Save", "Speichern"}, // after a byte-order mark; the first line wins
        {"Clear", "Clear"}, // an empty first entry falls back to the key
        {"Delete", "Delete"}, // a blank before the brace: no entry
        {"Exit", "Exit"}, // case counts
        {"Search", " Suchen"}, // nothing is trimmed
        {"Number of Contacts: %s", "Anzahl der Kontakte: %s"}, // a lone CR ends a line
        {"Sort", "Sortieren}x"}, // text starts after the first closing brace
        {"Never asked", "Never asked"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(t.Translate(c.key), QString::fromUtf8(c.expected)) << c.key;
}

TEST_F(TranslatorFixture, NoFolderMeansEnglish)
{
    // A missing folder gives no error text, lists no files, loads nothing, and leaves every key
    // untranslated.
    EXPECT_EQ(t.LoadLanguageFile("German.lang.txt", dir.filePath("missing"), 1031), "");
    EXPECT_TRUE(t.AvailableLanguageFiles().isEmpty());
    EXPECT_TRUE(t.LoadedLanguageFile().isEmpty());
    EXPECT_EQ(t.Translate("Save"), "Save");
}

TEST_F(TranslatorFixture, TableChoosesTheFileIgnoringCase)
{
    file("german.lang.txt", "{Save}Speichern\r\n");
    file("French.lang.txt", "{Save}Enregistrer\r\n");
    QDir(folder).mkdir("Sub.lang.txt"); // folders are not language files
    // The table has a header, a junk line and an empty row, all skipped. The 1031 row with blanks
    // around its fields is still found, and as the first row for 1031 it wins over the French one.
    file("LanguageCodes.csv", "Id,File\r\njunk\r\n,\r\n1031 , German.lang.txt\r\n1031,French.lang.txt\r\n");

    // A setting of only blanks counts as empty, so the table is used. Its name is matched against
    // the files on disk ignoring case.
    t.LoadLanguageFile("  ", folder, 1031);
    EXPECT_EQ(t.AvailableLanguageFiles(), (QStringList {"French.lang.txt", "german.lang.txt"}));
    EXPECT_EQ(t.CurrentLanguageName(), "german"); // spelled as on disk
    EXPECT_EQ(t.Translate("Save"), "Speichern");

    // No row for 1036, so nothing is loaded and the German file from before is unloaded.
    t.LoadLanguageFile("", folder, 1036); // no line for this id
    EXPECT_TRUE(t.LoadedLanguageFile().isEmpty());

    // A setting that names a missing file does not fall back to the table, and the result is
    // English.
    t.LoadLanguageFile("Missing.lang.txt", folder, 1031); // the table is only for an empty setting
    EXPECT_TRUE(t.LoadedLanguageFile().isEmpty());
    EXPECT_EQ(t.Translate("Save"), "Save");
}

TEST_F(TranslatorFixture, OddFilesStillLoad)
{
    file("Odd-lang.txt", "{Save}Odd");
    // A name without ".lang.txt" still loads but has no language name, and a last line with no
    // line end still counts.
    t.LoadLanguageFile("Odd-lang.txt", folder, 1033); // no ".lang.txt", no line end
    EXPECT_EQ(t.CurrentLanguageName(), "");
    EXPECT_EQ(t.Translate("Save"), "Odd");

    file("Broken.lang.txt", "{Save}Sp\xFF\xFEichern\r\n{New}Neu\r\n");
    // Invalid bytes affect only their own entry: the other entries load, and the bad one keeps at
    // least its leading "Sp".
    t.LoadLanguageFile("Broken.lang.txt", folder, 1033);
    EXPECT_EQ(t.Translate("New"), "Neu"); // invalid bytes do not cost the other entries
    EXPECT_TRUE(t.Translate("Save").startsWith("Sp"));
}

TEST_F(TranslatorFixture, SettingCannotLeaveTheLanguageFolder)
{
    // The file exists one level above the language folder, so only the rejection of "../" keeps it
    // from loading.
    writeFile(dir.filePath("Evil.lang.txt"), "{Save}Evil\r\n");
    t.LoadLanguageFile("../Evil.lang.txt", folder, 1033);
    EXPECT_TRUE(t.LoadedLanguageFile().isEmpty());
    EXPECT_EQ(t.Translate("Save"), "Save");
}

TEST(LanguageCodes, LocaleNamesToWindowsIds)
{
    // As the cases show, "-" and "_" both separate parts, an encoding suffix is dropped, a script
    // part is allowed, and a bare language has its own id. Unknown or empty names give 1033.
    const struct {
        const char *name;
        int id;
    } cases[] = {
        {"de-DE", 1031},
        {"de", 1031},
        {"de_AT.UTF-8", 3079},
        {"pt-BR", 1046},
        {"pt", 2070},
        {"tr_TR", 1055},
        {"en-GB", 2057},
        {"zh-Hans-CN", 2052},
        {"xx-YY", 1033},
        {"", 1033},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageCodes::LanguageIdForLocaleName(c.name), c.id) << c.name;
}

TEST(LanguageCodes, TableWithMarksAndJunk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LanguageCodes.csv");
    // UTF-16 LE with its mark.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : QStringLiteral("junk\r\n1055,Turkish.lang.txt\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    writeFile(path, utf16);
    EXPECT_EQ(LanguageCodes::FileNameFor(path, 1055), "Turkish.lang.txt");
    EXPECT_EQ(LanguageCodes::FileNameFor(path, 1031), "");

    // Control bytes and an invalid byte on the first line do not stop the following entry from
    // being read; a missing table gives an empty name.
    writeFile(path, QByteArrayLiteral("\x00\x01garbage\xFF\r\n1040,Italian.lang.txt"));
    EXPECT_EQ(LanguageCodes::FileNameFor(path, 1040), "Italian.lang.txt");
    EXPECT_EQ(LanguageCodes::FileNameFor(dir.filePath("missing.csv"), 1040), "");
}
