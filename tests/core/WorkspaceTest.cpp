/*
 * Tests for starting and closing a workspace. Start picks the data folder, copies the empty.db
 * template to a working database under a free name, and reads settings and the UI language. Close
 * removes that working copy. Each test builds a ProgramFolder, passes its options to Start and
 * checks the files that result. FirstLoad is called where a test needs the loaded book list.
 */
#include "core/Workspace.h"

#include "core/i18n/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::ProgramFolder;

TEST(Workspace, StartPreparesAFreshWorkingDatabaseAndCloseRemovesIt)
{
    ProgramFolder folder;
    Workspace ws;
    ws.Start(folder.options());
    EXPECT_EQ(ws.identity().AppCaption, "QUORBIT - Cardwright");
    EXPECT_EQ(ws.DataFolder(), folder.path() + "/");
    EXPECT_EQ(ws.DatabaseFile(), folder.file("books.db"));
    EXPECT_TRUE(QFileInfo::exists(ws.DatabaseFile()));
    EXPECT_EQ(ws.settings().path(), folder.file("settings.ini"));
    // The write check on the program folder leaves no chk.tmp behind. A leftover chk.tmp makes the
    // folder count as read-only, as the test below shows.
    EXPECT_FALSE(QFileInfo::exists(folder.file("chk.tmp")));
    EXPECT_TRUE(ws.ImportLines.isEmpty());

    ws.Close();
    EXPECT_FALSE(QFileInfo::exists(ws.DatabaseFile()));
    EXPECT_TRUE(QFileInfo::exists(folder.file("empty.db"))); // the template is only read
}

// An existing books.db is neither reused nor overwritten. Each run takes the next free numbered
// name, (2) and then (3), and the leftover's content is unchanged after both close.
TEST(Workspace, TwoRunsAndALeftoverUseDistinctFiles)
{
    ProgramFolder folder;
    testsupport::writeFile(folder.file("books.db"), "left by a crashed run");
    Workspace first;
    first.Start(folder.options());
    Workspace second;
    second.Start(folder.options());
    EXPECT_EQ(first.DatabaseFile(), folder.file("books (2).db"));
    EXPECT_EQ(second.DatabaseFile(), folder.file("books (3).db"));
    first.Close();
    second.Close();
    EXPECT_EQ(testsupport::readFile(folder.file("books.db")), "left by a crashed run");
}

TEST(Workspace, ReadOnlyProgramFolderUsesThePerUserFolder)
{
    ProgramFolder folder;
    testsupport::writeFile(folder.file("chk.tmp"), ""); // makes the folder count as read-only
    Workspace ws;
    ws.Start(folder.options());
    const QString perUser = folder.file("home") + "/QUORBIT/Cardwright/";
    EXPECT_EQ(ws.DataFolder(), perUser);
    EXPECT_EQ(ws.DatabaseFile(), perUser + "books.db");
    ws.FirstLoad();
    EXPECT_EQ(ws.book().activeBookNo(), 1); // the template still comes from the program folder
}

// The setting names book 3, but the template holds one book. The index then becomes -1 and the
// active book number 0, and there is no out-of-range selection.
TEST(Workspace, BookNoBeyondTheBookListSelectsNone)
{
    ProgramFolder folder;
    testsupport::writeFile(folder.file("settings.ini"), "[Settings]\r\nBookNo=3\r\n");
    Workspace ws;
    ws.Start(folder.options());
    ws.FirstLoad();
    EXPECT_EQ(ws.book().books().size(), 1);
    EXPECT_EQ(ws.book().bookIndex(), -1);
    EXPECT_EQ(ws.book().activeBookNo(), 0);
}

TEST(Workspace, ClearStartsAgainFromTheTemplate)
{
    testsupport::StartedWorkspace s;
    s.ws.SaveContactValue(1, 1, "FirstName", "Ann");
    s.ws.ImportLines.append(u"BEGIN:VCARD");
    s.ws.book().setUnsavedChanges(true);
    // Clear starts again from the template: values and ImportLines are emptied and book 1 is
    // active again, while the unsaved flag stays untouched.
    s.ws.Clear();
    EXPECT_EQ(s.ws.GetContactValue(1, 1, "FirstName"), "");
    EXPECT_TRUE(s.ws.ImportLines.isEmpty());
    EXPECT_EQ(s.ws.book().activeBookNo(), 1);
    EXPECT_TRUE(s.ws.book().unsavedChanges()); // Clear leaves it as it was
}

TEST(Workspace, CsvSeparatorFollowsTheDecimalSeparator)
{
    // A locale whose decimal separator is a comma gets ';' as the list separator. The US and C
    // locales use a point and get ','.
    EXPECT_EQ(Workspace::ListSeparatorFor(QLocale(QLocale::German, QLocale::Germany)), QChar(';'));
    EXPECT_EQ(Workspace::ListSeparatorFor(QLocale(QLocale::English, QLocale::UnitedStates)), QChar(','));
    EXPECT_EQ(Workspace::ListSeparatorFor(QLocale::c()), QChar(','));
}

TEST(Workspace, LanguageComesFromTheSettingOrTheTable)
{
    ProgramFolder folder;
    const QString languages = folder.makeLanguagesFolder();
    testsupport::writeFile(languages + "/German.lang.txt", "{Save}Speichern\r\n");
    testsupport::writeFile(languages + "/LanguageCodes.csv", "1031,German.lang.txt\r\n");
    WorkspaceOptions options = folder.options();
    // 1031 is looked up in LanguageCodes.csv, which maps it to the German file, because no
    // language file is set yet.
    options.uiLanguageId = 1031;
    {
        Workspace ws;
        ws.Start(options);
        EXPECT_EQ(Translate("Save"), "Speichern");
        // Returns true even though the file does not exist. The next Start reads this setting and
        // then falls back to English.
        EXPECT_TRUE(ws.SetLanguageFile("Missing.lang.txt"));
    }
    Workspace ws;
    ws.Start(options);
    EXPECT_EQ(Translate("Save"), "Save"); // a named file that is missing: English
    // The translator is global, so it is reset here to keep the German text out of the tests that
    // follow.
    Translator::global().reset();
}

TEST(Workspace, HeadlessOptionsTouchNoSettingsFile)
{
    ProgramFolder folder;
    QTemporaryDir scratch;
    WorkspaceOptions options = folder.options();
    options.dataFolder = scratch.path();
    // With a data folder given and the settings file turned off, neither folder gets a
    // settings.ini, even after FirstLoad.
    options.useSettingsFile = false;
    Workspace ws;
    ws.Start(options);
    ws.FirstLoad();
    EXPECT_TRUE(ws.DatabaseFile().startsWith(scratch.path()));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath("settings.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("settings.ini")));
}
