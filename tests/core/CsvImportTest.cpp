/*
 * Tests the CSV import of contacts. It checks how fields map to contact types by position or by
 * header caption, how the separator is chosen, how contact numbers are given out, how progress is
 * reported and how transaction failures end an import. The fixture holds one started workspace,
 * and SetUp replaces it, so a test can call SetUp again to import into an empty store. The import
 * helper feeds lines to CsvImport and carries the contact number between calls. stored and
 * allStored then read the CONTACTS table back as type-to-value maps.
 */
#include "core/csv/CsvImport.h"

#include "core/csv/CsvWriter.h"
#include "core/store/ContactReader.h"
#include "core/store/Statement.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/TextFileReader.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

QString fixture(const char *name)
{
    // CW_TEST_DATA_DIR is a string literal that joins with "/csv/" at compile time, so the result
    // is the fixture's full path.
    return QStringLiteral(CW_TEST_DATA_DIR "/csv/") + QLatin1String(name);
}

// The file's lines as the CSV import reads them.
QStringList readLines(const QString &path)
{
    LineList lines;
    // Decodes the file as UTF-8 or, failing that, as an ANSI code page. A file that cannot be
    // opened throws TextFileError, as ReadTextsFilesInEveryEncoding checks.
    ReadTextLinesUtf8OrAnsi(path, lines);
    return lines.toStringList();
}

using testsupport::StartedWorkspace;
using Stored = std::map<std::string, std::string>; // type -> value, only the stored rows

// Each SetUp replaces m_ws with a new StartedWorkspace and destroys the old one. Tests that loop
// over cases call SetUp at the top of each pass, so every case starts from an empty store whose
// first contact gets number 1.
class CsvImportTest : public ::testing::Test {
protected:
    void SetUp() override { m_ws = std::make_unique<StartedWorkspace>(); }

    Workspace &ws() { return m_ws->ws; }

    CsvImport::Result import(
        const QStringList &lines, QChar separator = QLatin1Char(','), const CsvImport::Progress &progress = {})
    {
        CsvImport importer(ws().database(), ws().store());
        int contactNo = ws().book().activeContactNo(); // numbers the new contacts
        const CsvImport::Result result = importer.importCsvFile(
            LineList::fromStringList(lines), separator, ws().book().activeBookNo(), contactNo, progress);
        ws().book().setActiveContactNo(contactNo);
        return result;
    }

    // Reads one contact's rows from every book. The map keeps one value per INFOTYPE, so if a type
    // appeared twice the row read last would win.
    Stored stored(int contactNo)
    {
        Stored s;
        Statement q = ws().database().prepare("select INFOTYPE, INFOVALUE from CONTACTS where CONTACTNO=:C;");
        // Index 1 is the first parameter, the :C placeholder.
        q.bind(1, contactNo);
        while (q.step())
            s[q.text(0).toStdString()] = q.text(1).toStdString();
        return s;
    }

    // The stored rows of every contact, in contact-number order.
    std::vector<Stored> allStored()
    {
        // std::map orders by contact number, so the vector comes out in ascending number order
        // with the numbers themselves dropped. Comparing against a list of expected contacts
        // therefore also checks their order.
        std::map<int, Stored> byNo;
        Statement q = ws().database().prepare("select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS;");
        while (q.step())
            byNo[int(q.integer(0))][q.text(1).toStdString()] = q.text(2).toStdString();
        std::vector<Stored> all;
        for (auto &[no, values] : byNo)
            all.push_back(std::move(values));
        return all;
    }

    int contactCount()
    {
        Statement q = ws().database().prepare("select count(distinct CONTACTNO) from CONTACTS;");
        // Returns -1 only if the count query yields no row.
        return q.step() ? int(q.integer(0)) : -1;
    }

    std::unique_ptr<StartedWorkspace> m_ws;
};

TEST_F(CsvImportTest, DefaultLayoutReadsBackAsTheExampleSays)
{
    // The export and the import run once with each separator. The header written by the export
    // must be recognised either way.
    for (const QChar separator : {QLatin1Char(','), QLatin1Char(';')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        StartedWorkspace source;
        auto save = [&](const char *type, const QString &value) {
            source.ws.SaveContactValue(source.ws.book().activeBookNo(), 5, QString::fromLatin1(type), value);
        };
        save("FirstName", QStringLiteral("Anna"));
        save("MiddleName", QStringLiteral("Maria"));
        save("LastName", QStringLiteral("Müller"));
        save("Prefix", QStringLiteral("Dr."));
        save("Phone1", QStringLiteral("+49 170 555 100"));
        save("Email3", QStringLiteral("einkauf@example.org"));
        save("Organization", QStringLiteral("Gärtnerei Nord"));
        save("Address", QStringLiteral(";;Hauptstraße 5;Berlin;;10115;Deutschland"));
        save("AddressWork", QStringLiteral(";;Werkweg 2;Potsdam;;14467;Deutschland"));
        save("Birthday", QStringLiteral("1980-05-17"));
        save("Website", QStringLiteral("https://example.org/"));
        save("Notes", QStringLiteral("Rückruf ab 18 Uhr\r\nBevorzugt E-Mail\r\n"));
        save("Photo", QStringLiteral("AAAA"));

        const QString path = source.folder.file(QStringLiteral("out.csv"));
        ContactReader reader(source.ws.database());
        const CsvWriter format = CsvWriter::ForFormat(CsvFormat::Default, separator);
        ASSERT_TRUE(ExportFrame(format, reader, source.ws.book().activeBookNo())
                        .Save(path, ExportRows::of({{QStringLiteral("Anna Maria Müller"), 5}}))
                        .written);

        // Only the fixture's workspace is replaced; the local source workspace, and the file in
        // its folder, stay alive until the end of the loop pass.
        SetUp(); // a fresh store to import into
        const QStringList lines = readLines(path);
        ASSERT_EQ(lines.size(), 2);
        // The header line is recognised and not stored.
        EXPECT_EQ(import(lines, separator).contacts, 1);
        // Prefix and Photo do not come back. The address components join with spaces: the two
        // leading empty parts vanish, while an inner empty part leaves a double space ("Berlin
        // 10115"). Each CRLF in the notes becomes one space.
        EXPECT_EQ(stored(1),
            (Stored {{"FirstName", "Anna"}, {"MiddleName", "Maria"}, {"LastName", "Müller"}, {"Birthday", "1980-05-17"},
                {"Address", "Hauptstraße 5 Berlin  10115 Deutschland"},
                {"AddressWork", "Werkweg 2 Potsdam  14467 Deutschland"}, {"Organization", "Gärtnerei Nord"},
                {"Phone1", "+49 170 555 100"}, {"Email3", "einkauf@example.org"}, {"Website", "https://example.org/"},
                {"Notes", "Rückruf ab 18 Uhr Bevorzugt E-Mail "}}));
        EXPECT_EQ(ws().book().activeContactNo(), 1);
    }
}

// With no recognised header, fields are mapped by position. The first field is a full-name column,
// and fields 2 to 16 fill the fifteen types listed for the twenty-field case. Later fields are
// dropped. The full-name field only becomes FirstName when there is no second field: "Full,,Mid"
// gives FirstName "Full", but "Ada Obi,Ada" gives FirstName "Ada".
TEST_F(CsvImportTest, ColumnsByPosition)
{
    QString twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += QStringLiteral("f%1,").arg(i);
    const struct {
        QString line;
        Stored expected; // empty: the line makes no contact
    } cases[] = {
        {QStringLiteral("Full Name"), {{"FirstName", "Full Name"}}},
        {QStringLiteral("Ada Obi,Ada"), {{"FirstName", "Ada"}}},
        {QStringLiteral("Full,,Mid"), {{"FirstName", "Full"}, {"MiddleName", "Mid"}}},
        {QStringLiteral(",,,,,,,,,,,,,,,,,,,,"), {}},
        {QStringLiteral("a,\"b,c\",d"), {{"FirstName", "b,c"}, {"MiddleName", "d"}}},
        {QStringLiteral("x,   "), {{"FirstName", "   "}}},
        {QStringLiteral(" \t "), {}},
        {QString(), {}},
        {twenty,
            {{"FirstName", "f2"}, {"MiddleName", "f3"}, {"LastName", "f4"}, {"Birthday", "f5"}, {"Address", "f6"},
                {"AddressWork", "f7"}, {"Organization", "f8"}, {"Phone1", "f9"}, {"Phone2", "f10"}, {"Phone3", "f11"},
                {"Email1", "f12"}, {"Email2", "f13"}, {"Email3", "f14"}, {"Website", "f15"}, {"Notes", "f16"}}},
        {QStringLiteral("\"\"\"\""), {{"FirstName", "\""}}},
        {QString::fromUtf16(u"a\0b,c", 5), {{"FirstName", std::string("c")}}},
        {QString::fromUtf16(u"a\0b", 3), {{"FirstName", std::string("a\0b", 3)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        SetUp();
        // The "next" line is always second. Its contact number shows whether the first line used a
        // number: it is 1 when the first line stored nothing, and 2 otherwise.
        const CsvImport::Result r = import({c.line, QStringLiteral("next")});
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.contacts, c.expected.empty() ? 1 : 2);
        const int expectedNo = c.expected.empty() ? 1 : 2;
        if (!c.expected.empty()) {
            EXPECT_EQ(stored(1), c.expected);
        }
        // A line that stored nothing leaves its number to the next line.
        EXPECT_EQ(stored(expectedNo), (Stored {{"FirstName", "next"}}));
        EXPECT_EQ(ws().book().activeContactNo(), expectedNo);
    }
}

// Numbers go on from the highest in any book, and a record that stores
// nothing gives its number to the next one.
TEST_F(CsvImportTest, NumbersFollowTheHighestContactOfEveryBook)
{
    // Puts contact 41 in a different book than the one being imported into, so the new numbers
    // start at 42 even though the active book holds nothing.
    ws().store().PutContactValue(
        ws().book().activeBookNo() + 1, 41, QStringLiteral("FirstName"), QStringLiteral("elsewhere"));
    // ",,," has only empty fields, stores nothing and takes no number, so "b" gets 43 right after
    // "a".
    const CsvImport::Result r = import({QStringLiteral("a"), QStringLiteral(",,,"), QStringLiteral("b")});
    EXPECT_EQ(r.contacts, 2);
    EXPECT_EQ(stored(42), (Stored {{"FirstName", "a"}}));
    EXPECT_EQ(stored(43), (Stored {{"FirstName", "b"}}));
    EXPECT_EQ(ws().book().activeContactNo(), 43);
    const CsvImport::Result again = import({QStringLiteral("c")});
    EXPECT_EQ(again.contacts, 1);
    EXPECT_EQ(stored(44), (Stored {{"FirstName", "c"}}));
}

// Checks the mapping on extreme input. The 100000-field line keeps only c1 to c15, because c0 is
// the full-name column and a first name is present. The 8 MiB single field becomes FirstName
// whole. ";;;;" adds no contact, and "a;b" becomes contact 3.
TEST_F(CsvImportTest, HugeAndOddLinesStoreWhatThePositionsSay)
{
    QString wide;
    for (int i = 0; i < 100000; ++i)
        wide += QStringLiteral("c%1;").arg(i);
    const QString longField(8 * 1024 * 1024, QLatin1Char('x'));
    const CsvImport::Result r
        = import({wide, longField, QStringLiteral(";;;;"), QStringLiteral("a;b")}, QLatin1Char(';'));
    EXPECT_EQ(r.contacts, 3);
    EXPECT_EQ(stored(1).at("FirstName"), "c1");
    EXPECT_EQ(stored(1).at("Notes"), "c15");
    EXPECT_EQ(stored(1).size(), 15u);
    EXPECT_EQ(stored(2).at("FirstName").size(), size_t(longField.size()));
    EXPECT_EQ(stored(3), (Stored {{"FirstName", "b"}}));
    EXPECT_EQ(contactCount(), 3);
}

// CR, LF and CRLF each end a line, and an empty line between two breaks is kept. A UTF-8 BOM is
// dropped. Bytes that are not valid UTF-8 are read as Windows-1252, so 0xFC becomes ü, 0x80
// becomes € and 0x81 becomes U+0081. UTF-16 files are recognised by their little- or big-endian
// BOM, and an empty file gives no lines.
TEST_F(CsvImportTest, ReadsFilesInEveryEncodingWithMixedLineEnds)
{
    const QString path = m_ws->folder.file(QStringLiteral("in.csv"));
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {QByteArray("a,b\r\nc\rd\n\ne"), {"a,b", "c", "d", "", "e"}},
        {QByteArray("\xEF\xBB\xBFM\xC3\xBCller\r\n"), {"Müller"}},
        {QByteArray("M\xFCller,\x80\x81\r\n"), {QStringLiteral("Müller,€\u0081")}}, // not UTF-8: Windows-1252
        {QByteArray("\xFF\xFEM\0\xFC\0\n\0", 8), {"Mü"}},
        {QByteArray("\xFE\xFF\0M\0\xFC", 6), {"Mü"}},
        {QByteArray(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        testsupport::writeFile(path, c.bytes);
        EXPECT_EQ(readLines(path), c.lines);
    }
    EXPECT_THROW(readLines(m_ws->folder.file(QStringLiteral("missing.csv"))), TextFileError);
}

TEST_F(CsvImportTest, ReportsProgressOverLinesAndCanStop)
{
    QList<std::pair<int, int>> calls;
    const QStringList lines = {QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")};
    import(lines, QLatin1Char(','), [&](int line, int total) {
        calls.append({line, total});
    return true;
});
EXPECT_EQ(calls, (QList<std::pair<int, int>> {{1, 4}, {3, 4}, {4, 4}}));
EXPECT_EQ(ws().book().activeContactNo(), 3);

SetUp();
const CsvImport::Result r = import(lines, QLatin1Char(','), [](int line, int) { return line < 3; });
EXPECT_EQ(r.contacts, 2);
EXPECT_EQ(contactCount(), 2);
} // namespace

// A transaction opened by hand makes the import's own BEGIN fail on its first line. The import
// then reports an error and counts no contacts, while "first", committed earlier, stays.
TEST_F(CsvImportTest, TransactionFailureEndsTheImportKeepingEarlierLines)
{
    import({QStringLiteral("first")});
    // An open transaction makes the next line's own transaction fail.
    ws().database().exec("BEGIN;");
    const CsvImport::Result r = import({QStringLiteral("second"), QStringLiteral("third")});
    // Closes the hand-opened transaction so the checks below read committed data only.
    ws().database().exec("ROLLBACK;");
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.contacts, 0);
    EXPECT_EQ(contactCount(), 1);
    EXPECT_EQ(stored(1), (Stored {{"FirstName", "first"}}));
}

// The file is one transaction: when SQLite gives it up half-way (as it does
// after a write fails for want of room), nothing of the file stays and no
// later line is committed on its own.
TEST_F(CsvImportTest, ALostTransactionLeavesNothingOfTheFile)
{
    import({QStringLiteral("before")});
    const CsvImport::Result r = import(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QLatin1Char(','), [this](int line, int) {
            if (line == 2)
                ws().database().exec("ROLLBACK;");
            return true;
        });
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.contacts, 0);
    EXPECT_EQ(allStored(), (std::vector<Stored> {{{"FirstName", "before"}}}));
}

// Each case names the header and separator situation. When no line is a recognised header, the
// given separator splits every line by position. A recognised header is not stored as a contact.
TEST_F(CsvImportTest, SeparatorComesFromTheHeaderLine)
{
    const struct {
        const char *name;
        QChar given;
        QStringList lines;
        std::vector<Stored> expected;
    } cases[] = {
        {"comma header where the separator is a semicolon", u';', {"FIRST,LAST,NOTES", "Ada,Obi,\"a; b\""},
            {{{"FirstName", "Ada"}, {"LastName", "Obi"}, {"Notes", "a; b"}}}},
        {"semicolon header where the separator is a comma", u',', {"First Name;Last Name;Company", "Ada;Obi;Obi, Ltd."},
            {{{"FirstName", "Ada"}, {"LastName", "Obi"}, {"Organization", "Obi, Ltd."}}}},
        {"tab header", u',', {"Given Name\tFamily Name\tNotes", "Ada\tObi\tx, y; z"},
            {{{"FirstName", "Ada"}, {"LastName", "Obi"}, {"Notes", "x, y; z"}}}},
        // A header under more than one separator: the given one first, then
        // comma, semicolon and tab.
        {"given separator tried first", u';', {"FIRST;LAST;x,NOTES,EMAIL1", "Ada;Obi;a,b,c"},
            {{{"FirstName", "Ada"}, {"LastName", "Obi"}}}},
        {"comma before semicolon", u'\t', {"FIRST;LAST;x,NOTES,EMAIL1", "Ada;Obi;a,b,c"},
            {{{"Notes", "b"}, {"Email1", "c"}}}},
        {"header after blank lines", u',', {"", "  ", "LAST,FIRST", "Obi,Ada"},
            {{{"FirstName", "Ada"}, {"LastName", "Obi"}}}},
        {"one caption is no header: by position with the given separator", u';', {"Name;Smith", "Ada,Obi;Ada"},
            {{{"FirstName", "Smith"}}, {{"FirstName", "Ada"}}}},
        {"no header: the given separator holds", u';', {"Ada Obi,Ada,,Obi"}, {{{"FirstName", "Ada Obi,Ada,,Obi"}}}},
        {"header only", u',', {"FIRST,LAST"}, {}},
    };
    // Every case starts from an empty store, so allStored lists the contacts in file order.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const CsvImport::Result r = import(c.lines, c.given);
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.contacts, int(c.expected.size()));
        EXPECT_EQ(allStored(), c.expected);
    }
}

TEST_F(CsvImportTest, ProgressCountsTheLastLineOfEachRecord)
{
    QList<std::pair<int, int>> calls;
    const QStringList lines = {"FIRST,NOTES", "Ada,\"line one", "", "line two\"", "Bo,x"};
    import(lines, QLatin1Char(','), [&](int line, int total) {
        calls.append({line, total});
    return true;
});
EXPECT_EQ(calls, (QList<std::pair<int, int>> {{1, 5}, {4, 5}, {5, 5}}));
EXPECT_EQ(allStored(),
    (std::vector<Stored> {
        {{"FirstName", "Ada"}, {"Notes", "line one\r\n\r\nline two"}}, {{"FirstName", "Bo"}, {"Notes", "x"}}}));
}

// Exports three contacts in every layout with either separator and imports
// the file into a store whose own separator is neither: every value the
// layout carries comes back as the export wrote it.
TEST_F(CsvImportTest, EveryExportLayoutReadsBackWhatItWrote)
{
    const std::vector<Stored> source = {
        {{"FirstName", "Adeola"}, {"MiddleName", "Funmilayo"}, {"LastName", "Okafor"}, {"Prefix", "Chief"},
            {"Title", "Director"}, {"Birthday", "1984-02-29"},
            {"Address", ";;Plot 7, Adeola Odeku Street;Victoria Island;Lagos;101241;Nigeria"},
            {"AddressWork", "PMB 1234;;12 Broad Street;Lagos Island;Lagos;102273;Nigeria"},
            {"Organization", "Okafor & Sons \"Logistics\", Ltd."}, {"Phone1", "+234 803 555 0101"},
            {"Phone2", "+234 1 555 0102"}, {"Phone3", "+234 1 555 0103"}, {"Email1", "adeola@okafor.example.ng"},
            {"Email2", "a.okafor@mail.example.com"}, {"Email3", "accounts@okafor.example.ng"},
            {"Website", "https://okafor.example.ng/?a=1;b=2"},
            {"Notes", "Prefers calls after 6pm, not Sundays;\r\nAsk about \"the depot\"\r\n"}, {"Photo", "AAAA"}},
        {{"LastName", "Brennan"}, {"Organization", "Brennan Hire"}, {"Phone3", "020 7946 0018"},
            {"Email2", "hire@brennan.example.co.uk"}},
        {{"FirstName", "Mary \"Molly\""}, {"LastName", "O'Neill"}, {"Birthday", "--11-02"},
            {"Email1", "molly@example.ie"}, {"Address", "Apt 4;;1 Quay St;Galway;;H91;Ireland"}},
    };
    // Builds what the import should store for a given export separator and layout. Prefix, Title
    // and Photo never come back. Address components join with spaces, with leading empty parts
    // dropped and inner ones left as double spaces: "PMB 1234;;12 Broad Street" becomes "PMB 1234
    // 12 Broad Street".
    const auto expected = [](QChar separator, bool fullName, bool email3) {
        std::vector<Stored> e = {
            {{"FirstName", "Adeola"}, {"MiddleName", "Funmilayo"}, {"LastName", "Okafor"}, {"Birthday", "1984-02-29"},
                {"Address", "Plot 7, Adeola Odeku Street Victoria Island Lagos 101241 Nigeria"},
                {"AddressWork", "PMB 1234  12 Broad Street Lagos Island Lagos 102273 Nigeria"},
                {"Organization", "Okafor & Sons \"Logistics\", Ltd."}, {"Phone1", "+234 803 555 0101"},
                {"Phone2", "+234 1 555 0102"}, {"Phone3", "+234 1 555 0103"}, {"Email1", "adeola@okafor.example.ng"},
                {"Email2", "a.okafor@mail.example.com"}, {"Email3", "accounts@okafor.example.ng"},
                {"Website", "https://okafor.example.ng/?a=1;b=2"},
                // The notes lose the separator and semicolons; line breaks become spaces.
                {"Notes",
                    separator == u',' ? "Prefers calls after 6pm  not Sundays  Ask about \"the depot\" "
                                      : "Prefers calls after 6pm, not Sundays  Ask about \"the depot\" "}},
            {{"LastName", "Brennan"}, {"Organization", "Brennan Hire"}, {"Phone3", "020 7946 0018"},
                {"Email2", "hire@brennan.example.co.uk"}},
            {{"FirstName", "Mary \"Molly\""}, {"LastName", "O'Neill"}, {"Birthday", "--11-02"},
                {"Email1", "molly@example.ie"}, {"Address", "Apt 4  1 Quay St Galway  H91 Ireland"}},
        };
        // Layouts with a full-name column give Brennan, who has no first name, a FirstName taken
        // from that column.
        if (fullName)
            e[1]["FirstName"] = "Brennan"; // the full-name column stands in for the missing first name
        // Only the Google layout is built with email3 false, so its export leaves Email3 out.
        if (!email3)
            e[0].erase("Email3");
        // Both sides are sorted, so the comparison does not depend on which contact number each
        // record was given.
        std::sort(e.begin(), e.end());
        return e;
    };
    const struct {
        CsvFormat format;
        const char *name;
        bool fullName;
        bool email3;
    } layouts[] = {
        {CsvFormat::Default, "default", true, true},
        {CsvFormat::Excel, "excel", true, true},
        {CsvFormat::Google, "google", true, false},
        {CsvFormat::Outlook, "outlook", false, true},
        {CsvFormat::Yahoo, "yahoo", false, true},
    };
    for (const auto &layout : layouts) {
        for (const QChar separator : {QChar(u','), QChar(u';')}) {
            SCOPED_TRACE(std::string(layout.name) + " " + QString(separator).toStdString());
            StartedWorkspace exporter;
            for (size_t i = 0; i < source.size(); ++i) {
                for (const auto &[type, value] : source[i])
                    exporter.ws.SaveContactValue(exporter.ws.book().activeBookNo(), int(i) + 1,
                        QString::fromStdString(type), QString::fromStdString(value));
            }
            exporter.ws.LoadNow();
            const QString path = exporter.folder.file(QStringLiteral("out.csv"));
            ASSERT_TRUE(exporter.ws.saveFile(CsvWriter::ForFormat(layout.format, separator), path).written);

            SetUp();
            // The workspace's own separator is a tab, which neither export uses, so the import
            // must take the separator from the file's header line.
            ws().CsvSeparator = u'\t';
            const Workspace::CsvOutcome outcome = ws().importCsvFile(path);
            // A file read failure and an import failure are reported separately; both must be
            // empty.
            EXPECT_TRUE(outcome.readError.isEmpty() && outcome.error.isEmpty());
            EXPECT_EQ(outcome.contacts, 3);
            std::vector<Stored> imported = allStored();
            std::sort(imported.begin(), imported.end());
            EXPECT_EQ(imported, expected(separator, layout.fullName, layout.email3));
        }
    }
}

// Files in the shape of other address books' exports, imported as the
// command line does it.
TEST_F(CsvImportTest, OtherAddressBooksExportsMapByCaption)
{
    const struct {
        const char *file;
        std::vector<Stored> expected;
    } cases[] = {
        {"google_contacts.csv",
            {{{"FirstName", "Zoë"}, {"LastName", "Adebayo-Smith"}, {"Prefix", "Dr."}, {"Suffix", "PhD"},
                 {"Organization", "Lagos Lagoon Ferries"}, {"Title", "Operations Lead"}, {"Birthday", "1990-07-04"},
                 {"Notes", "Met at the \"Lekki\" expo.\r\nCall before noon."}, {"Email1", "zoe@ferries.example.ng"},
                 {"Email2", "zoe.as@mail.example.com"}, {"Phone1", "+234 802 555 0199"}, {"Phone2", "+234 1 555 0100"},
                 // Address 1 is labelled "Work", address 2 "Home".
                 {"AddressWork", ";Suite 4;12 Marina Road;Lagos Island;Lagos;102273;NG"},
                 {"Address", ";;Flat 3, 5 Bourdillon Road;Ikoyi;Lagos;106104;NG"},
                 {"Website", "https://example.ng/zoe"},
                 // Google's own "* myContacts" is no group of the user's.
                 {"OtherProperties", "CATEGORIES:Work"}},
                {{"FirstName", "Ngozi"}, {"MiddleName", "Adaeze"}, {"LastName", "Ọkọnkwọ"}, {"Birthday", "--03-15"},
                    {"Email1", "ngozi@example.com"}, {"Phone1", "+234 803 555 0123 ::: +234 803 555 0124"},
                    {"Address", "PMB 2040;;7 Ogui Road;Enugu;;400001;"}},
                {{"Organization", "Chicken Republic, Yaba"}, {"Phone1", "+234 1 555 0177"},
                    {"Phone2", "+234 809 555 0178"}, {"Phone3", "+234 1 555 0179"}}}},
        {"outlook_contacts.csv",
            {{{"Prefix", "Mr."}, {"FirstName", "Chinedu"}, {"MiddleName", "Emeka"}, {"LastName", "Obi"},
                 {"Suffix", "Jr."}, {"Organization", "Obi Freight, Ltd."}, {"Title", "Account Manager"},
                 {"AddressWork", ";Block B;3 Creek Road;Apapa;Lagos;102272;Nigeria"},
                 {"Address", ";;14 Allen Avenue;Ikeja;Lagos;100271;Nigeria"},
                 // "Home Phone" and "Business Phone" keep the export's own
                 // meaning; the mobile number takes the free slot.
                 {"Phone1", "+234 1 555 0141"}, {"Phone2", "+234 1 555 0140"}, {"Phone3", "+234 803 555 0142"},
                 {"Birthday", "5/14/1979"}, {"Email1", "chinedu@obifreight.example"},
                 {"Notes", "Quote ref \"Q-17\"\r\nShips on Fridays; not on holidays"},
                 {"Website", "www.obifreight.example"}, {"OtherProperties", "CATEGORIES:Suppliers"}},
                {{"FirstName", "Amaka"}, {"LastName", "Eze"}, {"Phone1", "+234 805 555 0160"},
                    {"AddressWork", "PO Box 51;;;Port Harcourt;;;Nigeria"}, {"Email1", "amaka.eze@example.com"},
                    {"Email2", "a.eze@work.example"}, {"Birthday", "0/0/00"}}}},
    };
    // Each file is imported into an empty store, so the contacts compare in file order starting at
    // number 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        SetUp();
        const Workspace::CsvOutcome outcome = ws().importCsvFile(fixture(c.file));
        EXPECT_TRUE(outcome.readError.isEmpty() && outcome.error.isEmpty());
        EXPECT_EQ(outcome.contacts, int(c.expected.size()));
        EXPECT_EQ(allStored(), c.expected);
    }
}

} // namespace
