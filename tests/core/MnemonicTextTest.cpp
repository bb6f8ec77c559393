#include "core/i18n/MnemonicText.h"

#include "core/i18n/Translator.h"

#include <QSet>

#include <gtest/gtest.h>
#include <iostream>

namespace {

// The captions that share one set of mnemonics: the menu bar, and each
// dialog's buttons in the order they are made.
const QStringList kGroups[] = {
    {"File", "Edit", "Settings", "Help"}, {"Yes", "No", "Cancel"}, {"OK", "Cancel"}, // the address editor
    {"OK", "Info"}, // the about window
    {"Save As...", "Close"}, // the import report
};

const char *const kLanguages[]
    = {"English", "German", "French", "Spanish", "Turkish", "Italian", "Dutch", "Polish", "PortugueseBrazil"};

QString languagesDir()
{
    return QStringLiteral(CW_SOURCE_DIR "/resources/Languages");
}

} // namespace

TEST(MnemonicText, AssignsTheFirstFreeLetter)
{
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        {{"File", "Edit", "Settings", "Help"}, {"&File", "&Edit", "&Settings", "&Help"}},
        // Letter case is ignored; digits and blanks are skipped.
        {{"Ja", "Nein", "Abbrechen"}, {"&Ja", "&Nein", "&Abbrechen"}},
        {{"Archivo", "Edición", "Configuración", "Ayuda"}, {"&Archivo", "&Edición", "&Configuración", "A&yuda"}},
        {{"1 a", "A b"}, {"1 &a", "A &b"}},
        // A caption with a mnemonic keeps it and its letter is taken, also
        // for captions before it; "&&" is a plain "&".
        {{"Save", "&Send"}, {"S&ave", "&Send"}},
        {{"Tom && Jerry", "T&ea"}, {"&Tom && Jerry", "T&ea"}},
        // Non-ASCII letters count; a caption without a free letter stays.
        {{"Düzen", "Dosya"}, {"&Düzen", "D&osya"}},
        {{"Evet", "İptal"}, {"&Evet", "İ&ptal"}},
        {{"ab", "ba", "..."}, {"&ab", "&ba", "..."}},
        {{"ab", "ba", "AB"}, {"&ab", "&ba", "AB"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.join(u'|').toStdString());
        EXPECT_EQ(MnemonicText::Assign(c.in), c.out);
    }
    EXPECT_EQ(MnemonicText::Of(QStringLiteral("a&&b&c")), QChar(u'C'));
    EXPECT_EQ(MnemonicText::Of(QStringLiteral("a&&b")), std::nullopt);
    EXPECT_EQ(MnemonicText::Of(QStringLiteral("end&")), std::nullopt);
}

// Every shipped language gets a mnemonic for each top menu and each dialog
// button, distinct within its group. The table of the letters chosen is
// printed for the translators.
TEST(MnemonicText, EveryShippedLanguageGetsDistinctMnemonics)
{
    std::cout << "language | menus | Yes/No/Cancel | OK/Cancel | OK/Info | Save As.../Close\n";
    for (const char *language : kLanguages) {
        SCOPED_TRACE(language);
        Translator t;
        if (QLatin1String(language) != QLatin1String("English")) {
            ASSERT_EQ(t.LoadLanguageFile(QLatin1String(language) + QStringLiteral(".lang.txt"), languagesDir(), 1033),
                QString());
            ASSERT_FALSE(t.LoadedLanguageFile().isEmpty());
        }
        std::cout << language;
        for (const QStringList &group : kGroups) {
            QStringList captions;
            for (const QString &key : group)
                captions << t.Translate(key);
            const QStringList marked = MnemonicText::Assign(captions);
            QSet<QChar> letters;
            QStringList shown;
            for (const QString &caption : marked) {
                const auto mark = MnemonicText::Of(caption);
                ASSERT_TRUE(mark.has_value()) << caption.toStdString();
                letters.insert(*mark);
                shown << caption;
            }
            EXPECT_EQ(letters.size(), group.size()) << marked.join(u' ').toStdString();
            std::cout << " | " << shown.join(u' ').toStdString();
        }
        std::cout << '\n';
    }
}
