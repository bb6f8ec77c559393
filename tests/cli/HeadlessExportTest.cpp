// The headless export run as a user runs it: the built program, started
// from a copy in a throw-away program folder, with a throw-away home.
#include "ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using clitest::Outcome;

QString fixture(const QString &name)
{
    return QStringLiteral(CW_TEST_DATA_DIR "/cli/") + name;
}

QStringList fixtures(const QStringList &names)
{
    QStringList paths;
    for (const QString &n : names)
        paths.append(fixture(n));
    return paths;
}

// Every file below a folder, as relative paths with their sizes.
QStringList listing(const QString &folder)
{
    // Each entry is the path relative to `folder`, a space, then the size, with folders given size
    // 0 so that an empty new folder still shows up. For example, a file "a/b.vcf" of 12 bytes
    // gives "a 0" and "a/b.vcf 12". Hidden entries are included so that dot-files left behind are
    // caught too.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        entries.append(QDir(folder).relativeFilePath(info.filePath()) + QLatin1Char(' ')
            + QString::number(info.isDir() ? 0 : info.size()));
    }
    // Sorted so that two listings compare equal whatever order the iterator walked the tree in.
    entries.sort();
    return entries;
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; checks that need the file to exist use QFile::exists instead.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The mixed set: a phone's 2.1, an address book's 3.0, a 4.0 file, UTF-16,
// Windows-1252 and a CSV file.
const QStringList kMixed = {QStringLiteral("phone21.vcf"), QStringLiteral("book30.vcf"), QStringLiteral("v40.vcf"),
    QStringLiteral("utf16.vcf"), QStringLiteral("cp1252.vcf"), QStringLiteral("small.csv")};
// Every layout has a last-name column.
const QStringList kMixedLastNames = {
    QStringLiteral("Müller"),
    QStringLiteral("Zimmer"),
    QStringLiteral("Baker"),
    QStringLiteral("Young"),
    QStringLiteral("Østergaard"),
    QStringLiteral("Lefèvre"),
    QStringLiteral("Smith"),
    QStringLiteral("Quinn"),
};

// The program folder is staged once for the whole suite, while the work, home and temporary
// folders are members, so every test starts with all three new and empty.
class HeadlessExport : public ::testing::Test {
protected:
    // Copies the built binary and empty.db side by side into one throw-away folder, so the program
    // runs from a folder the tests can list before and after. A failed copy throws, which stops
    // the suite before any test uses a half-staged folder.
    static void SetUpTestSuite()
    {
        s_program = std::make_unique<QTemporaryDir>();
        const QString bin = s_program->filePath(QStringLiteral("cardwright"));
        if (!QFile::copy(QStringLiteral(CW_CARDWRIGHT_BIN), bin)
            || !QFile::copy(
                QStringLiteral(CW_PROGRAM_DIR "/empty.db"), s_program->filePath(QStringLiteral("empty.db"))))
            throw std::runtime_error("cannot stage the program folder");
    }
    static void TearDownTestSuite() { s_program.reset(); }

    // HOME points at m_home and TMPDIR at m_tmp, so anything the run writes there can be seen by
    // LeavesNoFileBehind. The working directory is m_work, so relative paths in `arguments`, such
    // as "out.vcf" or "report.json", resolve inside it.
    Outcome run(const QStringList &arguments)
    {
        QProcessEnvironment env = clitest::HeadlessEnvironment(m_home.path());
        env.insert(QStringLiteral("TMPDIR"), m_tmp.path());
        return clitest::Run(s_program->filePath(QStringLiteral("cardwright")), arguments, env, m_work.path());
    }

    // Arguments go in a fixed order: "--export", the output, the options, then the inputs expanded
    // to fixture paths.
    Outcome exportTo(const QString &output, const QStringList &options, const QStringList &inputs)
    {
        return run(QStringList {QStringLiteral("--export"), output} + options + fixtures(inputs));
    }

    // Writes JSON to standard output ("-") and parses it. The checks use EXPECT rather than
    // ASSERT, so a failed run still returns; doc.array() is then empty and the caller's comparison
    // fails with a readable list.
    QJsonArray jsonOf(const QStringList &options, const QStringList &inputs)
    {
        const Outcome o = exportTo(
            QStringLiteral("-"), QStringList {QStringLiteral("--format"), QStringLiteral("json")} + options, inputs);
        EXPECT_EQ(o.status, 0) << o.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(o.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << o.out.toStdString();
        return doc.array();
    }

    // Keeps the contacts' order; a contact without "FullName" gives an empty string.
    static QStringList fullNames(const QJsonArray &contacts)
    {
        QStringList names;
        for (const auto &c : contacts)
            names.append(c.toObject().value(QStringLiteral("FullName")).toString());
        return names;
    }

    QString work(const QString &name) const { return m_work.filePath(name); }

    static std::unique_ptr<QTemporaryDir> s_program;
    QTemporaryDir m_work;
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;
};

std::unique_ptr<QTemporaryDir> HeadlessExport::s_program;

QString decode(const QByteArray &bytes, const char *encoding)
{
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

TEST_F(HeadlessExport, WritesEveryFormatOfTheMixedSet)
{
    struct Case {
        const char *format;
        QByteArray mark; // the file's first bytes
        const char *encoding; // how the rest reads
        const char *marker; // a text only this format has
        const char *absent; // a text it must not have
    };
    const Case cases[] = {
        // The 2.1 file's own lines come back as they were, quoted-printable
        // ones included.
        {"vcf21", "BEGIN:VCARD\r\nVERSION:2.1\r\n", "UTF-8",
            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;", "VERSION:3.0"},
        // A 3.0 card's own line, group and parameters as written.
        {"vcf30", "BEGIN:VCARD\r\nVERSION:3.0\r\n", "UTF-8", "item2.TEL;type=CELL:555-0100", "QUOTED-PRINTABLE"},
        {"vcf40", "BEGIN:VCARD\r\nVERSION:4.0\r\n", "UTF-8", "FN:Hélène Lefèvre", "QUOTED-PRINTABLE"},
        {"csv",
            "\xEF\xBB\xBF"
            "FULL,FIRST,MIDDLE,LAST,",
            "UTF-8", "Carl Smith,Carl,,Smith", "\r\nBEGIN"},
        {"excel", "\xFF\xFE", "UTF-16LE", "FULL,FIRST,MIDDLE,LAST,", "\r\nBEGIN"},
        {"google", "\xEF\xBB\xBF", "UTF-8", "Given Name", "FULL,"},
        {"outlook", "First Name", "windows-1252", "Lefèvre", "FULL,"},
        {"yahoo", "\xEF\xBB\xBF", "UTF-8", "First", "FULL,"},
        {"json", "[\r\n{\"ContactNo\": ", "UTF-8", "\"FullName2\": ", "BEGIN"},
    };
    // ASSERT failures inside this loop return from the whole test, so a broken format stops the
    // formats after it; SCOPED_TRACE names the format that failed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const QString out = work(QStringLiteral("out.") + QLatin1String(c.format));
        const Outcome o = exportTo(out, {QStringLiteral("--format"), QLatin1String(c.format)}, kMixed);
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
        const QByteArray bytes = readAll(out);
        ASSERT_TRUE(bytes.startsWith(c.mark)) << bytes.left(64).toStdString();
        // Only the two-byte UTF-16LE mark is cut off before decoding. For the other formats the
        // whole file, mark included, goes to the decoder.
        QByteArray body = bytes.mid(c.mark.startsWith("\xFF\xFE") ? 2 : 0);
        // Quoted-printable lines in the 2.1 output hold names as "=XX" byte codes. For example,
        // "M=C3=BCller" becomes the UTF-8 bytes of "Müller", so the last-name checks below can
        // find it in the decoded text.
        if (QByteArray(c.format) == "vcf21")
            body = QByteArray::fromPercentEncoding(body, '=');
        const QString text = decode(body, c.encoding);
        // The raw bytes are tried as well because the vcf21 marker is itself quoted-printable, and
        // that text no longer exists once the body has been decoded. Non-ASCII markers such as
        // "Lefèvre" in windows-1252 can only match the decoded text.
        EXPECT_TRUE(bytes.contains(c.marker) || text.contains(QString::fromUtf8(c.marker))) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << text.toStdString();
        // Every format must carry all eight last names, whatever its encoding.
        for (const QString &name : kMixedLastNames)
            EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in\n" << text.toStdString();
    }
}

TEST_F(HeadlessExport, VcfOutputFollowsTheDetectedVersionAndQuotedPrintable)
{
    struct Case {
        QStringList inputs;
        QStringList options;
        const char *version;
        bool quotedPrintable;
    };
    // As the cases expect, the lowest vCard version among the inputs sets the output version in
    // either order, and a CSV-only input gives 4.0. --format overrides the version, and is
    // accepted in capitals too. Quoted-printable never appears in 4.0 output even when asked for;
    // in 3.0 it appears only with --quoted-printable. In 2.1 it appears when the 2.1 input already
    // has it.
    const Case cases[] = {
        {{"small.csv"}, {}, "VERSION:4.0", false},
        {{"v40.vcf"}, {"--quoted-printable"}, "VERSION:4.0", false},
        {{"v40.vcf", "book30.vcf"}, {"--quoted-printable"}, "VERSION:3.0", true},
        {{"book30.vcf", "v40.vcf"}, {}, "VERSION:3.0", false},
        // phone21.vcf's own quoted-printable lines stay as they were in 2.1.
        {{"phone21.vcf", "book30.vcf"}, {}, "VERSION:2.1", true},
        {{"book30.vcf"}, {"--format", "vcf21"}, "VERSION:2.1", false},
        {{"book30.vcf", "phone21.vcf"}, {"--quoted-printable"}, "VERSION:2.1", true},
        {{"phone21.vcf"}, {"--format", "VCF40", "--quoted-printable"}, "VERSION:4.0", false},
        {{"v40.vcf"}, {"--format", "vcf30", "--quoted-printable"}, "VERSION:3.0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inputs.join(' ').toStdString() + " " + c.options.join(' ').toStdString());
        // Every case writes and reads back the same capitalised path; the ".VCF" extension alone
        // selects the vCard output.
        const Outcome o = exportTo(work(QStringLiteral("OUT.VCF")), c.options, c.inputs);
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QByteArray bytes = readAll(work(QStringLiteral("OUT.VCF")));
        // The trailing CRLF keeps "VERSION:3.0" from matching a longer text and also requires CRLF
        // line endings.
        EXPECT_TRUE(bytes.contains(QByteArray(c.version) + "\r\n"));
        // Comparing the boolean checks both ways: the encoding must be present when expected and
        // absent otherwise.
        EXPECT_EQ(bytes.contains("ENCODING=QUOTED-PRINTABLE"), c.quotedPrintable) << bytes.toStdString();
    }
}

TEST_F(HeadlessExport, JsonListsEveryStoredValueInTypeOrderWithCsvImportedFirst)
{
    const Outcome o = exportTo(QStringLiteral("-"), {}, {});
    ASSERT_EQ(o.status, 2); // no input

    // The JSON input is given before the CSV file, so the numbering checked below shows the CSV
    // being imported first.
    const Outcome json = run({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"),
        QStringLiteral("json"), fixture(QStringLiteral("v40.vcf")), fixture(QStringLiteral("small.csv"))});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    // The CSV file is imported first whatever the argument order, so its
    // contacts take numbers 1 and 2; the list is sorted by first name.
    const QByteArray expected
        = "[\r\n"
          "{\"ContactNo\": 3, \"FullName\": \"Bob Young\", \"FullName2\": \"Young, Bob\", "
          "\"Values\": {\"FirstName\": \"Bob\", \"LastName\": \"Young\", "
          "\"Email1\": \"bob@example.net\", \"Notes\": \"plays \\\"chess\\\"\"}, \"Groups\": []},\r\n"
          "{\"ContactNo\": 1, \"FullName\": \"Carl Smith\", \"FullName2\": \"Smith, Carl\", "
          "\"Values\": {\"FirstName\": \"Carl\", \"LastName\": \"Smith\", "
          "\"Phone1\": \"555-0199\"}, \"Groups\": []},\r\n"
          "{\"ContactNo\": 2, \"FullName\": \"Dora Quinn\", \"FullName2\": \"Quinn, Dora\", "
          "\"Values\": {\"FirstName\": \"Dora\", \"LastName\": \"Quinn\"}, \"Groups\": []}\r\n"
          "]\r\n";
    // Compared as std::string so a mismatch prints both texts. The comparison is exact, down to
    // CRLF endings, key order and the escaped quotes in "Notes".
    EXPECT_EQ(json.out.toStdString(), expected.toStdString());
}

TEST_F(HeadlessExport, FiltersAndSortsTheList)
{
    struct Case {
        QStringList options;
        QStringList names;
    };
    // Each expected list fixes both the members and their order. For example, --search "ER"
    // matches "Baker", "Zimmer", "Müller" and "Østergaard" regardless of case, but not "Lefèvre",
    // whose name has no "er" in it.
    const Case cases[] = {
        {{},
            {"Alice Baker", "Anna Zimmer", "Bob Young", "Carl Smith", "Dora Quinn", "Hélène Lefèvre", "Jörg Müller",
                "Søren Østergaard"}},
        {{"--sort", "last"},
            {"Alice Baker", "Hélène Lefèvre", "Jörg Müller", "Dora Quinn", "Carl Smith", "Bob Young", "Anna Zimmer",
                "Søren Østergaard"}},
        {{"--letter", "a"}, {"Alice Baker", "Anna Zimmer"}},
        {{"--search", "ER"}, {"Alice Baker", "Anna Zimmer", "Jörg Müller", "Søren Østergaard"}},
        {{"--letter", "A", "--search", "zim"}, {"Anna Zimmer"}},
        {{"--letter", "#"}, {}},
        // --search keeps to the names; --search-all looks at every value,
        // case and accents ignored, phone numbers by their digits.
        {{"--search", "example.org"}, {}},
        {{"--search-all", "example.org"}, {"Alice Baker", "Anna Zimmer"}},
        {{"--search-all", "cafe zoe"}, {"Hélène Lefèvre"}},
        {{"--search-all", "MUNCHEN"}, {"Jörg Müller"}},
        {{"--search-all", "chess"}, {"Bob Young"}},
        {{"--search-all", "0170 123-4567"}, {}}, // not the digits of +49 170 1234567
        {{"--search-all", "170 123-4567"}, {"Jörg Müller"}},
        {{"--letter", "B", "--search-all", "example"}, {"Bob Young"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Every case filters the same mixed set, so only the options differ between cases.
        EXPECT_EQ(fullNames(jsonOf(c.options, kMixed)), c.names);
    }
}

// Groups of all three styles: --group lists one group's contacts (no group
// card among them), and every JSON contact carries its groups.
TEST_F(HeadlessExport, GroupOptionListsOneGroupAndJsonGivesEachContactsGroups)
{
    // A relative fixture name: fixture() joins it onto the cli folder, so ".." reaches the sibling
    // groups folder.
    const QStringList input = {QStringLiteral("../groups/three_styles.vcf")};
    const QJsonArray all = jsonOf({}, input);
    EXPECT_EQ(fullNames(all), QStringList({"Ann Archer", "Bob Baker", "Cy Cole", "Dee Dunn", "Eve Eden"}));
    QStringList groups;
    // Joins each contact's groups with '|' in the order the JSON lists them. A contact with no
    // groups gives an empty string, as Eve Eden does.
    for (const auto &c : all) {
        QStringList names;
        for (const auto &g : c.toObject().value(QStringLiteral("Groups")).toArray())
            names << g.toString();
        groups << names.join(u'|');
    }
    // Group names keep the case they were written in ("Family" beside "family"), while the --group
    // cases below expect a match in any case: "FAMILY" finds both.
    EXPECT_EQ(groups, QStringList({"Family|Work|Friends", "family", "work|Friends", "Friends", ""}));

    struct Case {
        QStringList options;
        QStringList names;
    };
    const Case cases[] = {
        {{"--group", "FAMILY"}, {"Ann Archer", "Bob Baker"}},
        {{"--group", "friends", "--letter", "c"}, {"Cy Cole"}},
        {{"--group", "Work"}, {"Ann Archer", "Cy Cole"}},
        {{"--group", "nobody"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        EXPECT_EQ(fullNames(jsonOf(c.options, input)), c.names);
    }
}

TEST_F(HeadlessExport, SeparatorAppliesToCsvImportAndExport)
{
    // The separator is used both to read semicolon.csv and to write the CSV output.
    const Outcome o = exportTo(QStringLiteral("-"),
        {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--separator"), QStringLiteral(";")},
        {QStringLiteral("semicolon.csv")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    // The CSV output starts with the UTF-8 byte-order mark, followed by a header that uses the
    // chosen separator.
    EXPECT_TRUE(o.out.startsWith("\xEF\xBB\xBF"
                                 "FULL;FIRST;MIDDLE;LAST;"))
        << o.out.toStdString();
    const QString text = QString::fromUtf8(o.out);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nEve Ray;Eve;;Ray;"))) << o.out.toStdString();
    // A field holding a comma stays whole when the separator is ';'.
    EXPECT_TRUE(text.contains(QStringLiteral(";Ray, Ltd.;"))) << o.out.toStdString();

    // With the C locale's "," the line splits at the comma of "Ray, Ltd.":
    // the second field replaces the first as the first name.
    const QJsonArray contacts = jsonOf({}, {QStringLiteral("semicolon.csv")});
    // ASSERT so that indexing contacts[0] below never runs on an empty array.
    ASSERT_EQ(contacts.size(), 1);
    // The leading space survives, showing that the split field is taken as it is, without
    // trimming.
    EXPECT_EQ(contacts[0].toObject()[QStringLiteral("Values")].toObject()[QStringLiteral("FirstName")].toString(),
        QStringLiteral(" Ltd."));
}

TEST_F(HeadlessExport, StandardOutputGetsTheSameBytesAsAFile)
{
    const QStringList options = {QStringLiteral("--format"), QStringLiteral("excel")};
    // Both runs use the excel format, whose UTF-16LE mark and encoding make a byte-for-byte
    // comparison meaningful.
    const Outcome toFile = exportTo(work(QStringLiteral("x.csv")), options, kMixed);
    const Outcome toStdout = exportTo(QStringLiteral("-"), options, kMixed);
    ASSERT_EQ(toFile.status, 0);
    ASSERT_EQ(toStdout.status, 0);
    // A run writing to a file prints nothing on standard output.
    EXPECT_TRUE(toFile.out.isEmpty());
    EXPECT_EQ(toStdout.out, readAll(work(QStringLiteral("x.csv"))));
}

TEST_F(HeadlessExport, ExitStatusAndMessages)
{
    // Creates a folder named like an output file, so writing onto it must fail with status 1.
    QDir(m_work.path()).mkpath(QStringLiteral("dir.vcf"));
    const QString v40 = fixture(QStringLiteral("v40.vcf"));
    struct Case {
        QStringList arguments;
        int status;
        const char *message; // expected on stderr
    };
    // Status 1 is for outputs that cannot be written; status 2 is for usage errors, such as an
    // unknown option or value, a missing output or input, or an output whose extension gives no
    // format without --format. An explicit --format makes ".txt" acceptable, and "--export=PATH"
    // works with a ".Json" extension in any case.
    const Case cases[] = {
        {{"--export", work("dir.vcf"), v40}, 1, "dir.vcf"},
        {{"--export", work("no/such/folder/out.vcf"), v40}, 1, "out.vcf"},
        {{"--export", work("out.txt"), v40}, 2, "Usage:"},
        {{"--export", "-", v40}, 2, "--format"},
        {{"--export"}, 2, "Usage:"},
        {{"--export", work("out.vcf")}, 2, "Usage:"},
        {{"--export", work("out.vcf"), "--format", "pdf", v40}, 2, "pdf"},
        {{"--export", work("out.vcf"), "--sort", "middle", v40}, 2, "middle"},
        {{"--export", work("out.vcf"), "--letter", "ab", v40}, 2, "ab"},
        {{"--export", work("out.vcf"), "--separator", "::", v40}, 2, "::"},
        {{"--export", work("out.vcf"), "--bogus", v40}, 2, "bogus"},
        {{"--export", work("out.vcf"), "--search", "a", "--search-all", "b", v40}, 2, "--search-all"},
        {{"--export", work("out.txt"), "--format", "json", v40}, 0, ""},
        {{"--export=" + work("OUT.Json"), v40}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome o = run(c.arguments);
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        // For the successful cases the message is "", which every text contains, so only the
        // status and the empty standard output are checked.
        EXPECT_TRUE(o.err.contains(c.message)) << o.err.toStdString();
        // Every case writes to a file or fails, so nothing may reach standard output.
        EXPECT_TRUE(o.out.isEmpty());
    }
    // Only v40.vcf was read, so its single contact is numbered 1.
    EXPECT_TRUE(readAll(work("out.txt")).startsWith("[\r\n{\"ContactNo\": 1, \"FullName\": \"Bob Young\""));
    EXPECT_TRUE(readAll(work("OUT.Json")).startsWith("[\r\n{"));
}

TEST_F(HeadlessExport, BadInputsAreSkippedWithAWarningAndTheRestExported)
{
    const Outcome o = run({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"),
        QStringLiteral("json"), fixture(QStringLiteral("missing.vcf")), fixture(QStringLiteral("empty.vcf")),
        fixture(QStringLiteral("garbage.vcf")), fixture(QStringLiteral("notes.txt")),
        fixture(QStringLiteral("v40.vcf")), fixture(QStringLiteral("missing.csv"))});
    // Status 0 because v40.vcf was still read; the bad inputs only add warnings.
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QString err = QString::fromUtf8(o.err);
    // Each bad input gets its own message, in the wording the program prints for it.
    const QStringList expected = {
        QStringLiteral("missing.vcf does not exist"),
        QStringLiteral("Warning: The file is empty!\n\nFilename: ") + fixture(QStringLiteral("empty.vcf")),
        QStringLiteral("WARNING: "),
        QStringLiteral("notes.txt is neither a .vcf nor a .csv file"),
        QStringLiteral("missing.csv does not exist"),
    };
    for (const QString &text : expected)
        EXPECT_TRUE(err.contains(text)) << text.toStdString() << " in\n" << err.toStdString();
    // Standard error uses bare LF line endings, even for the multi-line empty-file warning.
    EXPECT_FALSE(err.contains(QLatin1Char('\r')));
    EXPECT_EQ(fullNames(QJsonDocument::fromJson(o.out).array()), QStringList {QStringLiteral("Bob Young")});
}

TEST_F(HeadlessExport, LeavesNoFileBehind)
{
    // Snapshot taken before the run, so the check below catches new files in the program folder as
    // well as changed sizes, for example of empty.db.
    const QStringList programBefore = listing(s_program->path());
    const Outcome o = exportTo(work(QStringLiteral("out.vcf")), {}, kMixed);
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(listing(s_program->path()), programBefore);
    // Home and temporary folders must end up empty, not merely unchanged.
    EXPECT_EQ(listing(m_home.path()), QStringList());
    EXPECT_EQ(listing(m_tmp.path()), QStringList());
    // The work folder holds just the output, with its real size.
    EXPECT_EQ(listing(m_work.path()),
        QStringList {QStringLiteral("out.vcf ") + QString::number(readAll(work("out.vcf")).size())});
}

// The report of every input, read ones and skipped ones, in the order
// given, against the golden file; inputs are named as given (relative).
TEST_F(HeadlessExport, ReportDescribesEachInputInOrder)
{
    // Copied into the work folder so that the inputs can be named by relative paths, which the
    // report must repeat as given.
    for (const char *name : {"google.csv", "lovelace40.vcf", "babbage21.vcf", "unreadable.vcf"}) {
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(CW_TEST_DATA_DIR "/report/") + QLatin1String(name), work(QString::fromLatin1(name))));
    }
    ASSERT_TRUE(QDir(m_work.path()).mkdir(QStringLiteral("folder")));
    // "missing.vcf" is never created and "folder" is a directory; both must still appear in the
    // report, in argument order.
    const Outcome o = run({"--export", "out.vcf", "--report", "report.json", "google.csv", "lovelace40.vcf",
        "babbage21.vcf", "unreadable.vcf", "missing.vcf", "folder"});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QJsonDocument golden = QJsonDocument::fromJson(readAll(fixture(QStringLiteral("report.golden.json"))));
    ASSERT_TRUE(golden.isArray());
    const QByteArray written = readAll(work(QStringLiteral("report.json")));
    // Compared as parsed JSON, so whitespace and key order in the written file do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(written), golden) << written.toStdString();
    // Standard error keeps its warnings; the report goes to the file only.
    EXPECT_TRUE(o.err.contains("unreadable.vcf is not valid UTF-16LE text")) << o.err.toStdString();
    // The report's contents go only to the report file, never to standard error.
    EXPECT_FALSE(o.err.contains("cardsRead"));
    EXPECT_TRUE(o.out.isEmpty());
}

// Inputs that give nothing are named on standard error, each with its own
// reason, and the rest is still exported.
TEST_F(HeadlessExport, InputsThatGiveNothingAreNamed)
{
    // Fills 512 bytes with a fixed arithmetic pattern, the same on every run, so "no contacts
    // found" is reproducible.
    QByteArray noise;
    for (int i = 0; i < 512; ++i)
        noise.append(char((i * 37 + 11) % 256));
    QFile file(work(QStringLiteral("noise.vcf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(noise) == noise.size());
    file.close();
    ASSERT_TRUE(QDir(m_work.path()).mkdir(QStringLiteral("dir.vcf")));
    // A named pipe. Opening a FIFO for reading blocks until a writer appears, so this run can only
    // finish if the pipe is skipped as not a regular file.
    ASSERT_EQ(mkfifo(work(QStringLiteral("pipe.vcf")).toLocal8Bit().constData(), 0600), 0);
    // "gone.vcf" is never created, and all inputs except the last are named relative to the work
    // folder.
    const Outcome o = run({"--export", "-", "--format", "json", "noise.vcf", "dir.vcf", "pipe.vcf", "gone.vcf",
        fixture(QStringLiteral("v40.vcf"))});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QString err = QString::fromUtf8(o.err);
    // Each message is matched in full, trailing newline included, so each input must get its own
    // reason.
    for (const char *text : {"cardwright: No contacts were found in the file noise.vcf.\n",
             "cardwright: The file dir.vcf is not a regular file; skipped.\n",
             "cardwright: The file pipe.vcf is not a regular file; skipped.\n",
             "cardwright: The file gone.vcf does not exist; skipped.\n"})
        EXPECT_TRUE(err.contains(QString::fromUtf8(text))) << text << " in\n" << err.toStdString();
    EXPECT_EQ(fullNames(QJsonDocument::fromJson(o.out).array()), QStringList {QStringLiteral("Bob Young")});
}

} // namespace

namespace {

// When no input at all could be read, nothing is written: a file already
// at OUTPUT keeps its bytes, standard output stays empty, and the status
// says so. An input that was read but held nothing still counts as read.
TEST_F(HeadlessExport, NoReadableInputWritesNothing)
{
    ASSERT_TRUE(QDir(m_work.path()).mkdir(QStringLiteral("folder.vcf")));
    const QString unreadable = QStringLiteral(CW_TEST_DATA_DIR "/report/unreadable.vcf");
    // Status 1 only when no input at all was read. unreadable.vcf together with empty.vcf gives 0,
    // because an empty file counts as read.
    const struct {
        QStringList inputs;
        int status;
    } cases[] = {
        {{work("nosuch.vcf")}, 1},
        {{work("nosuch.vcf"), fixture("notes.txt"), work("folder.vcf"), work("missing.csv")}, 1},
        {{unreadable}, 1},
        {{unreadable, fixture("empty.vcf")}, 0},
    };
    // Rewritten into out.vcf before every run, so that a run which writes nothing can be told
    // apart from one that writes.
    const QByteArray earlier = "earlier contents\r\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inputs.join(' ').toStdString());
        // Both passes reset work("out.vcf"), including the "-" pass, so a run that writes to
        // standard output must also leave that file as it was.
        for (const QString &output : {work("out.vcf"), QStringLiteral("-")}) {
            QFile file(work("out.vcf"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
            file.close();
            const Outcome o = run(
                QStringList {QStringLiteral("--export"), output, QStringLiteral("--format"), QStringLiteral("vcf40")}
                + c.inputs);
            EXPECT_EQ(o.status, c.status) << o.err.toStdString();
            // The "nothing was written" message must appear exactly when the status is 1.
            EXPECT_EQ(o.err.contains("cardwright: No input could be read; nothing was written.\n"), c.status == 1)
                << o.err.toStdString();
            // Cases with status 0 only have their status checked here, not what they wrote.
            if (c.status == 1) {
                EXPECT_EQ(readAll(work("out.vcf")), earlier);
                EXPECT_TRUE(o.out.isEmpty());
            }
        }
    }
    // The report still says why each input was not read.
    const Outcome o = run({"--export", work("out.vcf"), "--report", work("report.json"), work("nosuch.vcf")});
    // A single missing input still fails with status 1 even when --report is given.
    EXPECT_EQ(o.status, 1);
    const QJsonArray report = QJsonDocument::fromJson(readAll(work("report.json"))).array();
    // ASSERT so that report[0] is never read from an empty array.
    ASSERT_EQ(report.size(), 1);
    EXPECT_TRUE(report[0].toObject()[QStringLiteral("error")].toString().contains("does not exist"));
}

} // namespace
