/*
 * Tests the reader that turns a list of lines into CSV records. A quoted field can run over
 * several lines, which are joined with CRLF; a doubled quote inside quotes stands for one quote;
 * text after a closing quote is appended to the field. A quote that never closes makes that record
 * be read from its own line literally, with its quotes kept. Each record carries the 0-based index
 * of its last line. readAll runs every input twice, once with copied fields and once with fields
 * sharing the lines' text, and requires the same records from both.
 */
#include "core/csv/CsvRecordReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One record as the tests compare it: its fields and the 0-based index of the line it ends on.
struct Read {
    QStringList fields;
    int lastLine;
    bool operator==(const Read &) const = default;
};

// Lets gtest print a record readably when an expectation fails.
void PrintTo(const Read &r, std::ostream *os)
{
    *os << "{line " << r.lastLine << ":";
    for (const QString &f : r.fields)
        *os << " [" << f.toStdString() << "]";
    *os << "}";
}

// Every case is read twice: with fields copied and with fields that share
// the lines' text (as the import reads), which must give the same records.
QList<Read> readAll(const QStringList &lines, QChar separator = u',', qsizetype maxFields = CsvRecordReader::kAllFields)
{
    const LineList list = LineList::fromStringList(lines);
    QList<Read> byMode[2];
    for (const bool share : {false, true}) {
        CsvRecordReader reader(list, separator, maxFields);
        reader.setShareLines(share);
        CsvRecordReader::Record r;
        while (reader.next(r)) {
            QStringList copies;
            // Each field is copied by its characters before the next call to next, so the kept
            // results do not depend on the reader's storage in either mode.
            for (const QString &field : std::as_const(r.fields))
                copies.append(QString(field.constData(), field.size()));
            byMode[share].append({copies, r.lastLine});
        }
    }
    // Sharing the lines' text must not change any field or line index.
    EXPECT_EQ(byMode[0], byMode[1]);
    return byMode[0];
}

TEST(CsvRecordReader, QuotingRules)
{
    const struct {
        const char *name;
        QStringList lines;
        QList<Read> expected;
    } cases[] = {
        {"quoted separator", {R"(Tunde,"Plot 7, Adeola Odeku Street",Lagos)"},
            {{{"Tunde", "Plot 7, Adeola Odeku Street", "Lagos"}, 0}}},
        {"doubled quote", {R"("12"" Studio","""","say ""hi""")"}, {{{R"(12" Studio)", R"(")", R"(say "hi")"}, 0}}},
        {"empty quoted fields", {R"("",,"")"}, {{{"", "", ""}, 0}}},
        {"field over two lines", {R"(a,"first)", R"(second",b)", "c"},
            {{{"a", "first\r\nsecond", "b"}, 1}, {{"c"}, 2}}},
        {"blank lines inside quotes belong to the field", {R"("one)", "", "  ", R"(two")"},
            {{{"one\r\n\r\n  \r\ntwo"}, 3}}},
        {"blank lines outside quotes are skipped", {"", "a", " \t", "b", ""}, {{{"a"}, 1}, {{"b"}, 3}}},
        {"separator and quote inside a multi-line field", {R"("x,"",)", R"(y",z)"}, {{{"x,\",\r\ny", "z"}, 1}}},
        {"text after the closing quote is appended", {R"("abc"def,"x" y"z,q)"}, {{{"abcdef", R"(x y"z)", "q"}, 0}}},
        {"a field not beginning with a quote keeps its quotes", {R"(12" Studio, "a,b" ,x"y")"},
            {{{R"(12" Studio)", R"( "a)", R"(b" )", R"(x"y")"}, 0}}},
        {"stray quote at the end: that record the old way, the rest normally",
            {"a,b", R"(c,"open,d)", R"(e,"")", R"("""")"},
            {{{"a", "b"}, 0}, {{"c", R"("open)", "d"}, 1}, {{"e", ""}, 2}, {{R"(")"}, 3}}},
        {"stray quote on the last line", {R"("unclosed)"}, {{{R"("unclosed)"}, 0}}},
        {"a quote that closes lines later", {R"("a)", R"(b,"c)"}, {{{"a\r\nb,c"}, 1}}},
        {"two stray quotes", {R"("a)", R"(b",c,"d)"}, {{{R"("a)"}, 0}, {{R"(b")", "c", R"("d)"}, 1}}},
        {"quote closing at a line end", {R"("a)", R"(")", "b"}, {{{"a\r\n"}, 1}, {{"b"}, 2}}},
        {"separator only", {","}, {{{"", ""}, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.lines), c.expected);
    }
}

TEST(CsvRecordReader, OtherSeparatorsAndFieldLimit)
{
    EXPECT_EQ(readAll({R"(a;"b;c";d,e)"}, u';'), (QList<Read> {{{"a", "b;c", "d,e"}, 0}}));
    EXPECT_EQ(readAll({"a\t\"b\tc\"\td"}, u'\t'), (QList<Read> {{{"a", "b\tc", "d"}, 0}}));
    // Fields past the limit are read over, so a quote in them still joins lines.
    EXPECT_EQ(readAll({R"(a,b,c,"d)", R"(e",f)", "g"}, u',', 2), (QList<Read> {{{"a", "b"}, 1}, {{"g"}, 2}}));
    EXPECT_EQ(readAll({R"(a,"b)"}, u',', 1), (QList<Read> {{{"a"}, 0}}));
}

TEST(CsvRecordReader, StrayQuoteOnEveryLineLeavesEachLineItsOwnRecord)
{
    // Read from any of these lines, the quote opened at its end stays open to
    // the end of the file; a long file of them must still be read promptly.
    QStringList lines;
    for (int i = 0; i < 20000; ++i)
        lines.append(QStringLiteral("name%1\",x,\"open").arg(i));
    const QList<Read> records = readAll(lines);
    ASSERT_EQ(records.size(), lines.size());
    EXPECT_EQ(records.first(), (Read {{R"(name0")", "x", R"("open)"}, 0}));
    EXPECT_EQ(records.last(), (Read {{R"(name19999")", "x", R"("open)"}, 19999}));
}

} // namespace
