/*
 * Checks the program's translation files against the texts the program asks to have translated.
 * Keys are gathered by scanning the source tree: string literals passed to Translate in C++ files,
 * the on-screen texts of Designer forms, and the hand-listed indirect keys; kCatalogue is a
 * second, fixed list. readLanguage parses each shipped language file into key/text entries. The
 * tests then check each file for coverage, UTF-8, CR LF line ends, duplicate keys, matching
 * placeholders and unknown keys. A last test loads each file through Translator and LanguageCodes
 * by language id and checks the path, a sample translation and the locale name.
 */
#include "core/i18n/LanguageCodes.h"
#include "core/i18n/Translator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Every English text the program translates. A shipped language file has an
// entry for each.
const char *const kCatalogue[] = {"File", "Edit", "Settings", "Help", "Clear", "New Contact", "Load vCards...",
    "Export to CSV...", "Export to VCF...", "Exit", "Default CSV Format", "Excel CSV Format", "Google CSV Format",
    "Outlook CSV Format", "Yahoo CSV Format", "Delete", "Delete Duplicates", "Select All", "Sort", "First Name",
    "Last Name", "VCF Version", "Use Quoted-Printable Encoding", "Reset to Defaults...", "Online Help",
    "Update Notifications", "Language...", "Send Feedback...", "About...", "Clear Image", "Load Image...",
    "Save Image...", "Edit Address", "Send Email", "Go to URL", "Search", "New", "Save", "Contact Details",
    "Middle Name", "Birthday", "Address (Home)", "Address (Work)", "Organization", "Phone (Cell)", "Phone (Home)",
    "Phone (Work)", "Email 1", "Email 2", "Email 3", "Web Site", "Notes", "Prefix", "Suffix", "Title", "Role",
    "Geolocation", "JPEG Files", "VCF File (*.vcf)", "CSV File (*.csv)", "JPG File (*.jpg)", "Confirmation", "Yes",
    "No", "OK", "Cancel", "Restart Application?", "Do you want to save the file before exiting?", "Delete Contact?",
    "Delete Selected Contact?", "Delete Selected %s Contacts?", "Delete 1 Duplicate Contact?",
    "Delete %s Duplicate Contacts?", "No duplicate items found!", "INFORMATION", "Number of Contacts: %s", "Loading...",
    "Age: %s", "Importing...", "Elapsed Time: %s sec", "Filename: %s", "The file is empty!",
    "Verify that the file has not been corrupted and that the file extension matches the format of the file.",
    "WARNING", "Warning", "Process completed!", "SUCCESS", "Address", "Street Address", "Extended Address",
    "Post Office Box", "City", "State or Province", "Postal Code", "Country Name", "Language",
    "User Interface Language:", "Translated by:", "Contribute to Translation", "Copy", "feedback",
    "We would really appreciate your feedback.", "What did you like or dislike?", "Include my e-mail:", "Send",
    "I like it!", "I dislike it!", "Success", "Your feedback is received.", "Thank you!", "Failure",
    "Something went wrong. Your feedback could not be delivered.", "Please try again later.", "Invalid e-mail address!",
    "UPDATE AVAILABLE", "Click to download", "About %s", "Info", "Acknowledgements...", "How to uninstall...",
    "License...", "License", "File not found!", "Save the changes to this contact?",
    "Only %s of the %s contacts were exported (a letter or search filter is applied).", "Import Report...",
    "Import Report", "%s contacts imported", "Report...", "Save As...", "Close", "Text File (*.txt)", "File: %s",
    "The file could not be read:", "Encoding: %s", "Fall-back decoding: %s", "CSV header: %s", "Records read: %s",
    "Cards read: %s", "Contacts stored: %s", "Records that stored nothing: %s", "Cards that stored nothing: %s",
    "Properties left out:", "Values dropped for lack of a slot:", "Values repeated by a later line, kept as lines:",
    "Lines that are no property: %s", "Columns skipped: %s", "Records read line by line as a quote never closed: %s"};

// Keys the code passes to Translate through a variable or constant rather
// than a literal, so the source scan cannot see them.
const char *const kIndirectKeys[] = {
    "I like it!",
    "I dislike it!",
    // Captions of kept property lines, looked up by the details panel.
    "Nickname",
    "Categories",
    "Other e-mail",
    "Instant messaging",
    "Anniversary",
    "Related person",
    "Label",
    "Identifier",
    "Time zone",
    "Gender",
    "Kind",
    "Key",
    "Formatted name",
    "Photo",
    "Logo",
    "Fax",
    "Pager",
    "Other phone",
    "Kept without a field:",
    "Contacts that hold them: %s",
    "Not a duplicate of",
    // Row captions of the duplicates window.
    "Name",
    // Kinds of labelled kept lines and Apple's label words.
    "Phone",
    "E-mail",
    "Home page",
    "Other",
    "Mobile",
    "Main",
    "Home",
    "Work",
    "Home fax",
    "Work fax",
    "Other fax",
    "Assistant",
    "Father",
    "Mother",
    "Parent",
    "Brother",
    "Sister",
    "Child",
    "Friend",
    "Spouse",
    "Partner",
    "Manager",
};

// Base names of the language files under resources/Languages; readLanguage appends .lang.txt, so
// each name must match a file name exactly, case included.
const char *const kShippedLanguages[]
    = {"German", "French", "Spanish", "Turkish", "Italian", "Dutch", "Polish", "PortugueseBrazil"};

// The root of the source tree. A build that defines CW_SOURCE_DIR uses that directly; otherwise
// the root is two folders above CW_TEST_DATA_DIR, with cleanPath removing the ".." parts as text.
QString sourceDir()
{
#ifdef CW_SOURCE_DIR
    return QStringLiteral(CW_SOURCE_DIR);
#else
    // The test data folder is <source>/tests/data, whether or not it exists yet.
    return QDir::cleanPath(QStringLiteral(CW_TEST_DATA_DIR "/../.."));
#endif
}

// All language files and LanguageCodes.csv are read from this folder.
QString languagesDir()
{
    return sourceDir() + QStringLiteral("/resources/Languages");
}

QString unescapeCpp(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        // A plain character, or a backslash with nothing after it, is copied unchanged.
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        // Consumes the escaped character as well, so the loop's ++i then moves past both the
        // backslash and that character.
        const QChar next = literal[++i];
        out += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

// The string literals passed straight to Translate: Translate("..."),
// Translate(u"..."), Translate(QStringLiteral("...")); adjacent literals
// ("..." "...", as a long key is wrapped) are joined as the compiler does.
QSet<QString> keysInCode(const QString &code)
{
    // Matches Translate( with an optional QStringLiteral( or u / u8 prefix, then captures one or
    // more adjacent literals and the blanks between them. The \b keeps names that merely end in
    // Translate, such as MyTranslate, out, while a member call after a dot still matches; an
    // argument that does not start with a literal matches nothing.
    static const QRegularExpression call(
        QStringLiteral(R"re(\bTranslate\s*\(\s*(?:QStringLiteral\s*\(\s*|u8?(?="))?((?:"(?:[^"\\\n]|\\.)*"\s*)+))re"));
    // Pulls the body of each literal out of the captured run, so "Load " "vCards" gives two pieces
    // that are joined before unescaping.
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QSet<QString> keys;
    for (auto it = call.globalMatch(code); it.hasNext();) {
        QString key;
        for (auto p = piece.globalMatch(it.next().captured(1)); p.hasNext();)
            key += p.next().captured(1);
        // Unescaping happens after the pieces are joined, e.g. u"Say \"hi\"" captures Say \"hi\"
        // and is stored as Say "hi"; the set keeps a key used in several places only once.
        keys.insert(unescapeCpp(key));
    }
    return keys;
}

// The texts of a Designer form that reach the screen: every <string> that
// is not marked notr and is not an object name, style sheet or shortcut.
QSet<QString> keysInForm(const QByteArray &xml)
{
    QSet<QString> keys;
    QXmlStreamReader reader(xml);
    // Name of the property element opened last; each <string> is judged by it.
    QString property;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"property") {
            property = reader.attributes().value(QLatin1StringView("name")).toString();
        } else if (reader.name() == u"string") {
            const bool notr = reader.attributes().value(QLatin1StringView("notr")) == u"true";
            // readElementText resolves entities, so &amp; comes back as &, the text the form
            // shows.
            const QString text = reader.readElementText();
            static const QStringList skipped = {"objectName", "styleSheet", "shortcut", "inputMask"};
            static const QRegularExpression letter(QStringLiteral("\\p{L}"));
            // A text needs at least one letter to count, which drops texts such as "..." or bare
            // numbers.
            if (!notr && !skipped.contains(property) && letter.match(text).hasMatch())
                keys.insert(text);
        }
    }
    return keys;
}

QSet<QString> keysOfTheProgram()
{
    QSet<QString> keys;
    // Every .cpp and .h file under src, in all subfolders, is read as UTF-8.
    QDirIterator code(
        sourceDir() + QStringLiteral("/src"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (code.hasNext())
        keys.unite(keysInCode(QString::fromUtf8(testsupport::readFile(code.next()))));
    // Forms are looked for only under src/gui.
    QDirIterator forms(sourceDir() + QStringLiteral("/src/gui"), {"*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (forms.hasNext())
        keys.unite(keysInForm(testsupport::readFile(forms.next())));
    // Keys the scan cannot see are added by hand, so a file that lacks an entry for one of them
    // still fails the coverage test.
    for (const char *key : kIndirectKeys)
        keys.insert(QString::fromUtf8(key));
    return keys;
}

// One parsed language file: its raw bytes feed the encoding and line-end checks, and its entries
// feed the key checks.
struct LanguageFile {
    QString name;
    QByteArray bytes;
    QHash<QString, QString> entries; // first entry per key
    // Each repeat of a key adds one item, so a key written three times is listed twice.
    QStringList duplicates;
};

// Reads <name>.lang.txt and splits it on CR LF only. A line is an entry when it starts with { and
// holds a }: the key runs up to the first } and the text is the rest of the line, e.g.
// {Save}Speichern gives key Save and text Speichern. All other lines are ignored, and a key cannot
// contain }.
LanguageFile readLanguage(const QString &name)
{
    LanguageFile file {name, testsupport::readFile(languagesDir() + u'/' + name + QStringLiteral(".lang.txt")), {}, {}};
    const QString text = QString::fromUtf8(file.bytes);
    // A file with bare LF line ends would read as one long line; the well-formedness test checks
    // line ends separately on the bytes.
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        const qsizetype close = line.indexOf(u'}');
        if (!line.startsWith(u'{') || close < 0)
            continue;
        const QString key = line.mid(1, close - 1);
        if (file.entries.contains(key))
            file.duplicates << key;
        else
            file.entries.insert(key, line.mid(close + 1));
    }
    return file;
}

// Lists every % together with the character after it, in order: "Only %s of the %s contacts..."
// gives %s, %s. A % at the very end of a text matches nothing.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%."));
    QStringList out;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

} // namespace

// MyTranslate is left out by the word boundary and Translate(someVariable) by the missing literal;
// the escaped quotes come back unescaped.
TEST(Languages, SourceScanFindsLiteralKeys)
{
    const QString code = QStringLiteral(R"(
        label->setText(Translate(QStringLiteral("Save")));
        x = Translate("Delete Selected %s Contacts?").arg(n);
        y = Translate(u"Say \"hi\"");
        z = Translate( QStringLiteral( "Spaced" ) );
        w = Translate(someVariable);
        v = Translator::global().Translate(QStringLiteral("Member"));
        MyTranslate("NotThis");
    )");
    EXPECT_EQ(
        keysInCode(code), QSet<QString>({"Save", "Delete Selected %s Contacts?", "Say \"hi\"", "Spaced", "Member"}));

    // The shortcut, objectName and notr strings are skipped, "..." has no letter, and the two Save
    // texts collapse into one key.
    const QByteArray form = R"(<ui version="4.0"><widget class="QWidget" name="Form">
        <property name="windowTitle"><string>Contact Details</string></property>
        <widget class="QPushButton" name="saveButton">
          <property name="text"><string>Save</string></property>
          <property name="shortcut"><string>Ctrl+S</string></property>
          <property name="toolTip"><string notr="true">internal</string></property>
          <property name="objectName"><string>saveButton</string></property>
          <property name="text"><string>...</string></property>
          <property name="text"><string>Tom &amp; Jerry</string></property>
        </widget></widget></ui>)";
    EXPECT_EQ(keysInForm(form), QSet<QString>({"Contact Details", "Save", "Tom & Jerry"}));
}

// value() returns an empty string for a missing key, so both an absent key and a key with an empty
// text fail.
TEST(Languages, EveryKeyOfTheProgramIsTranslatedInEveryFile)
{
    const QSet<QString> keys = keysOfTheProgram();
    for (const char *language : kShippedLanguages) {
        const LanguageFile file = readLanguage(QString::fromUtf8(language));
        for (const QString &key : keys) {
            EXPECT_FALSE(file.entries.value(key).isEmpty())
                << language << " has no entry for \"" << key.toStdString() << "\"";
        }
    }
}

// For each shipped file, checks the raw bytes, every catalogue entry and the whole set of keys the
// file holds.
TEST(Languages, EveryFileIsCompleteAndWellFormed)
{
    QSet<QString> catalogue;
    for (const char *key : kCatalogue)
        catalogue.insert(QString::fromUtf8(key));
    // Keys the program asks for beyond the catalogue count as known too.
    const QSet<QString> known = catalogue + keysOfTheProgram();
    for (const char *language : kShippedLanguages) {
        SCOPED_TRACE(language);
        const LanguageFile file = readLanguage(QString::fromUtf8(language));

        // A stateless decoder run over the whole file sets hasError on any invalid UTF-8 sequence.
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)strict.decode(file.bytes);
        EXPECT_FALSE(strict.hasError()) << "not valid UTF-8";
        EXPECT_TRUE(file.bytes.endsWith("\r\n"));
        // Equal counts of LF and CR LF rule out a bare LF; the next line rules out a bare CR the
        // same way.
        EXPECT_EQ(file.bytes.count("\n"), file.bytes.count("\r\n")) << "every line ends in CR LF";
        EXPECT_EQ(file.bytes.count("\r"), file.bytes.count("\r\n"));
        EXPECT_TRUE(file.duplicates.isEmpty()) << file.duplicates.join(u'|').toStdString();
        // The translator credit entry must be present and not blank.
        EXPECT_FALSE(file.entries.value(QStringLiteral("INFO:Translated By")).trimmed().isEmpty());

        for (const QString &key : catalogue) {
            const QString text = file.entries.value(key);
            EXPECT_FALSE(text.trimmed().isEmpty()) << "missing: " << key.toStdString();
            // Placeholders must match in count and order, e.g. the translation of "Age: %s" needs
            // exactly one %s.
            EXPECT_EQ(placeholders(text), placeholders(key)) << key.toStdString();
            EXPECT_FALSE(text.startsWith(u' ') || text.endsWith(u' ')) << key.toStdString();
        }
        // Every key a file holds must be known, so stale or misspelt keys fail.
        for (auto it = file.entries.cbegin(); it != file.entries.cend(); ++it) {
            EXPECT_TRUE(known.contains(it.key()) || it.key() == QStringLiteral("INFO:Translated By"))
                << "unknown key: " << it.key().toStdString();
        }
    }
}

// Each case pairs a language id with its file, its word for Save and its locale name.
TEST(Languages, ShippedFilesLoadAndAreChosenByLanguageId)
{
    const QString folder = languagesDir();
    const struct {
        int id;
        const char *file;
        const char *save; // the translation of "Save"
        const char *locale; // whose Qt translations go with it
    } cases[] = {
        {1031, "German.lang.txt", "Speichern", "de_DE"},
        {1036, "French.lang.txt", "Enregistrer", "fr_FR"},
        {3082, "Spanish.lang.txt", "Guardar", "es_ES"},
        {1055, "Turkish.lang.txt", "Kaydet", "tr_TR"},
        {1040, "Italian.lang.txt", "Salva", "it_IT"},
        {1043, "Dutch.lang.txt", "Opslaan", "nl_NL"},
        {1045, "Polish.lang.txt", "Zapisz", "pl_PL"},
        {1046, "PortugueseBrazil.lang.txt", "Salvar", "pt_BR"},
    };
    // The table that maps language ids to file names sits beside the language files.
    const QString table = folder + QStringLiteral("/LanguageCodes.csv");
    for (const auto &c : cases) {
        EXPECT_EQ(LanguageCodes::FileNameFor(table, c.id), QString::fromUtf8(c.file));
        Translator t;
        // With no file name given, the file is picked from the id, as the next lines check; the
        // test expects an empty string back.
        EXPECT_EQ(t.LoadLanguageFile(QString(), folder, c.id), QString());
        EXPECT_EQ(t.LoadedLanguageFile(), folder + u'/' + QString::fromUtf8(c.file));
        // Translating Save shows that the file's entries were read, not only that the file was
        // found.
        EXPECT_EQ(t.Translate(QStringLiteral("Save")), QString::fromUtf8(c.save));
        // The file name as the setting may spell it.
        EXPECT_EQ(
            LanguageCodes::LocaleNameForFile(table, QString::fromUtf8(c.file).toLower()), QString::fromUtf8(c.locale));
    }
    // A file the table does not name and a table that cannot be read both give an empty locale.
    EXPECT_EQ(LanguageCodes::LocaleNameForFile(table, QStringLiteral("Klingon.lang.txt")), QString());
    EXPECT_EQ(LanguageCodes::LocaleNameForFile(folder + QStringLiteral("/missing.csv"), "German.lang.txt"), QString());
    // Every file the table names is shipped.
    for (const QString &line : QString::fromUtf8(testsupport::readFile(table)).split(QStringLiteral("\r\n"))) {
        // The file name is the text after the first comma, trimmed.
        const QString file = line.section(u',', 1).trimmed();
        // Only lines with a comma and a positive number before it count as rows; toInt gives 0 for
        // a header or a blank line, so those are skipped.
        if (line.contains(u',') && line.section(u',', 0, 0).toInt() > 0) {
            EXPECT_TRUE(QFileInfo::exists(folder + u'/' + file)) << file.toStdString();
        }
    }
}
