/*
 * Tests the main form from start to close through AppFormFixture: start() builds the form from
 * optional settings.ini text, answers queues the replies the message dialogs give, and shown
 * records each dialog the form displayed. The tests cover the close and Clear questions, the menu
 * check marks that settings choose, the notes splitter share, translated captions and the restart
 * that Reset to Defaults asks for.
 */
#include "AppFormFixture.h"
#include "core/i18n/Translator.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

using MessageDialogs::mrCancel;
using MessageDialogs::mrNo;
using MessageDialogs::mrYes;

TEST_F(AppFormFixture, ClosingWithoutChangesAsksNothingAndDeletesTheDatabase)
{
    start();
    EXPECT_EQ(form->windowTitle(), "QUORBIT - Cardwright");
    const QString db = ws().DatabaseFile();
    EXPECT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(ws().ActiveBookNo, 1); // the first load ran
    // With no unsaved changes the close asks nothing, and the database file is gone afterwards.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(db));
}

TEST_F(AppFormFixture, CloseQueryAnswers)
{
    start();
    const QString db = ws().DatabaseFile();
    ws().UnsavedChanges = true;

    answers << mrCancel; // also what the dialog's close box answers
    EXPECT_FALSE(form->close());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Do you want to save the file before exiting?");
    EXPECT_EQ(shown[0].caption, "Confirmation");
    EXPECT_EQ(shown[0].buttonCaptions, (QStringList {"Yes", "No", "Cancel"}));
    EXPECT_TRUE(QFileInfo::exists(db));

    // Cancel kept the form and its database; No now closes without saving and removes the
    // database.
    answers << mrNo;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFileInfo::exists(db));
}

TEST_F(AppFormFixture, ClearWithoutChangesAsksNothing)
{
    start();
    seed({{"Ann", "", ""}});
    action("Clear1")->trigger();
    settle();
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(ws().ActiveContactNo, 0);
    EXPECT_TRUE(form->close()); // nothing was changed before Clear: no question
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(AppFormFixture, SettingsDecideTheCheckedItems)
{
    // Each case holds the settings.ini text, the vCard version action that must be checked,
    // whether Quoted-Printable is enabled, and whether LastName sorting is checked. An unknown
    // version such as 5.0 falls back to vCard40. "Sort=lastname" in lower case does not check
    // LastName.
    const struct {
        QByteArray ini;
        const char *checked;
        bool qpEnabled;
        bool lastName;
    } cases[] = {
        {"", "vCard40", false, false},
        {"[Settings]\r\nvCardVersion=2.1\r\nSort=LastName\r\n", "vCard21", true, true},
        {"[Settings]\r\nvCardVersion=3.0\r\nSort=lastname\r\n", "vCard30", true, false},
        {"[Settings]\r\nvCardVersion=5.0\r\n", "vCard40", false, false},
    };
    for (const auto &c : cases) {
        start(c.ini);
        EXPECT_TRUE(action(c.checked)->isChecked()) << c.ini.constData();
        EXPECT_EQ(action("QuotedPrintable1")->isEnabled(), c.qpEnabled) << c.ini.constData();
        EXPECT_FALSE(action("QuotedPrintable1")->isChecked());
        EXPECT_EQ(action("LastName1")->isChecked(), c.lastName) << c.ini.constData();
        EXPECT_TRUE(action("UpdateNotifications1")->isChecked());
        EXPECT_FALSE(action("UpdateNotifications1")->isEnabled());
        // Each case needs a fresh form, so the old one is destroyed before the next start().
        form.reset();
    }
}

TEST_F(AppFormFixture, NotesShareIsClampedOnReadAndStoredAsShown)
{
    // 95 is above the allowed share: the splitter shows notes near 80 percent, and the stored
    // value is rewritten to match.
    start("[Settings]\r\nNoteBoxPercent=95\r\n");
    auto *splitter = w<QSplitter>("Splitter2");
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // Share of the notes pane in percent, e.g. sizes 100 and 400 give 100 * 400 / 500 = 80.
    const double notesShare = 100.0 * sizes[1] / (sizes[0] + sizes[1]);
    EXPECT_NEAR(notesShare, 80, 1.5);
    const int stored = ws().settings().NoteBoxPercentRaw();
    EXPECT_NE(stored, 95);
    EXPECT_NEAR(stored, 80, 2);
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("NoteBoxPercent="));
}

TEST_F(AppFormFixture, CaptionsAreTranslatedExceptLettersAndVersions)
{
    const QString languages = folder.makeLanguagesFolder();
    // Each line maps {key} to its text. "{A}X" and "{vCard 2.1}Y" are present, yet the test
    // expects the letter button and the version item untranslated.
    testsupport::writeFile(languages + "/German.lang.txt",
        "{File}Datei\r\n{Clear}Leeren\r\n{Export to CSV...}Als CSV exportieren\r\n"
        "{Notes}Notizen\r\n{Contact Details}Kontaktdetails\r\n{First Name}Vorname\r\n"
        "{Search}Suchen\r\n{Send Email}E-Mail senden\r\n{A}X\r\n{vCard 2.1}Y\r\n");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    EXPECT_EQ(caption(action("Clear1")), "Leeren");
    EXPECT_EQ(w<QMenu>("File1")->title(), "&Datei"); // with its mnemonic
    EXPECT_EQ(w<QMenu>("ExporttoCSV1")->title(), "Als CSV exportieren");
    EXPECT_EQ(w<QLabel>("LabelNotes")->text(), "Notizen");
    EXPECT_EQ(w<QLabel>("LabelFirstName")->text(), "Vorname");
    EXPECT_EQ(caption(action("FullName1")), "Vorname");
    // The group box title keeps its padding spaces around the translated text.
    EXPECT_EQ(w<QGroupBox>("GroupBox1")->title(), " Kontaktdetails ");
    EXPECT_EQ(w<QLineEdit>("SearchBox1")->placeholderText(), "Suchen");
    EXPECT_EQ(w<QWidget>("Button28")->toolTip(), "E-Mail senden");
    EXPECT_EQ(w<QPushButton>("Button1")->text(), "A");
    EXPECT_EQ(caption(action("vCard21")), "vCard 2.1");
    EXPECT_EQ(caption(action("Delete1")), "Delete"); // no entry: the key
    // The form goes before the global translator is reset, so later tests start in English.
    form.reset();
    Translator::global().reset();
}

TEST_F(AppFormFixture, ResetToDefaultsAsksTheSaveQuestionBeforeItRestarts)
{
    int launched = 0;
    // A counter replaces the launcher, so no process is started; it is set back to nullptr at the
    // end.
    TAppForm::SetRestartLauncher([&launched] { ++launched; });
    start("[Settings]\r\nSort=LastName\r\n");
    ws().UnsavedChanges = true;

    // No to the restart question: nothing is launched and the form stays open.
    answers << mrNo;
    action("ResettoDefaults1")->trigger();
    EXPECT_EQ(launched, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shown.last().message, "Restart Application?");

    // Yes to restart, then No to the save question: one launch, the form hides and settings.ini is
    // deleted.
    answers << mrYes << mrNo;
    action("ResettoDefaults1")->trigger();
    EXPECT_EQ(launched, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder.file("settings.ini")));
    ASSERT_EQ(shown.size(), 3); // the save question once, not again at the close
    EXPECT_EQ(shown[2].message, "Do you want to save the file before exiting?");
    TAppForm::SetRestartLauncher(nullptr);
}

TEST_F(AppFormFixture, ResizingKeepsTheStoredNotesShare)
{
    // For each stored share, resizing to many heights must leave the stored value unchanged, so
    // the share is not recomputed from rounded pixel heights.
    for (const QByteArray percent : {"30", "35", "47", "61"}) {
        SCOPED_TRACE(percent.constData());
        start("[Settings]\r\nNoteBoxPercent=" + percent + "\r\n");
        EXPECT_EQ(ws().settings().NoteBoxPercentRaw(), percent.toInt());
        const int heights[] = {541, 560, 600, 575, 700, 541, 620, 590, 650, 611};
        for (const int height : heights) {
            form->resize(718, height);
            settle();
            EXPECT_EQ(ws().settings().NoteBoxPercentRaw(), percent.toInt()) << height;
        }
        form.reset();
    }
}
