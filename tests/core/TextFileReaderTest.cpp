/*
 * Tests the reading of text files into LineLists. Covered are encoding detection from byte-order
 * marks, strict decoding of UTF-8, UTF-16, UTF-32 and UTF-7, and the code-page fallback. So are
 * line ends of every kind, also across the edges of the read buffer, and the joining of vCard
 * folds that split a UTF-8 character. The queueing of vCard files, version detection and LineList
 * itself close the file. The fixture writes each byte array to a file in a temporary folder, and
 * readDetected reads it back through AppendTextLinesDetected, so detection and decoding are tested
 * together.
 */
#include "core/vcard/TextFileReader.h"

#include "core/vcard/VCardQueue.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::writeFile;

namespace {

// Builds raw bytes from ints, so zero and high bytes can be written where a string literal would
// stop at the first zero.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

// Writes each QString code unit as two bytes, with no mark; characters above U+FFFF are stored as
// two surrogate units and come out as a pair.
QByteArray utf16(const QString &text, bool little)
{
    QByteArray out;
    for (const QChar c : text) {
        const auto u = c.unicode();
        if (little)
            out.append(char(u & 0xFF)).append(char(u >> 8));
        else
            out.append(char(u >> 8)).append(char(u & 0xFF));
    }
    return out;
}

// toUcs4 joins surrogate pairs into one code point, which is written as four bytes in the chosen
// order, with no mark.
QByteArray utf32(const QString &text, bool little)
{
    QByteArray out;
    for (const char32_t cp : text.toUcs4()) {
        for (int k = 0; k < 4; ++k)
            out.append(char(cp >> (little ? 8 * k : 8 * (3 - k))));
    }
    return out;
}

class TextFileReader : public ::testing::Test {
protected:
    // Calls with the default name reuse one path, so every call replaces the previous content.
    QString file(const QByteArray &content, const QString &name = QStringLiteral("f.txt"))
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, content);
        return path;
    }

    // Uses a fresh list, so only the lines of this file are returned.
    QStringList readDetected(const QByteArray &content)
    {
        LineList lines;
        AppendTextLinesDetected(file(content), lines);
        return lines.toStringList();
    }

    QTemporaryDir m_dir;
};

} // namespace

// The order of checks matters: FF FE 00 00 must be taken as UTF-32 LE before FF FE alone is taken
// as UTF-16 LE. "+/v8-" marks UTF-7, but "+/" alone is too short and falls back to Ansi, as do
// unmarked and empty input.
TEST_F(TextFileReader, DetectsSignaturesInOrder)
{
    const struct {
        QByteArray head;
        TextEncoding expected;
    } cases[] = {
        {bytes({0xEF, 0xBB, 0xBF, 'A'}), TextEncoding::Utf8},
        {bytes({0xFF, 0xFE, 0x00, 0x00}), TextEncoding::Utf32LE},
        {bytes({0xFF, 0xFE, 'A', 0x00}), TextEncoding::Utf16LE},
        {bytes({0x00, 0x00, 0xFE, 0xFF}), TextEncoding::Utf32BE},
        {bytes({0xFE, 0xFF, 0x00, 'A'}), TextEncoding::Utf16BE},
        {QByteArray("+/v8-"), TextEncoding::Utf7},
        {QByteArray("+/"), TextEncoding::Ansi},
        {QByteArray("BEGIN:VCARD"), TextEncoding::Ansi},
        {QByteArray(), TextEncoding::Ansi},
    };
    for (const auto &c : cases) {
        // The byte-view and file overloads must give the same answer for the same head.
        EXPECT_EQ(DetectTextEncoding(QByteArrayView(c.head)), c.expected) << c.head.toHex().constData();
        EXPECT_EQ(DetectTextEncoding(file(c.head)), c.expected) << c.head.toHex().constData();
    }
}

// CR LF, LF and CR each end one line, and LF CR is two ends, so "a\n\rb" has an empty middle line.
// A final line end adds no empty line, and an empty file gives no lines. CR CR LF is one end. CR
// CR CR LF is a CR plus one such end, giving one empty line. CR CR with no LF is two ends.
TEST_F(TextFileReader, SplitsAtEveryKindOfLineEnd)
{
    const struct {
        QByteArray content;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"last line without end", {"last line without end"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"", {}},
        // A doubled conversion of CR LF: one line end, never an empty line.
        {"a\r\r\nb\r\r\n", {"a", "b"}},
        {"a\r\r\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\r", {"a", ""}},
    };
    for (const auto &c : cases) {
        LineList lines;
        // ReadTextLines takes the encoding from the caller here, with no detection.
        ReadTextLines(file(c.content), TextEncoding::Utf8, lines);
        EXPECT_EQ(lines.toStringList(), c.lines) << c.content.toStdString();
    }
}

TEST_F(TextFileReader, EveryEncodingGivesTheSameLinesWithoutTheMark)
{
    // The text holds a character above U+FFFF, so the UTF-16 inputs also test surrogate pairs.
    const QString text = QStringLiteral("BEGIN:VCARD\r\nFN:J\u00f6rg \u4e2d \U0001F600\r\nEND:VCARD\r\n");
    const QStringList expected = {"BEGIN:VCARD", QStringLiteral("FN:J\u00f6rg \u4e2d \U0001F600"), "END:VCARD"};
    const QByteArray inputs[] = {
        text.toUtf8(),
        bytes({0xEF, 0xBB, 0xBF}) + text.toUtf8(),
        bytes({0xFF, 0xFE}) + utf16(text, true),
        bytes({0xFE, 0xFF}) + utf16(text, false),
        bytes({0xFF, 0xFE, 0, 0}) + utf32(text, true),
        bytes({0, 0, 0xFE, 0xFF}) + utf32(text, false),
    };
    // Every form must give the same three lines; the mark never becomes a character, and plain
    // UTF-8 without a mark is also read as UTF-8.
    for (const QByteArray &input : inputs)
        EXPECT_EQ(readDetected(input), expected) << input.left(8).toHex().constData();
}

TEST_F(TextFileReader, MarkOverridesTheGivenEncoding)
{
    // The list starts with a line, which shows that ReadTextLines replaces earlier content where
    // the Append functions add to it.
    LineList lines {u"stale"};
    // The UTF-16 mark wins over the Ansi encoding the caller passed.
    ReadTextLines(file(bytes({0xFF, 0xFE}) + utf16(QStringLiteral("x\u00e9"), true)), TextEncoding::Ansi, lines);
    EXPECT_EQ(lines.toStringList(), QStringList {QStringLiteral("x\u00e9")});
}

TEST_F(TextFileReader, DecodesUtf7)
{
    const struct {
        QByteArray content;
        QString line;
    } cases[] = {
        {"+/v8-Hi Mom -+Jjo--!", QStringLiteral("Hi Mom -\u263a-!")},
        {"A+ImIDkQ.", QStringLiteral("A\u2262\u0391.")},
        {"1 +- 1", QStringLiteral("1 + 1")},
        {"+ZeVnLIqe-", QStringLiteral("\u65e5\u672c\u8a9e")},
    };
    for (const auto &c : cases) {
        LineList lines;
        ReadTextLines(file(c.content), TextEncoding::Utf7, lines);
        EXPECT_EQ(lines.toStringList(), QStringList {c.line}) << c.content.constData();
    }
    // The UTF-7 mark is detected and then dropped, and the CR LF still splits the line.
    EXPECT_EQ(readDetected("+/v8-A\r\nB"), (QStringList {"A", "B"}));
}

// Each input puts a sequence across the buffer edge. The 2-byte é starts at edge-1. The surrogate
// pair starts at byte edge-2 (2 mark bytes plus edge-4 padding), so its two halves lie on either
// side of the edge. CR LF sits at edge-1 and edge. The 4-byte character starts at edge-2. CR CR LF
// is split after the second CR in one case and after the first in the other.
TEST_F(TextFileReader, JoinsCharactersAndLineEndsSplitAtTheBufferEdge)
{
    // The file is read in pieces of 4096 bytes or a multiple of it.
    for (const int edge : {4096, 65536}) {
        QByteArray utf8(edge - 1, 'a');
        utf8 += "\xC3\xA9\r\n";
        QByteArray pair = bytes({0xFF, 0xFE}) + QByteArray(edge - 4, 'b');
        pair += utf16(QStringLiteral("\U0001F600"), true); // surrogates on both sides of the edge
        QByteArray crlf(edge - 1, 'c');
        crlf += "\r\nd";
        QByteArray four(edge - 2, 'e');
        four += "\xF0\x9F\x98\x80";
        QByteArray crcrlf(edge - 2, 'f'); // CR CR | LF
        crcrlf += "\r\r\ng";
        QByteArray crcrlf2(edge - 1, 'h'); // CR | CR LF
        crcrlf2 += "\r\r\ni";
        EXPECT_EQ(readDetected(crcrlf), (QStringList {QString(edge - 2, u'f'), "g"}));
        EXPECT_EQ(readDetected(crcrlf2), (QStringList {QString(edge - 1, u'h'), "i"}));

        EXPECT_EQ(readDetected(utf8), QStringList {QString(edge - 1, u'a') + QStringLiteral("\u00e9")});
        const QStringList pairLines = readDetected(pair);
        ASSERT_EQ(pairLines.size(), 1);
        // The 'b' bytes pair up into (edge-4)/2 code units, and the surrogate pair adds 2: for
        // edge 4096 that is 2046 + 2 = 2048.
        EXPECT_EQ(pairLines[0].size(), (edge - 4) / 2 + 2);
        EXPECT_TRUE(pairLines[0].endsWith(QStringLiteral("\U0001F600")));
        EXPECT_EQ(readDetected(crlf), (QStringList {QString(edge - 1, u'c'), "d"}));
        EXPECT_EQ(readDetected(four), QStringList {QString(edge - 2, u'e') + QStringLiteral("\U0001F600")});
    }
}

TEST_F(TextFileReader, FallsBackToTheCodePageOnlyWithoutAMark)
{
    // Without a mark, valid UTF-8 is read as UTF-8. Anything else goes to the code page, which
    // maps E9 and 80 as the expected text shows and passes 81 through as U+0081.
    EXPECT_EQ(readDetected("caf\xC3\xA9"), QStringList {QStringLiteral("caf\u00e9")});
    EXPECT_EQ(readDetected("caf\xE9 \x80 \x81"), QStringList {QStringLiteral("caf\u00e9 \u20ac \u0081")});

    LineList csv;
    // The CSV reader applies the same UTF-8-or-code-page choice without looking for a mark.
    ReadTextLinesUtf8OrAnsi(file("a\xE9\nb"), csv);
    EXPECT_EQ(csv.toStringList(), (QStringList {QStringLiteral("a\u00e9"), "b"}));
}

TEST_F(TextFileReader, RejectsInvalidBytesStrictly)
{
    const struct {
        QByteArray content;
        TextEncoding encoding;
    } cases[] = {
        {"\xC0\xAF", TextEncoding::Utf8}, // overlong "/"
        {"\xE0\x80\xAF", TextEncoding::Utf8}, // overlong
        {"\xED\xA0\x80", TextEncoding::Utf8}, // encoded surrogate
        {"\xF4\x90\x80\x80", TextEncoding::Utf8}, // above U+10FFFF
        {"ok\xE2\x82", TextEncoding::Utf8}, // cut short at the end
        {"\x80", TextEncoding::Utf8}, // stray continuation
        {"abc", TextEncoding::Utf16LE}, // odd byte count
        {bytes({0x00, 0xD8, 'a', 0}), TextEncoding::Utf16LE}, // lone high surrogate
        {bytes({0x00, 0xDC}), TextEncoding::Utf16LE}, // lone low surrogate
        {bytes({0xD8, 0x00}), TextEncoding::Utf16BE}, // high surrogate at the end
        {bytes({'a', 0, 0}), TextEncoding::Utf32LE}, // not a multiple of four
        {bytes({0, 0, 0x11, 0}), TextEncoding::Utf32LE}, // above U+10FFFF
        {"caf\xE9", TextEncoding::Utf7}, // 8-bit byte
    };
    // Every case must throw TextFileError, and the list keeps only its earlier line: the append is
    // all or nothing.
    for (const auto &c : cases) {
        LineList lines {u"kept"};
        QFile f(file(c.content));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The opened-file overload takes a name of its own, here "x", for use in the error text.
        EXPECT_THROW(AppendTextLines(f, c.encoding, lines, "x"), TextFileError) << c.content.toHex().constData();
        EXPECT_EQ(lines.toStringList(), QStringList {"kept"});
    }
}

TEST_F(TextFileReader, FailedReadLeavesEarlierLinesAlone)
{
    LineList lines {u"earlier"};
    // The first line is valid UTF-8 after the mark; the stray byte on the second line fails the
    // whole file.
    QFile f(file(bytes({0xEF, 0xBB, 0xBF}) + "line\n\xFF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    try {
        AppendTextLinesDetected(f, lines, QStringLiteral("bad.vcf"));
        FAIL() << "no error";
    } catch (const TextFileError &e) {
        // The message names both the file given by the caller and the encoding it was read with.
        EXPECT_TRUE(e.message().contains("bad.vcf"));
        EXPECT_TRUE(e.message().contains("UTF-8"));
    }
    // Not even the valid first line of the failed file was kept, and the list still takes new
    // lines.
    EXPECT_EQ(lines.toStringList(), QStringList {"earlier"});
    lines.append(u"next");
    EXPECT_EQ(lines.toStringList(), (QStringList {"earlier", "next"}));
}

TEST_F(TextFileReader, SizeAndMissingFiles)
{
    EXPECT_EQ(FileSizeOf(file("12345")), 5);
    // FileSizeOf gives -1 for a missing file, while reading and detecting throw instead of giving
    // an empty result.
    EXPECT_EQ(FileSizeOf(m_dir.filePath("missing")), -1);
    LineList lines;
    EXPECT_THROW(ReadTextLines(m_dir.filePath("missing"), TextEncoding::Utf8, lines), TextFileError);
    EXPECT_THROW(DetectTextEncoding(m_dir.filePath("missing")), TextFileError);
}

TEST_F(TextFileReader, QueuesVCardFiles)
{
    LineList pending;
    // A missing file is reported as not existing and queues nothing.
    EXPECT_FALSE(queueVCardFile(pending, m_dir.filePath("missing.vcf")).exists);
    EXPECT_TRUE(pending.isEmpty());

    // An empty file is flagged as such, yet it is no error, and it still queues a single empty
    // line.
    const VCardFileResult empty = queueVCardFile(pending, file("", "empty.vcf"));
    EXPECT_TRUE(empty.exists);
    EXPECT_TRUE(empty.emptyFile);
    EXPECT_TRUE(empty.error.isEmpty());
    EXPECT_EQ(pending.toStringList(), QStringList {""});

    // A file with only a mark is not flagged as empty; its one added line is the empty line that
    // follows each queued file.
    const VCardFileResult markOnly = queueVCardFile(pending, file(bytes({0xEF, 0xBB, 0xBF}), "mark.vcf"));
    EXPECT_FALSE(markOnly.emptyFile);
    EXPECT_EQ(markOnly.linesAdded, 1);

    // A broken file adds nothing to the queue and reports an error.
    const VCardFileResult bad = queueVCardFile(pending, file(bytes({0xEF, 0xBB, 0xBF}) + "BEGIN:VCARD\n\xC3", "bad.vcf"));
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(bad.linesAdded, 0);

    const VCardFileResult good = queueVCardFile(pending, file("BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD", "ok.vcf"));
    EXPECT_EQ(good.version, VCardVersion::V30);
    // Worked queue: "" from the empty file, "" from the mark-only file, nothing from the bad one,
    // then the three lines of ok.vcf and its trailing "".
    EXPECT_EQ(pending.toStringList(), (QStringList {"", "", "BEGIN:VCARD", "VERSION:3.0", "END:VCARD", ""}));
}

TEST_F(TextFileReader, WarningTexts)
{
    const FileWarning w = EmptyFileWarning(QStringLiteral("/tmp/a.vcf"));
    EXPECT_EQ(w.caption, "Warning");
    EXPECT_EQ(w.text,
        "The file is empty!\n\nFilename: /tmp/a.vcf\n\nVerify that the file has not been corrupted and "
        "that the file extension matches the format of the file.");
    // The two warnings are captioned in different letter case; these exact texts are expected.
    EXPECT_EQ(ReadErrorWarning("boom").caption, "WARNING");
}

TEST(VCardVersionDetection, LastMatchingTestDecides)
{
    const struct {
        std::initializer_list<QStringView> lines;
        VCardVersion expected;
    } cases[] = {
        {{u"VERSION:3.0", u"VERSION:2.1"}, VCardVersion::V21},
        {{u"VERSION:2.1", u"VERSION:3.0"}, VCardVersion::V21},
        {{u"VERSION:4.0", u"VERSION:3.0"}, VCardVersion::V30},
        {{u"VERSION:3.0", u"VERSION:4.0"}, VCardVersion::V30},
        {{u"version:4.0"}, VCardVersion::V40},
        {{u"VERSION:2.1 ", u" VERSION:3.0", u"VERSION:4"}, VCardVersion::None},
        {{u"item1.VERSION:2.1", u"VERSION:21"}, VCardVersion::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetectVCardVersion(LineList(c.lines)), c.expected);
}

TEST(LineList, AppendsAndTruncates)
{
    // appendToOpenLine's text appears in no line of the result, and appending the list to itself
    // doubles it.
    LineList lines {u"a", u"", u"bc"};
    lines.appendToOpenLine(u"unfinished");
    lines.append(lines);
    EXPECT_EQ(lines.toStringList(), (QStringList {"a", "", "bc", "a", "", "bc"}));
    lines.truncate(2);
    lines.append(u"d");
    EXPECT_EQ(lines.toStringList(), (QStringList {"a", "", "d"}));
    // After truncate(2) and append, the lines are "a", "" and "d", which makes 1 + 0 + 1 = 2
    // characters.
    EXPECT_EQ(lines.characterCount(), 2);
    EXPECT_EQ(LineList::fromStringList({"x", "y"}).toStringList(), (QStringList {"x", "y"}));
}

// Writers fold at 75 bytes, sometimes inside a UTF-8 character: the UTF-8
// reading of a vCard file joins such folds; other folds stay lines.
TEST_F(TextFileReader, JoinsFoldsInsideUtf8Characters)
{
    // A fold is CR LF, LF or CR followed by a space or tab. It is joined, with its blank removed,
    // only where it splits a UTF-8 character. Case four joins the first fold inside 中 but keeps "
    // x" as its own line. Case five joins two folds within one character. ASCII folds and folds
    // between whole characters stay lines. Bytes that are not UTF-8 even when joined fall to the
    // code page unjoined.
    const struct {
        QByteArray content;
        QStringList lines;
    } cases[] = {
        {"NOTE:K\xC3\r\n \xB6ln\r\n", {QStringLiteral("NOTE:K\u00f6ln")}},
        {"NOTE:K\xC3\n\t\xB6ln", {QStringLiteral("NOTE:K\u00f6ln")}},
        {"NOTE:K\xC3\r \xB6ln", {QStringLiteral("NOTE:K\u00f6ln")}},
        {"N:\xE4\xB8\r\n \xAD\r\n x", {QStringLiteral("N:\u4e2d"), " x"}},
        {"\xEF\xBB\xBFN:\xE4\r\n \xB8\r\n \xAD", {QStringLiteral("N:\u4e2d")}},
        {"N:ab\r\n cd", {"N:ab", " cd"}},
        {"N:\xC3\xB6\r\n \xC3\xB6", {QStringLiteral("N:\u00f6"), QStringLiteral(" \u00f6")}},
        // Not UTF-8 even when joined: the code page reads the bytes as they are.
        {"caf\xE9\r\n \xA9", {QStringLiteral("caf\u00e9"), QStringLiteral(" \u00a9")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readDetected(c.content), c.lines) << c.content.toHex().constData();

    // A fold that falls on the boundary between two pieces of the reading.
    for (int pad = 65530; pad <= 65538; ++pad) {
        const QByteArray content = QByteArray(pad, 'a') + "\xC3\r\n \xB6z\r\nEND";
        const QStringList lines = readDetected(content);
        ASSERT_EQ(lines.size(), 2) << pad;
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("a\u00f6z"))) << pad;
    }

    // CSV files are not vCard files: no joining, so the bytes are no UTF-8.
    LineList csv;
    // Unjoined, C3 at a line end is not valid UTF-8, so the whole file is read by the code page,
    // giving Ã and ¶.
    ReadTextLinesUtf8OrAnsi(file("K\xC3\r\n \xB6ln"), csv);
    EXPECT_EQ(csv.toStringList(), (QStringList {QStringLiteral("K\u00c3"), QStringLiteral(" \u00b6ln")}));
}

// A vCard file without a mark whose first two characters are ASCII, each
// paired with a zero byte, is UTF-16; it is read strictly, like one with
// the mark.
TEST_F(TextFileReader, RecognisesUtf16WithoutAMark)
{
    // Both byte orders are recognised with no mark.
    const QString text = QStringLiteral("BEGIN:VCARD\r\nFN:J\u00f6rg \u4e2d\r\nEND:VCARD\r\n");
    const QStringList expected = {"BEGIN:VCARD", QStringLiteral("FN:J\u00f6rg \u4e2d"), "END:VCARD"};
    EXPECT_EQ(readDetected(utf16(text, true)), expected);
    EXPECT_EQ(readDetected(utf16(text, false)), expected);

    LineList lines;
    // "BE" in UTF-16 fits the shape, so the lone high surrogate after it must throw, as with a
    // marked file.
    const QString bad = file(utf16(QStringLiteral("BE"), true) + bytes({0x00, 0xD8, 'x', 0}));
    EXPECT_THROW(AppendTextLinesDetected(bad, lines), TextFileError);
    // Not this shape: read as before.
    EXPECT_EQ(readDetected(bytes({'B', 0, 0, 'E'})), QStringList {QString::fromLatin1("B\0\0E", 4)});
}
