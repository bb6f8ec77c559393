// The exported files of fixed contacts, compared byte for byte with the
// files under tests/data/export: every vCard version, plain and
// quoted-printable, and every CSV layout with "," and ";".
#include "core/csv/CsvWriter.h"
#include "core/store/ContactReader.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::readFile;

// CW_TEST_DATA_DIR is a string literal joined with "/export/" at compile time, and the file name
// is appended at run time.
QString goldenPath(const QString &name)
{
    return QStringLiteral(CW_TEST_DATA_DIR "/export/") + name;
}

// Bytes shown with CR, LF and non-ASCII escaped, so a mismatch message
// tells exactly what differs.
std::string visible(const QByteArray &bytes)
{
    std::string out;
    // Each byte is handled on its own. CR and LF become \r and \n, and printable ASCII stays as it
    // is. Anything else becomes \x and two lowercase hex digits, so the UTF-8 bytes of "ü" show as
    // \xc3\xbc.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r')
            out += "\\r";
        else if (b == '\n')
            out += "\\n";
        else if (b >= 0x20 && b < 0x7F)
            out += char(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0')).toStdString();
    }
    return out;
}

// Compares line by line (lines split after each LF), naming the first
// lines that differ.
// With CW_UPDATE_GOLDEN=1 in the environment the files are written anew
// from the actual output (review the difference before committing it).
::testing::AssertionResult sameAsGolden(const QByteArray &actual, const QString &name)
{
    // In update mode the golden file is written first and then read back below, so the comparison
    // sees the bytes just written and the test only refreshes the file.
    if (qEnvironmentVariableIntValue("CW_UPDATE_GOLDEN") == 1)
        testsupport::writeFile(goldenPath(name), actual);
    const QByteArray expected = readFile(goldenPath(name));
    // The line-by-line report is built only on a mismatch.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // Splits after every LF and keeps the LF in the line, so a CRLF line and a bare LF line never
    // compare equal. A last piece without an LF becomes its own line, and empty input gives no
    // lines.
    auto split = [](const QByteArray &b) {
        QList<QByteArray> lines;
        qsizetype start = 0;
        for (qsizetype i = 0; i < b.size(); ++i) {
            if (b[i] == '\n') {
                lines.append(b.mid(start, i + 1 - start));
                start = i + 1;
            }
        }
        if (start < b.size())
            lines.append(b.mid(start));
        return lines;
    };
    const auto want = split(expected);
    const auto got = split(actual);
    auto failure = ::testing::AssertionFailure();
    // The byte counts head the report, which shows a size difference even when no shown line
    // differs.
    failure << name.toStdString() << ": " << actual.size() << " bytes, expected " << expected.size() << "\n";
    int shown = 0;
    // At most five differing lines are shown and equal lines are skipped. When one side runs out,
    // its missing lines appear as "(no line)". Line numbers count from 1.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()) && shown < 5; ++i) {
        const QByteArray w = i < want.size() ? want[i] : QByteArray("(no line)");
        const QByteArray g = i < got.size() ? got[i] : QByteArray("(no line)");
        if (w == g)
            continue;
        failure << "line " << (i + 1) << ":\n  expected: " << visible(w) << "\n  actual:   " << visible(g) << "\n";
        ++shown;
    }
    return failure;
}

// A type name and its value for store(). The type stays a Latin-1 C string until store converts
// it.
struct Value {
    const char *type;
    QString value;
};

class ExportGolden : public ::testing::Test {
protected:
    // Each test gets a fresh started workspace, so contacts stored by one test never reach
    // another.
    void SetUp() override { m_ws = std::make_unique<testsupport::StartedWorkspace>(); }

    Workspace &ws() { return m_ws->ws; }

    // Saves each value on contact contactNo in the active book, in list order; a type given twice
    // keeps the later value.
    void store(int contactNo, const QList<Value> &values)
    {
        for (const Value &v : values)
            ws().SaveContactValue(ws().book().activeBookNo(), contactNo, QString::fromLatin1(v.type), v.value);
    }

    // Saves the rows through ExportFrame to out.file in the workspace folder and returns that
    // file's bytes. The count check expects one written contact per row, so the empty-list test
    // expects zero.
    QByteArray exportBytes(const ExportFormat &format, const QList<ExportRow> &rows)
    {
        ContactReader reader(ws().database());
        ExportFrame frame(format, reader, ws().book().activeBookNo());
        const QString path = m_ws->folder.file(QStringLiteral("out.file"));
        const ExportFrame::Result r = frame.Save(path, ExportRows::of(rows));
        EXPECT_TRUE(r.written) << r.error.toStdString();
        EXPECT_EQ(r.contacts, rows.size());
        return readFile(path);
    }

    // The contact of the worked example.
    void storeAnna(int no)
    {
        // The photo value carries CRLF breaks inside it, so the writers meet a stored line break
        // in a long value.
        const QString photo
            = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
                             "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\r\n"
                             "cnN0dXZ3eHl6e3x9fn+A");
        // Every field type is set, with non-ASCII letters in the name, organization, address and
        // notes, and each address given as seven semicolon-separated parts.
        store(no,
            {
                {"FirstName", QStringLiteral("Anna")},
                {"MiddleName", QStringLiteral("Maria")},
                {"LastName", QStringLiteral("Müller")},
                {"Prefix", QStringLiteral("Dr.")},
                {"Suffix", QStringLiteral("MSc")},
                {"Phone1", QStringLiteral("+49 170 555 100")},
                {"Phone2", QStringLiteral("+49 30 555 101")},
                {"Phone3", QStringLiteral("+49 30 555 102")},
                {"Email1", QStringLiteral("anna.mueller@example.org")},
                {"Email2", QStringLiteral("a.m@example.net")},
                {"Email3", QStringLiteral("einkauf@gaertnerei-nord.example")},
                {"Organization", QStringLiteral("Gärtnerei Nord")},
                {"Address", QStringLiteral(";;Hauptstraße 5;Berlin;;10115;Deutschland")},
                {"AddressWork", QStringLiteral(";;Werkweg 2;Potsdam;;14467;Deutschland")},
                {"Birthday", QStringLiteral("1980-05-17")},
                {"Website", QStringLiteral("https://example.org/?id=anna")},
                {"Title", QStringLiteral("Leiterin")},
                {"Role", QStringLiteral("Einkauf")},
                {"Geolocation", QStringLiteral("52.52;13.40")},
                {"Notes", QStringLiteral("Rückruf ab 18 Uhr\r\nBevorzugt E-Mail\r\n")},
                {"Photo", photo},
            });
    }

    std::unique_ptr<testsupport::StartedWorkspace> m_ws;
};

// The row name listed for contact 1 in both export tests below.
const QString kAnna = QStringLiteral("Anna Maria Müller");

TEST_F(ExportGolden, VCardEveryVersionPlainAndQuotedPrintable)
{
    storeAnna(1);
    // No name parts but the suffix, no full name, values that test the
    // encoder's edges, a stored line break, blank note and photo lines.
    store(2,
        {
            {"Suffix", QStringLiteral("Jr.")},
            {"Phone1", QStringLiteral(" 555 1234 ")},
            {"Email1", QStringLiteral("ä@example.org")},
            {"Organization", QStringLiteral("x=y")},
            {"Title", QStringLiteral(".dot")},
            {"Role", QString(80, QLatin1Char('a'))},
            {"Geolocation", QStringLiteral("1.5\n2.5")},
            {"Notes", QStringLiteral("First\r\n\r\nThird\r\n   \r\n")},
            {"Photo", QStringLiteral("AAAA\r\n\r\nBBBB\r\n")},
        });
    // Contact 2's row has an empty name, while contact 1's row carries kAnna.
    const QList<ExportRow> rows = {{kAnna, 1}, {QString(), 2}};

    // Each case names its golden file. The 4.0 pair shares one file, so the qp flag must change no
    // byte of 4.0 output.
    const struct {
        VCardVersion version;
        bool qp;
        const char *golden;
    } cases[] = {
        {VCardVersion::V21, false, "vcard21.vcf"}, {VCardVersion::V21, true, "vcard21_qp.vcf"},
        {VCardVersion::V30, false, "vcard30.vcf"}, {VCardVersion::V30, true, "vcard30_qp.vcf"},
        {VCardVersion::V40, false, "vcard40.vcf"}, {VCardVersion::V40, true, "vcard40.vcf"}, // 4.0 ignores the flag
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // SCOPED_TRACE names the golden file in any failure from this iteration; a fresh writer is
        // built for each case.
        EXPECT_TRUE(sameAsGolden(exportBytes(VCardWriter(c.version, c.qp), rows), QString::fromLatin1(c.golden)));
    }
}

TEST_F(ExportGolden, CsvEveryLayoutWithCommaAndSemicolon)
{
    storeAnna(1);
    // Quoting and flattening cases, and characters Windows-1252 lacks.
    store(2,
        {
            {"FirstName", QStringLiteral("Ken, Jr")},
            {"MiddleName", QStringLiteral("Şahin")},
            {"LastName", QStringLiteral("Ünal")},
            {"Birthday", QStringLiteral("17.05.1980")},
            {"Address", QStringLiteral("PO 1;;Ring 3;Köln;NRW;50667;DE")},
            {"AddressWork", QStringLiteral(";;;;;;")},
            {"Organization", QStringLiteral("12\" Studio")},
            {"Phone1", QStringLiteral("555;1")},
            {"Email1", QStringLiteral("a@x\r\nb@y")},
            {"Email2", QStringLiteral("a@x\nb@y")},
            {"Website", QStringLiteral("http://x.example/a,b")},
            {"Notes", QStringLiteral("Call, then mail\\nfollow-up\\Nnow; ok\r\n")},
            {"Title", QStringLiteral("never in CSV")},
        });
    // Contact 3 is listed but has nothing stored, so each layout's empty row is checked too. Row
    // 2's name ends in a character outside the Basic Multilingual Plane, which some output
    // encodings cannot hold.
    const QList<ExportRow> rows = {{kAnna, 1}, {QStringLiteral("Ken, Jr Şahin 😀"), 2}, {QString(), 3}};

    const struct {
        CsvFormat format;
        const char *name;
    } formats[] = {
        {CsvFormat::Default, "default"},
        {CsvFormat::Excel, "excel"},
        {CsvFormat::Google, "google"},
        {CsvFormat::Outlook, "outlook"},
        {CsvFormat::Yahoo, "yahoo"},
    };
    const struct {
        QChar separator;
        const char *name;
    } separators[] = {{QLatin1Char(','), "comma"}, {QLatin1Char(';'), "semicolon"}};

    // Five layouts times two separators give ten golden files, named like csv_excel_semicolon.csv.
    for (const auto &f : formats) {
        for (const auto &s : separators) {
            const QString golden = QStringLiteral("csv_%1_%2.csv").arg(QLatin1String(f.name), QLatin1String(s.name));
            SCOPED_TRACE(golden.toStdString());
            EXPECT_TRUE(sameAsGolden(exportBytes(CsvWriter::ForFormat(f.format, s.separator), rows), golden));
        }
    }
}

TEST_F(ExportGolden, EmptyListGivesAnEmptyVCardFileAndACsvHeaderOnly)
{
    storeAnna(1);
    // An empty list writes no vCard bytes at all, even though contact 1 exists in the book.
    EXPECT_EQ(exportBytes(VCardWriter(VCardVersion::V30, false), {}), QByteArray());
    // The default CSV layout still writes the UTF-8 byte order mark and its header line, ending in
    // CRLF.
    EXPECT_EQ(exportBytes(CsvWriter::ForFormat(CsvFormat::Default, QLatin1Char(',')), {}),
        QByteArray("\xEF\xBB\xBF"
                   "FULL,FIRST,MIDDLE,LAST,BDAY,ADRESS1,ADRESS2,ORG,PHONE1,PHONE2,PHONE3,EMAIL1,EMAIL2,EMAIL3,"
                   "WEBSITE,NOTES\r\n"));
    // Only the start of the Outlook header is checked: it begins with "First Name", with no byte
    // order mark before it.
    EXPECT_EQ(
        exportBytes(CsvWriter::ForFormat(CsvFormat::Outlook, QLatin1Char(',')), {}).left(10), QByteArray("First Name"));
}

} // namespace
