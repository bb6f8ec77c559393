/*
 * Tests the language window. Each test writes language files into a languages folder, starts the
 * main window, and opens the window shown over it or through the Help menu. The fixture records
 * script launches instead of running them. Questions are answered from the queued `answers`, and
 * what was asked is checked in `shown`. The tests cover the list and its flags, the credits read
 * from each file, and what OK does in each case: closing quietly, asking, storing the choice,
 * writing and launching the restart script, or failing to write it.
 */
#include "MainWindowFixture.h"
#include "OnlineTestSupport.h"
#include "core/app/RestartScript.h"
#include "core/i18n/Translator.h"
#include "gui/LanguageDialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs `body` on the modal window of type T once it is open.
template <typename T> void whenModal(std::function<void(T *)> body)
{
    // The timer has no parent and deletes itself once it finds the window. It is armed before the
    // action that opens the dialog, because that action blocks in the dialog's own loop, and that
    // loop fires the timer.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, body] {
        // Other modal widgets, such as a question box, do not match T, so polling goes on.
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Polling stops before `body` runs, because `body` may run the event loop and let the
            // timer fire again.
            poll->stop();
            poll->deleteLater();
            body(window);
        }
    });
    poll->start();
}

QImage flagImage(const QString &name)
{
    return QIcon(QStringLiteral(":/flags/%1.png").arg(name)).pixmap(24, 16).toImage();
}

struct LanguageWindow : MainWindowFixture {
    // The path of the languages folder, created by the first call to language().
    QString languages;
    struct Launch {
        QString script, folder;
    };
    // One entry per launch the window asked for; the hook reports success without running
    // anything.
    QList<Launch> launches;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        LanguageDialog::SetScriptLauncher([this](const QString &script, const QString &folder) {
            launches << Launch {script, folder};
            return true;
        });
    }
    void TearDown() override
    {
        // The hook captures `this`, so it is removed before the fixture goes away.
        LanguageDialog::SetScriptLauncher(nullptr);
        MainWindowFixture::TearDown();
    }

    void language(const QString &name, const QByteArray &bytes)
    {
        // The file is named `<name>.lang.txt`; for example "German" gives German.lang.txt, the
        // same text the LanguageFile setting holds.
        if (languages.isEmpty())
            languages = folder.makeLanguagesFolder();
        testsupport::writeFile(languages + u'/' + name + QStringLiteral(".lang.txt"), bytes);
    }

    std::unique_ptr<LanguageDialog> openWindow()
    {
        // show() rather than exec(), so a test can call the window's slots and read its state
        // directly.
        auto window = std::make_unique<LanguageDialog>(ws(), form.get());
        window->show();
        return window;
    }

    static QComboBox *combo(QWidget *window) { return window->findChild<QComboBox *>(QStringLiteral("languageCombo")); }
    static QStringList items(QWidget *window)
    {
        QStringList out;
        for (int i = 0; i < combo(window)->count(); ++i)
            out << combo(window)->itemText(i);
        return out;
    }
    static QString credits(QWidget *window)
    {
        return window->findChild<QPlainTextEdit *>(QStringLiteral("translatorText"))->toPlainText();
    }
    // Items are chosen by the file they stand for; they show the language's
    // own name.
    static void choose(QWidget *window, const QString &item)
    {
        // findData matches the file name, not the shown text: "German" picks the item shown as
        // "Deutsch". An unknown name gives -1, which leaves the combo with no item chosen.
        combo(window)->setCurrentIndex(combo(window)->findData(item));
    }
};

} // namespace

TEST_F(LanguageWindow, WithoutLanguagesFolderOnlyEnglishAndOkJustCloses)
{
    start();
    auto window = openWindow();
    EXPECT_EQ(items(window.get()), QStringList {"English"});
    EXPECT_EQ(credits(window.get()), "Quorbit");
    window->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->RestartRequested());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(LanguageWindow, ListsLanguagesSortedWithTheirFlags)
{
    language("German", "{INFO:Translated By}Ann\r\n");
    language("French", "{INFO:Translated By}Bea\r\n");
    language("klingon", "{INFO:Translated By}Kor\r\n");
    start();
    auto window = openWindow();
    // English comes first. The others follow their file names (French, German, klingon), not the
    // names shown, which would put Deutsch before Français.
    ASSERT_EQ(items(window.get()), QStringList({"English", "Français", "Deutsch", "klingon"}));
    // A language without a known flag, like klingon, shows the "xx" flag.
    const char *flags[] = {"english", "fr", "de", "xx"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(flags[i]);
        EXPECT_EQ(combo(window.get())->itemIcon(i).pixmap(24, 16).toImage(), flagImage(QString::fromLatin1(flags[i])));
    }
    EXPECT_EQ(combo(window.get())->currentText(), "English"); // nothing loaded
    screenshot(QStringLiteral("language-main"));
    // The picture is saved only when CW_SCREENSHOT_DIR is set.
    const QString dir = qEnvironmentVariable("CW_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QStringLiteral("/language-window.png"));
}

TEST_F(LanguageWindow, ShowsTheCreditsOfEachLanguageAndSurvivesBadFiles)
{
    QByteArray big;
    // Lines of 1002 bytes are added until the file reaches 10 MiB, so the credits line sits past
    // the 10 MiB mark.
    big.reserve(10 * 1024 * 1024 + 64);
    const QByteArray filler = QByteArray(1000, 'x') + "\r\n";
    while (big.size() < 10 * 1024 * 1024)
        big += filler;
    big += "{INFO:Translated By}Big Team\r\n";

    const struct {
        const char *name;
        QByteArray bytes;
        QString credits;
    } cases[] = {
        {"Spanish", "{Save}Guardar\r\n{INFO:Translated By}Ann,  Bob , Cy\r\n", "Ann\nBob\nCy"},
        {"Dutch", "{Save}Opslaan\r\n", "INFO:Translated By"},
        {"Polish", "\xEF\xBB\xBF{INFO:Translated By}Ewa\r\n", "Ewa"},
        {"Broken", "\xFF\xFE\x80{\r\n{INFO:Translated By}J\xC3\x28rg, \xF0\x28\x8C\x28\r\n",
            QStringLiteral("J\uFFFD(rg\n\uFFFD(\uFFFD(")},
        {"Empty", "", "INFO:Translated By"},
        {"Huge", big, "Big Team"},
    };
    // Every file is written before start(), so the window lists all of them at once.
    for (const auto &c : cases)
        language(QString::fromLatin1(c.name), c.bytes);
    start();
    auto window = openWindow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The credits come from the file of the chosen item. Spanish names are split at commas,
        // trimmed, and shown one per line. A file with no credits line (Dutch, Empty) shows the
        // key text. A byte-order mark is skipped, and bytes that are not valid UTF-8 show as
        // U+FFFD.
        choose(window.get(), QString::fromLatin1(c.name));
        EXPECT_EQ(credits(window.get()), c.credits);
    }
    choose(window.get(), QStringLiteral("English"));
    EXPECT_EQ(credits(window.get()), "Quorbit");

    // Copy and Select All of the context menu.
    choose(window.get(), QStringLiteral("Spanish"));
    // Select All comes before Copy so the clipboard holds the whole text, line breaks included.
    window->findChild<QAction *>(QStringLiteral("selectAllAction"))->trigger();
    window->findChild<QAction *>(QStringLiteral("copyAction"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ann\nBob\nCy"));
}

TEST_F(LanguageWindow, OkOnTheActiveLanguageClosesWithoutAQuestion)
{
    language("German", "{INFO:Translated By}Ann\r\n");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    auto window = openWindow();
    EXPECT_EQ(combo(window.get())->currentText(), "Deutsch");
    // The slot is called directly. Because German is already active, no question is asked.
    window->onOkButtonClicked();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->RestartRequested());
}

TEST_F(LanguageWindow, AnsweringNoStoresNothingAndKeepsTheWindowOpen)
{
    language("German",
        "{Restart Application?}Anwendung neu starten?\r\n{Yes}Ja\r\n{No}Nein\r\n"
        "{Confirmation}Bestätigung\r\n");
    language("French", "");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    auto window = openWindow();
    choose(window.get(), QStringLiteral("French"));
    // No to the restart question leaves the setting, the script and the launch hook untouched.
    answers << MessageDialogs::Answer::No;
    window->onOkButtonClicked();

    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, "Anwendung neu starten?");
    EXPECT_EQ(shown[0].caption, "Bestätigung");
    EXPECT_EQ(shown[0].buttonCaptions, QStringList({"Ja", "Nein"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ws().settings().LanguageFile(), "German.lang.txt");
    EXPECT_FALSE(QFile::exists(ws().DataFolder() + QStringLiteral("start.sh")));
    EXPECT_TRUE(launches.isEmpty());
}

// Through the menu: unsaved contacts are offered for saving first, then the
// choice is stored, the restart script written and launched, and the
// program ends without asking again.
TEST_F(LanguageWindow, YesStoresTheChoiceLaunchesTheRestartAndEndsAfterTheCloseQuestion)
{
    language("German", "{INFO:Translated By}Ann\r\n");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    ws().book().setUnsavedChanges(true);
    // Yes to the restart question, then No to saving the contacts, lets the window close without
    // saving.
    answers << MessageDialogs::Answer::Yes << MessageDialogs::Answer::No;
    // The handler is registered first, because trigger() does not return until the dialog closes.
    whenModal<LanguageDialog>([](LanguageDialog *window) {
        choose(window, QStringLiteral("English"));
        window->onOkButtonClicked();
    });
    action("languageAction")->trigger();

    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].message, "Restart Application?");
    EXPECT_EQ(shown[1].message, "Do you want to save the file before exiting?");
    EXPECT_EQ(ws().settings().LanguageFile(), "English.lang.txt");
    // The choice also reaches settings.ini on disk, not only the settings in memory.
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("LanguageFile=English.lang.txt"));

    const QString script = ws().DataFolder() + QStringLiteral("start.sh");
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].script, script);
    EXPECT_EQ(launches[0].folder, ws().DataFolder());
    // The script's text must match RestartScript::Text for this test executable's path.
    EXPECT_EQ(testsupport::readFile(script), RestartScript::Text(QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(form->isVisible());
}

// Cancel to the close question stops the restart: nothing is stored.
TEST_F(LanguageWindow, CancelToTheCloseQuestionKeepsTheLanguageAndTheRun)
{
    language("German", "{INFO:Translated By}Ann\r\n");
    start("[Settings]\r\nLanguageFile=German.lang.txt\r\n");
    ws().book().setUnsavedChanges(true);
    // Yes to the restart question, then Cancel to the save question.
    answers << MessageDialogs::Answer::Yes << MessageDialogs::Answer::Cancel;
    bool stayedOpen = false;
    whenModal<LanguageDialog>([&stayedOpen](LanguageDialog *window) {
        choose(window, QStringLiteral("English"));
        window->onOkButtonClicked();
        // This is read before reject(), because reject() hides the window.
        stayedOpen = window->isVisible() && !window->RestartRequested();
        // Closing the dialog lets trigger() return.
        window->reject();
    });
    action("languageAction")->trigger();

    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].message, "Do you want to save the file before exiting?");
    EXPECT_EQ(ws().settings().LanguageFile(), "German.lang.txt");
    EXPECT_TRUE(testsupport::readFile(folder.file("settings.ini")).contains("LanguageFile=German.lang.txt"));
    EXPECT_FALSE(QFile::exists(ws().DataFolder() + QStringLiteral("start.sh")));
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LanguageWindow, AScriptThatCannotBeWrittenKeepsTheProgramRunning)
{
    language("German", "");
    start();
    // A folder named start.sh stops the script file from being written.
    QDir(ws().DataFolder()).mkdir(QStringLiteral("start.sh")); // a folder in the way
    auto window = openWindow();
    choose(window.get(), QStringLiteral("German"));
    answers << MessageDialogs::Answer::Yes;
    window->onOkButtonClicked();

    ASSERT_EQ(shown.size(), 2);
    // The second message is the error, and it names the file.
    EXPECT_TRUE(shown[1].message.contains("start.sh")) << shown[1].message.toStdString();
    // The choice stays stored even though the restart failed.
    EXPECT_EQ(ws().settings().LanguageFile(), "German.lang.txt"); // applies at the next start
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_FALSE(window->RestartRequested());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(LanguageWindow, ContributeOpensTheTranslationPageAndEscapeCloses)
{
    // Collects the URLs the window asks to open.
    onlinetest::OpenedPages pages;
    start("[Settings]\r\nServerHost=127.0.0.1:8080\r\n");
    auto window = openWindow();
    auto *label = window->findChild<QLabel *>(QStringLiteral("contributeLink"));
    // The link is built from ServerHost as an https URL ending in /translation/.
    EXPECT_EQ(label->toolTip(), "https://127.0.0.1:8080/translation/");
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(pages.urls, QList<QUrl> {QUrl(QStringLiteral("https://127.0.0.1:8080/translation/"))});

    // Escape pressed in the combo closes the whole window.
    QTest::keyClick(combo(window.get()), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}
