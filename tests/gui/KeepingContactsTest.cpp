// Every way out of the run offers to keep the contacts: the exit question
// writes the whole book, filtered exports say what they left out, and the
// restarts ask before they end the run.
#include "MainWindowFixture.h"
#include "core/i18n/Translator.h"
#include "gui/FileDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

using MessageDialogs::Answer;

namespace {

// Answers save dialogs from a list of paths (Cancel when it is empty).
struct SavePaths {
    // Paths handed to the next save dialogs, first in first out.
    QStringList paths;
    SavePaths()
    {
        FileDialogs::SetTestHandler([this](const FileDialogs::Request &) {
            return paths.isEmpty() ? QStringList() : QStringList {paths.takeFirst()};
        });
    }
    // The handler captures this object, so it is removed when the object goes away.
    ~SavePaths() { FileDialogs::SetTestHandler(nullptr); }
};

// The FN lines of a written vCard file, in file order.
QStringList formattedNames(const QByteArray &bytes)
{
    QStringList names;
    // Splitting on LF and trimming drops the CR of CRLF lines; the name is taken after the first
    // colon, so parameters on an FN line are skipped.
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith("FN"))
            names << QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return names;
}

struct KeepingContacts : MainWindowFixture {
    // The flag is set so that closing, Clear and the restarts see unexported changes and ask about
    // them.
    void startWithThree(const QByteArray &settingsIni = {})
    {
        start(settingsIni);
        seed({{"Ann", "", "Lee"}, {"Bob", "", "Ray"}, {"Cid", "", "Moe"}});
        ws().book().setUnsavedChanges(true);
    }
    void clickLetter(const QString &letter)
    {
        // Looks through letterButton1 to letterButton27 for the one showing the letter, and fails
        // the test if none does.
        for (int i = 1; i <= 27; ++i) {
            auto *button = form->findChild<QPushButton *>(QStringLiteral("letterButton%1").arg(i));
            if (button && button->text() == letter) {
                button->click();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no letter button " << letter.toStdString();
    }
    void search(const QString &text)
    {
        w<QLineEdit>("searchEdit")->setText(text);
        // The search applies on Return, not as the text changes.
        QTest::keyClick(w<QLineEdit>("searchEdit"), Qt::Key_Return);
        settle();
    }
};

} // namespace

TEST_F(KeepingContacts, YesToTheExitQuestionWritesTheWholeBookInListOrder)
{
    const struct {
        QByteArray ini;
        const char *letter;
        QStringList written;
    } cases[] = {
        {"", "B", {"Ann Lee", "Bob Ray", "Cid Moe"}},
        {"[Settings]\r\nSort=LastName\r\n", "C", {"Ann Lee", "Cid Moe", "Bob Ray"}},
    };
    SavePaths dialog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.letter);
        startWithThree(c.ini);
        // The letter filter leaves one contact in the list, yet the save on exit writes all three.
        clickLetter(QString::fromLatin1(c.letter));
        ASSERT_EQ(captions().size(), 1);
        const QString out = folder.file(QStringLiteral("all-%1.vcf").arg(c.letter));
        dialog.paths << out;
        answers << Answer::Yes;
        // Yes to the close question opens the save dialog, which takes the queued path.
        EXPECT_TRUE(form->close());
        EXPECT_EQ(formattedNames(testsupport::readFile(out)), c.written);
        EXPECT_FALSE(shown.last().message.contains("Only")) << shown.last().message.toStdString();
        // The window is destroyed and the recorded dialogs cleared so that the next case starts
        // fresh.
        form.reset();
        shown.clear();
    }
}

TEST_F(KeepingContacts, FilteredExportsSayWhatTheyLeftOutAndKeepTheUnsavedFlag)
{
    SavePaths dialog;
    startWithThree();
    // Appended to the completion message whenever a filter left contacts out of the export.
    const QString only = "\n\nOnly 1 of the 3 contacts was exported (a letter or search filter is applied).";

    clickLetter("B");
    dialog.paths << folder.file("b.vcf");
    action("exportVCardAction")->trigger();
    EXPECT_EQ(formattedNames(testsupport::readFile(folder.file("b.vcf"))), QStringList {"Bob Ray"});
    EXPECT_EQ(shown.last().message, "Process completed!\n\nFilename: " + folder.file("b.vcf") + only);
    // A filtered export leaves the unsaved flag set, since contacts were left out.
    EXPECT_TRUE(ws().book().unsavedChanges());

    clickLetter("B"); // the second click drops the letter filter
    search("cid");
    dialog.paths << folder.file("cid.csv");
    action("defaultCsvAction")->trigger();
    EXPECT_EQ(shown.last().message, "Process completed!\n\nFilename: " + folder.file("cid.csv") + only);

    search("");
    ASSERT_EQ(captions().size(), 3);
    dialog.paths << folder.file("all.vcf");
    action("exportVCardAction")->trigger();
    EXPECT_EQ(shown.last().message, "Process completed!\n\nFilename: " + folder.file("all.vcf"));
    // Only an export of the whole book clears the unsaved flag.
    EXPECT_FALSE(ws().book().unsavedChanges());
}

TEST_F(KeepingContacts, TheCompletionLineIsTranslated)
{
    const QString languages = folder.makeLanguagesFolder();
    // Each line maps the English text in braces to its German one; the singular form has its own
    // entry.
    testsupport::writeFile(languages + "/German.lang.txt",
        "{Only %s of the %s contacts were exported (a letter or search filter is applied).}"
        "Nur %s von %s Kontakten wurden exportiert.\r\n"
        "{Only 1 of the %s contacts was exported (a letter or search filter is applied).}"
        "Nur 1 von %s Kontakten wurde exportiert.\r\n");
    SavePaths dialog;
    startWithThree("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    clickLetter("A");
    dialog.paths << folder.file("a.vcf");
    action("exportVCardAction")->trigger();
    EXPECT_TRUE(shown.last().message.endsWith("\n\nNur 1 von 3 Kontakten wurde exportiert."))
        << shown.last().message.toStdString();
    clickLetter("A"); // the second click drops the letter filter
    search("e"); // Ann Lee and Cid Moe
    dialog.paths << folder.file("e.vcf");
    action("exportVCardAction")->trigger();
    EXPECT_TRUE(shown.last().message.endsWith("\n\nNur 2 von 3 Kontakten wurden exportiert."))
        << shown.last().message.toStdString();
    form.reset();
    // The translator is shared, so it goes back to English before the next test.
    Translator::global().reset();
}

// "Reset to Defaults..." with unsaved contacts: after "Restart Application?"
// the close question decides whether the restart goes on.
TEST_F(KeepingContacts, ResetToDefaultsAsksTheCloseQuestionFirst)
{
    const struct {
        const char *name;
        QList<int> answers;
        bool pathGiven;
        bool restarts;
    } cases[] = {
        {"cancel", {Answer::Yes, Answer::Cancel}, false, false},
        {"yes, save dialog cancelled", {Answer::Yes, Answer::Yes}, false, false},
        {"yes, saved", {Answer::Yes, Answer::Yes}, true, true},
        {"no", {Answer::Yes, Answer::No}, false, true},
    };
    int launched = 0;
    // Counts the restarts in place of starting a new process.
    MainWindow::SetRestartLauncher([&launched] { ++launched; });
    SavePaths dialog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        launched = 0;
        startWithThree("[Settings]\r\nSort=LastName\r\n");
        clickLetter("A");
        const QString out = folder.file(QStringLiteral("reset.vcf"));
        QFile::remove(out);
        if (c.pathGiven)
            dialog.paths << out;
        answers = c.answers;
        action("resetToDefaultsAction")->trigger();

        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown[0].message, "Restart Application?");
        EXPECT_EQ(shown[1].message, "Do you want to save the file before exiting?");
        EXPECT_EQ(launched, c.restarts ? 1 : 0);
        EXPECT_EQ(form->isVisible(), !c.restarts);
        // A restart that goes ahead deletes the settings file; a stopped one leaves it.
        EXPECT_EQ(QFileInfo::exists(folder.file("settings.ini")), !c.restarts);
        if (c.pathGiven) {
            EXPECT_EQ(formattedNames(testsupport::readFile(out)).size(), 3);
        }
        form.reset();
        shown.clear();
    }
    MainWindow::SetRestartLauncher(nullptr);
}

// File, "Clear" empties the book as closing does: with contacts changed
// since the last export it asks the close question first.
TEST_F(KeepingContacts, ClearAsksTheCloseQuestionWhenChangesWereNotExported)
{
    const struct {
        const char *name;
        bool unsaved;
        QList<int> answers;
        bool pathGiven;
        bool cleared;
    } cases[] = {
        {"nothing unexported", false, {}, false, true},
        {"cancel", true, {Answer::Cancel}, false, false},
        {"no", true, {Answer::No}, false, true},
        {"yes, saved", true, {Answer::Yes}, true, true},
        {"yes, save dialog cancelled", true, {Answer::Yes}, false, false},
    };
    SavePaths dialog;
    for (const auto &c : cases) {
        // With nothing unexported Clear asks nothing; Cancel, or a save dialog given no path,
        // keeps the contacts.
        SCOPED_TRACE(c.name);
        startWithThree();
        ws().book().setUnsavedChanges(c.unsaved);
        const QString out = folder.file(QStringLiteral("cleared.vcf"));
        QFile::remove(out);
        if (c.pathGiven)
            dialog.paths << out;
        answers = c.answers;
        action("clearAction")->trigger();
        settle();

        QStringList questions;
        // Only dialogs with buttons count as questions, so completion messages are not counted.
        for (const MessageDialogs::Shown &s : std::as_const(shown)) {
            if (!s.buttonCaptions.isEmpty())
                questions << s.message;
        }
        EXPECT_EQ(questions, c.unsaved ? QStringList {"Do you want to save the file before exiting?"} : QStringList());
        EXPECT_EQ(captions().isEmpty(), c.cleared);
        if (c.pathGiven) {
            EXPECT_EQ(formattedNames(testsupport::readFile(out)), (QStringList {"Ann Lee", "Bob Ray", "Cid Moe"}));
        }
        // Answered once: a cleared book asks nothing more at the exit.
        EXPECT_EQ(ws().book().unsavedChanges(), c.unsaved && !c.cleared);
        form.reset();
        shown.clear();
        // Paths left unused by a case are dropped so the next case's save dialog cannot take them.
        dialog.paths.clear();
    }
}
