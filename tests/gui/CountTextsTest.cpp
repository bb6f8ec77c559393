// Texts with a count read right when the count is 1: the import count in
// the status bar and the line a filtered export adds to its notice.
#include "MainWindowFixture.h"
#include "core/i18n/Translator.h"
#include "gui/FileDialogs.h"

#include <QFile>
#include <QPushButton>

namespace {

// Fixture whose file dialogs answer from `paths`, so imports and exports run without a user, and
// whose window can start in a chosen language.
struct CountTexts : MainWindowFixture {
    // Each dialog takes the first queued path; an empty queue answers with no file, as a cancelled
    // dialog would.
    QStringList paths; // what the next file dialogs answer

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FileDialogs::SetTestHandler([this](const FileDialogs::Request &) {
            return paths.isEmpty() ? QStringList() : QStringList {paths.takeFirst()};
        });
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        FileDialogs::SetTestHandler(nullptr);
        // The translator is global, so a language loaded by one test would otherwise carry into
        // the next.
        Translator::global().reset();
    }

    void startIn(const char *language)
    {
        // An empty name, the first row of the import cases, starts with the default settings and
        // no language file.
        if (!*language) {
            start();
            return;
        }
        // The language file is copied from the source resources into the test's languages folder,
        // and the settings text then names it, e.g. "German" gives German.lang.txt.
        const QString languages = folder.makeLanguagesFolder();
        QFile::copy(QStringLiteral(CW_SOURCE_DIR "/resources/Languages/") + QLatin1String(language)
                + QStringLiteral(".lang.txt"),
            languages + u'/' + QLatin1String(language) + QStringLiteral(".lang.txt"));
        start("[Settings]\r\nLanguageFile=" + QByteArray(language) + ".lang.txt\r\n");
    }

    void importFile(const QString &path)
    {
        paths << path;
        action("loadVCardsAction")->trigger();
        // The import runs on after the action returns, so the test polls ImportRunning for up to
        // 10000 ms before reading the results.
        QTRY_VERIFY_WITH_TIMEOUT(!form->ImportRunning(), 10000);
        settle();
    }

    void clickLetter(const char *letter)
    {
        // Scans letterButton1 to letterButton27 for the one whose caption matches; if none
        // matches, the test fails and nothing is clicked.
        for (int i = 1; i <= 27; ++i) {
            auto *button = form->findChild<QPushButton *>(QStringLiteral("letterButton%1").arg(i));
            if (button->text() == QLatin1String(letter)) {
                button->click();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no letter button " << letter;
    }
};

} // namespace

TEST_F(CountTexts, OneImportedContactIsSingular)
{
    const QString one = QStringLiteral(CW_TEST_DATA_DIR "/cli/v40.vcf"); // Bob Young
    const QString two = QStringLiteral(CW_TEST_DATA_DIR "/cli/phone21.vcf");
    // The panel shows the count of the latest import, not a running total: after one then two
    // contacts it reads 2, not 3.
    const struct {
        const char *language;
        const char *none;
        const char *single;
        const char *plural; // after a file of two
    } cases[] = {
        {"", "0 contacts imported", "1 contact imported", "2 contacts imported"},
        {"German", "0 Kontakte importiert", "1 Kontakt importiert", "2 Kontakte importiert"},
        {"Polish", "Zaimportowane kontakty: 0", "Zaimportowano 1 kontakt", "Zaimportowane kontakty: 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        startIn(c.language);
        auto *count = w<QLabel>("ImportCountPanel");
        EXPECT_EQ(count->text(), QString::fromUtf8(c.none));
        importFile(one);
        EXPECT_EQ(count->text(), QString::fromUtf8(c.single));
        importFile(two);
        EXPECT_EQ(count->text(), QString::fromUtf8(c.plural));
        // The window, the translator and the recorded messages are reset so that each language
        // starts from an empty book.
        form.reset();
        Translator::global().reset();
        shown.clear();
    }
}

// The export notice counts the listed contacts against the whole book; a one-contact book that the
// letter hides gets its own sentence.
TEST_F(CountTexts, AFilteredExportOfOneContactOrFromABookOfOneIsSingular)
{
    const struct {
        QList<Person> book;
        const char *letter;
        const char *line;
    } cases[] = {
        {{{"Ann"}, {"Bob"}, {"Cid"}}, "A",
            "Only 1 of the 3 contacts was exported (a letter or search filter is applied)."},
        {{{"Ann"}, {"Amy"}, {"Cid"}}, "A",
            "Only 2 of the 3 contacts were exported (a letter or search filter is applied)."},
        {{{"Ann"}, {"Bob"}}, "Z", "Only 0 of the 2 contacts were exported (a letter or search filter is applied)."},
        {{{"Ann"}}, "Z", "The only contact was not exported (a letter or search filter is applied)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        start();
        seed(c.book);
        clickLetter(c.letter);
        // The path is queued before the action, since the export's save dialog takes it.
        paths << folder.file("out.vcf");
        action("exportVCardAction")->trigger();
        // ASSERT rather than EXPECT, because reading last() of an empty list would not be valid.
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().message,
            "Process completed!\n\nFilename: " + folder.file("out.vcf") + "\n\n" + QString::fromUtf8(c.line));
        form.reset();
        shown.clear();
    }
}
