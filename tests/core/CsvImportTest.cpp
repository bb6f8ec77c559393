#include "core/csv/CsvImport.h"

#include "core/csv/CsvWriter.h"
#include "core/store/ContactReader.h"
#include "core/store/Statement.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/TextFileReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The file's lines as the CSV import reads them.
QStringList readLines(const QString &path)
{
    LineList lines;
    ReadTextLinesUtf8OrAnsi(path, lines);
    return lines.toStringList();
}

using testsupport::StartedWorkspace;
using Stored = std::map<std::string, std::string>; // type -> value, only the stored rows

class CsvImportTest : public ::testing::Test {
protected:
    void SetUp() override { m_ws = std::make_unique<StartedWorkspace>(); }

    Workspace &ws() { return m_ws->ws; }

    CsvImport::Result import(
        const QStringList &lines, QChar separator = QLatin1Char(','), const CsvImport::Progress &progress = {})
    {
        CsvImport importer(ws().database(), ws().store());
        return importer.CSVYukle(lines, separator, ws().ActiveBookNo, ws().ActiveContactNo, progress);
    }

    Stored stored(int contactNo)
    {
        Stored s;
        Statement q = ws().database().prepare("select INFOTYPE, INFOVALUE from CONTACTS where CONTACTNO=:C;");
        q.bind(1, contactNo);
        while (q.step())
            s[q.text(0).toStdString()] = q.text(1).toStdString();
        return s;
    }

    int contactCount()
    {
        Statement q = ws().database().prepare("select count(distinct CONTACTNO) from CONTACTS;");
        return q.step() ? int(q.integer(0)) : -1;
    }

    std::unique_ptr<StartedWorkspace> m_ws;
};

TEST_F(CsvImportTest, DefaultLayoutReadsBackAsTheExampleSays)
{
    for (const QChar separator : {QLatin1Char(','), QLatin1Char(';')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        StartedWorkspace source;
        auto save = [&](const char *type, const QString &value) {
            source.ws.SaveContactValue(source.ws.ActiveBookNo, 5, QString::fromLatin1(type), value);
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
        ASSERT_TRUE(ExportFrame(format, reader, source.ws.ActiveBookNo)
                        .Save(path, ExportRows::of({{QStringLiteral("Anna Maria Müller"), 5}}))
                        .written);

        SetUp(); // a fresh store to import into
        const QStringList lines = readLines(path);
        ASSERT_EQ(lines.size(), 2);
        // The header line is recognised and not stored.
        EXPECT_EQ(import(lines, separator).contacts, 1);
        EXPECT_EQ(stored(1),
            (Stored {{"FirstName", "Anna"}, {"MiddleName", "Maria"}, {"LastName", "Müller"}, {"Birthday", "1980-05-17"},
                {"Address", "Hauptstraße 5 Berlin  10115 Deutschland"},
                {"AddressWork", "Werkweg 2 Potsdam  14467 Deutschland"}, {"Organization", "Gärtnerei Nord"},
                {"Phone1", "+49 170 555 100"}, {"Email3", "einkauf@example.org"}, {"Website", "https://example.org/"},
                {"Notes", "Rückruf ab 18 Uhr Bevorzugt E-Mail "}}));
        EXPECT_EQ(ws().ActiveContactNo, 1);
    }
}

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
        const CsvImport::Result r = import({c.line, QStringLiteral("next")});
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.contacts, c.expected.empty() ? 1 : 2);
        const int expectedNo = c.expected.empty() ? 1 : 2;
        if (!c.expected.empty()) {
            EXPECT_EQ(stored(1), c.expected);
        }
        // A line that stored nothing leaves its number to the next line.
        EXPECT_EQ(stored(expectedNo), (Stored {{"FirstName", "next"}}));
        EXPECT_EQ(ws().ActiveContactNo, expectedNo);
    }
}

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
EXPECT_EQ(ws().ActiveContactNo, 3);

SetUp();
const CsvImport::Result r = import(lines, QLatin1Char(','), [](int line, int) { return line < 3; });
EXPECT_EQ(r.contacts, 2);
EXPECT_EQ(contactCount(), 2);
} // namespace

TEST_F(CsvImportTest, TransactionFailureEndsTheImportKeepingEarlierLines)
{
    import({QStringLiteral("first")});
    // An open transaction makes the next line's own transaction fail.
    ws().database().exec("BEGIN;");
    const CsvImport::Result r = import({QStringLiteral("second"), QStringLiteral("third")});
    ws().database().exec("ROLLBACK;");
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.contacts, 0);
    EXPECT_EQ(contactCount(), 1);
    EXPECT_EQ(stored(1), (Stored {{"FirstName", "first"}}));
}

} // namespace
