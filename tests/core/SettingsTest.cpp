/*
 * Tests Settings, which loads an INI file given to open() into memory and rewrites the whole file
 * on each setter. Reads fall back to fixed defaults and never create the file; keys match in any
 * case while values are kept verbatim, leading blanks included. Writing emits a UTF-8 BOM and CR
 * LF and keeps other sections, a file that cannot be read or decoded is removed and started
 * afresh, a failed write returns false while the new value stays in memory, and openInMemory runs
 * without any path.
 */
#include "core/app/Settings.h"

#include "core/app/IniFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Each test gets its own temporary folder; openWith writes the given bytes as settings.ini and
// returns a Settings opened on it.
struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));

    Settings openWith(const QByteArray &bytes)
    {
        writeFile(path, bytes);
        Settings s;
        s.open(path);
        return s;
    }
};

} // namespace

TEST_F(SettingsFixture, DefaultsWhenTheFileIsAbsent)
{
    Settings s;
    s.open(path);
    EXPECT_EQ(s.Sort(), "FullName");
    EXPECT_FALSE(s.SortByLastName());
    EXPECT_EQ(s.VCardVersion(), "");
    EXPECT_EQ(s.LanguageFile(), "");
    EXPECT_EQ(s.NoteBoxPercent(), 30);
    EXPECT_EQ(s.BookNo(), 0);
    EXPECT_EQ(s.ServerHost(), Settings::kDefaultServerHost);
    EXPECT_EQ(s.HomePage(), Settings::kDefaultHomePage);
    EXPECT_TRUE(s.ServerHost().endsWith(".example"));
    EXPECT_FALSE(QFile::exists(path)); // reading writes nothing
}

TEST_F(SettingsFixture, KeysMatchWithoutCaseValuesExactly)
{
    // SORT and languagefile match their keys in another case, but SortByLastName compares the
    // value exactly, so lastname does not count as LastName.
    Settings s = openWith("[settings]\r\nSORT=lastname\r\nvcardversion=2.1\r\nlanguagefile= German.lang.txt\r\n");
    EXPECT_EQ(s.Sort(), "lastname");
    EXPECT_FALSE(s.SortByLastName()); // "LastName" written in lower case sorts by first name
    EXPECT_EQ(s.VCardVersion(), "2.1");
    EXPECT_EQ(s.LanguageFile(), " German.lang.txt");
}

TEST_F(SettingsFixture, NoteBoxPercentIsClampedOnReadOnly)
{
    // raw is what NoteBoxPercentRaw parses, empty or non-numeric text falling back to 30; used is
    // clamped into 20 to 80, so 10 gives 20, 95 gives 80 and -5 gives 20.
    const struct {
        QByteArray stored;
        int raw;
        int used;
    } cases[] = {
        {"10", 10, 20},
        {"95", 95, 80},
        {"55", 55, 55},
        {"abc", 30, 30},
        {"", 30, 30},
        {"-5", -5, 20},
    };
    for (const auto &c : cases) {
        // The file starts with a UTF-8 BOM and writes its section name with a capital S, both of
        // which must still be read.
        Settings s = openWith("\xEF\xBB\xBF[Settings]\r\nNoteBoxPercent=" + c.stored + "\r\n");
        EXPECT_EQ(s.NoteBoxPercentRaw(), c.raw) << c.stored.constData();
        EXPECT_EQ(s.NoteBoxPercent(), c.used) << c.stored.constData();
    }
    Settings s = openWith("");
    // The setter stores 95 as given; clamping happens only when NoteBoxPercent reads it.
    ASSERT_TRUE(s.SetNoteBoxPercent(95));
    Settings again;
    again.open(path);
    EXPECT_EQ(again.NoteBoxPercentRaw(), 95); // stored unclamped
}

TEST_F(SettingsFixture, EveryChangeWritesTheWholeFileWithBomAndCrLf)
{
    // The [Other] section survives, the changed key keeps its lower-case spelling, BookNo is
    // appended to [Settings], LF becomes CR LF and each section ends with a blank line.
    Settings s = openWith("[Other]\nKeep=me\n[Settings]\nsort=FullName\n");
    ASSERT_TRUE(s.SetSort(QStringLiteral("LastName")));
    ASSERT_TRUE(s.SetBookNo(2));
    const QByteArray bytes = readFile(path);
    EXPECT_EQ(
        bytes, QByteArray("\xEF\xBB\xBF[Other]\r\nKeep=me\r\n\r\n[Settings]\r\nsort=LastName\r\nBookNo=2\r\n\r\n"));
    EXPECT_FALSE(bytes.contains("ServerHost")); // defaults are never written
}

TEST_F(SettingsFixture, UnreadableOrUndecodableFileIsReplacedByAnEmptyOne)
{
    const QByteArray bad[] = {
        QByteArray("[Settings]\r\nSort=LastName\r\nName=\xC3\x28\r\n"), // invalid UTF-8
        QByteArrayLiteral("\x00\x01\x02\xFF\xFE\x80garbage"),
    };
    // Both inputs fail to decode; opening removes the file and falls back to defaults, and the
    // next setter writes a new file holding only its own key.
    for (const QByteArray &bytes : bad) {
        Settings s = openWith(bytes);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(s.Sort(), "FullName");
        ASSERT_TRUE(s.SetVCardVersion(QStringLiteral("3.0")));
        EXPECT_EQ(readFile(path), QByteArray("\xEF\xBB\xBF[Settings]\r\nvCardVersion=3.0\r\n\r\n"));
    }
}

TEST_F(SettingsFixture, HugeLineAndJunkLinesAreHarmless)
{
    const QByteArray huge(4 * 1024 * 1024, 'x');
    // A 4 MiB line, a line without =, and a key-less =novalue line are all passed over; of two
    // BookNo lines the first wins, and the file is left in place.
    Settings s = openWith("junk line\r\n" + huge + "\r\n[Settings]\r\n=novalue\r\nBookNo=1\r\nBookNo=7\r\n");
    EXPECT_EQ(s.BookNo(), 1); // the first of two lines counts
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SettingsFixture, FailedWriteIsReportedAndKeepsTheValue)
{
    Settings s;
    // The folder does not exist, so the write fails: the setter returns false, error() is set, and
    // the value still reads back from memory.
    s.open(dir.filePath(QStringLiteral("missing-folder/settings.ini")));
    EXPECT_FALSE(s.SetLanguageFile(QStringLiteral("German.lang.txt")));
    EXPECT_FALSE(s.error().isEmpty());
    EXPECT_EQ(s.LanguageFile(), "German.lang.txt");
}

TEST(IniFile, InMemorySettingsNeverTouchDisk)
{
    Settings s;
    s.openInMemory();
    EXPECT_TRUE(s.SetSort(QStringLiteral("LastName")));
    EXPECT_TRUE(s.SortByLastName());
    EXPECT_TRUE(s.path().isEmpty());
}
