/*
 * Runs the main window through its life offscreen: starting with or without settings, the save
 * question on close, Clear, the reset that restarts, translated captions and the notes share of
 * the details splitter. Each test starts the window through the fixture, which first writes
 * settings.ini when given text and answers every question from the answers queue, Cancel once it
 * is empty. Tests that change process-wide state, the loaded translation or the restart launcher,
 * put it back before they end so later tests do not see it.
 */
#include "MainWindowFixture.h"
#include "core/i18n/Translator.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

using MessageDialogs::Answer;

TEST_F(MainWindowFixture, ClosingWithoutChangesAsksNothingAndDeletesTheDatabase)
{
    start();
    EXPECT_EQ(form->windowTitle(), "QUORBIT - Cardwright");
    const QString db = ws().DatabaseFile();
    EXPECT_TRUE(QFileInfo::exists(db));
    EXPECT_EQ(ws().book().activeBookNo(), 1); // the first load ran
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(shown.isEmpty());
    // With no unsaved changes the close asks nothing and deletes the working database.
    EXPECT_FALSE(QFileInfo::exists(db));
}

TEST_F(MainWindowFixture, CloseQueryAnswers)
{
    start();
    const QString db = ws().DatabaseFile();
    // Marking the book changed is what makes the close ask.
    ws().book().setUnsavedChanges(true);

    answers << Answer::Cancel; // also what the dialog's close box answers
    EXPECT_FALSE(form->close());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Do you want to save the file before exiting?");
    EXPECT_EQ(shown[0].caption, "Confirmation");
    EXPECT_EQ(shown[0].buttonCaptions, (QStringList {"Yes", "No", "Cancel"}));
    EXPECT_TRUE(QFileInfo::exists(db));

    // No closes without saving, and the working database goes with the window.
    answers << Answer::No;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFileInfo::exists(db));
}

TEST_F(MainWindowFixture, ClearWithoutChangesAsksNothing)
{
    start();
    seed({{"Ann", "", ""}});
    action("clearAction")->trigger();
    settle();
    EXPECT_TRUE(captions().isEmpty());
    // Clear also leaves no active contact, number 0.
    EXPECT_EQ(ws().book().activeContactNo(), 0);
    EXPECT_TRUE(form->close()); // nothing was changed before Clear: no question
    EXPECT_TRUE(shown.isEmpty());
}

// The vCard version picks the checked item and quoted-printable is enabled only for 2.1 and 3.0;
// Sort matches LastName case-sensitively, so lastname leaves name sorting off; an unknown version
// such as 5.0 falls back to 4.0.
TEST_F(MainWindowFixture, SettingsDecideTheCheckedItems)
{
    const struct {
        QByteArray ini;
        const char *checked;
        bool qpEnabled;
        bool lastName;
    } cases[] = {
        {"", "vcard40Action", false, false},
        {"[Settings]\r\nvCardVersion=2.1\r\nSort=LastName\r\n", "vcard21Action", true, true},
        {"[Settings]\r\nvCardVersion=3.0\r\nSort=lastname\r\n", "vcard30Action", true, false},
        {"[Settings]\r\nvCardVersion=5.0\r\n", "vcard40Action", false, false},
    };
    for (const auto &c : cases) {
        // The empty case comes first because start() writes no file for empty text, so it runs
        // with no settings left by another case; each window is freed before the next start.
        start(c.ini);
        EXPECT_TRUE(action(c.checked)->isChecked()) << c.ini.constData();
        EXPECT_EQ(action("quotedPrintableAction")->isEnabled(), c.qpEnabled) << c.ini.constData();
        EXPECT_FALSE(action("quotedPrintableAction")->isChecked());
        EXPECT_EQ(action("sortByLastNameAction")->isChecked(), c.lastName) << c.ini.constData();
        EXPECT_TRUE(action("updateNotificationsAction")->isChecked());
        EXPECT_FALSE(action("updateNotificationsAction")->isEnabled());
        form.reset();
    }
}

// A stored 95 is held to 80 when read, the splitter shows that 80, and what is written back is the
// shown share rather than 95.
TEST_F(MainWindowFixture, NotesShareIsClampedOnReadAndStoredAsShown)
{
    start("[Settings]\r\nNoteBoxPercent=95\r\n");
    auto *splitter = w<QSplitter>("detailsSplitter");
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // The notes share is a percentage of both panes: sizes 60 and 240 give 100*240/300 = 80.
    const double notesShare = 100.0 * sizes[1] / (sizes[0] + sizes[1]);
    EXPECT_NEAR(notesShare, 80, 1.5);
    const int stored = ws().settings().NoteBoxPercentRaw();
    EXPECT_NE(stored, 95);
    EXPECT_NEAR(stored, 80, 2);
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("NoteBoxPercent="));
}

// Entries exist for a letter button and a version caption, yet both keep their English text; a
// caption with no entry shows its key.
TEST_F(MainWindowFixture, CaptionsAreTranslatedExceptLettersAndVersions)
{
    const QString languages = folder.makeLanguagesFolder();
    testsupport::writeFile(languages + "/German.lang.txt",
        "{File}Datei\r\n{Clear}Leeren\r\n{Export to CSV...}Als CSV exportieren\r\n"
        "{Notes}Notizen\r\n{Contact Details}Kontaktdetails\r\n{First Name}Vorname\r\n"
        "{Search}Suchen\r\n{Send Email}E-Mail senden\r\n{A}X\r\n{vCard 2.1}Y\r\n");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    EXPECT_EQ(caption(action("clearAction")), "Leeren");
    EXPECT_EQ(w<QMenu>("fileMenu")->title(), "&Datei"); // with its mnemonic
    EXPECT_EQ(w<QMenu>("exportCsvMenu")->title().remove(u'&'), "Als CSV exportieren");
    EXPECT_EQ(w<QLabel>("LabelNotes")->text(), "Notizen");
    EXPECT_EQ(w<QLabel>("LabelFirstName")->text(), "Vorname");
    EXPECT_EQ(caption(action("sortByFirstNameAction")), "Vorname");
    EXPECT_EQ(w<QGroupBox>("detailsGroup")->title(), " Kontaktdetails ");
    EXPECT_EQ(w<QLineEdit>("searchEdit")->placeholderText(), "Suchen");
    EXPECT_EQ(w<QWidget>("sendEmail1Button")->toolTip(), "E-Mail senden");
    EXPECT_EQ(w<QPushButton>("letterButton1")->text(), "A");
    EXPECT_EQ(caption(action("vcard21Action")), "vCard 2.1");
    EXPECT_EQ(caption(action("deleteAction")), "Delete"); // no entry: the key
    form.reset();
    // The translator is global, so the loaded German is dropped before the next test.
    Translator::global().reset();
}

TEST_F(MainWindowFixture, ResetToDefaultsAsksTheSaveQuestionBeforeItRestarts)
{
    int launched = 0;
    // The launcher only counts, so no new process starts.
    MainWindow::SetRestartLauncher([&launched] { ++launched; });
    start("[Settings]\r\nSort=LastName\r\n");
    ws().book().setUnsavedChanges(true);

    // No answers the restart question, so nothing else happens.
    answers << Answer::No;
    action("resetToDefaultsAction")->trigger();
    EXPECT_EQ(launched, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(shown.last().message, "Restart Application?");

    // Yes to the restart, then No to the save question that comes before it.
    answers << Answer::Yes << Answer::No;
    action("resetToDefaultsAction")->trigger();
    EXPECT_EQ(launched, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(folder.file("settings.ini")));
    ASSERT_EQ(shown.size(), 3); // the save question once, not again at the close
    EXPECT_EQ(shown[2].message, "Do you want to save the file before exiting?");
    // The launcher is global as well and is cleared for later tests.
    MainWindow::SetRestartLauncher(nullptr);
}

TEST_F(MainWindowFixture, ResizingKeepsTheStoredNotesShare)
{
    // Each stored share must come back exactly after many resizes, so rounding through the
    // splitter's pixel sizes never drifts the stored value.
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
