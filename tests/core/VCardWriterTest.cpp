/*
 * Checks the vCard and CSV writers by their output text and, for vCards, by reading that text back
 * through ParseVCardLines. Each vCard test builds a ContactValues from type/value pairs and writes
 * it with every setup in kVersions, or with a chosen few. It then looks for exact property lines
 * and compares the re-parsed ParsedContact fields with the stored values. The CSV tests write one
 * row per layout and separator and search it for whole fields. Tables indexed by position
 * alongside kVersions must keep its order.
 */
#include "core/vcard/VCardWriter.h"

#include "core/csv/CsvWriter.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/VCardParser.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One writer setup: the vCard version, whether quoted-printable is on, and a label that
// SCOPED_TRACE prints on failure.
struct Version {
    VCardVersion version;
    bool qp;
    const char *name;
};

// The five setups tested. NotesOfEachVersion and PhotoOfEachVersion index their expected lines by
// position in this array, so adding or reordering entries means changing those tables too.
constexpr Version kVersions[] = {{VCardVersion::V21, false, "2.1"}, {VCardVersion::V21, true, "2.1 QP"},
    {VCardVersion::V30, false, "3.0"}, {VCardVersion::V30, true, "3.0 QP"}, {VCardVersion::V40, false, "4.0"}};

// Builds the stored values of one contact from Latin-1 type names such as "FirstName" or "Phone1",
// set in the order given.
ContactValues valuesOf(std::initializer_list<std::pair<const char *, QString>> pairs)
{
    ContactValues v;
    for (const auto &[type, value] : pairs)
        v.set(QString::fromLatin1(type), value);
    return v;
}

// The file text of one contact, as lines, and what the import reads back.
std::vector<ParsedContact> reparse(const QString &text)
{
    // Only a CR followed by LF ends a line here, so a lone CR or LF left in a value stays inside
    // its line and shows up in the parsed field. Text after the last CRLF is not kept; the
    // writer's output ends with CRLF, so nothing is lost. Example: "A\r\nB\r\n" gives the lines
    // "A" and "B".
    LineList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            lines.append(QStringView(text).mid(start, i - start));
            start = i + 2;
            // Steps over the LF so it is not looked at as the start of another pair.
            ++i;
        }
    }
    // Reads back with ',' as the list separator, the same one the import tests use.
    return ParseVCardLines(lines, u',');
}

} // namespace

// A line break inside a one-line value would end the property, or the
// card; every kind of break is written as a space.
TEST(VCardWriter, NoValueBreaksALine)
{
    // Every form of break appears: CRLF, a lone CR, a lone LF, and a mix in one value; the title
    // hides an END:VCARD after its break.
    const ContactValues values = valuesOf({
        {"LastName", QStringLiteral("Doe\r\nX")},
        {"FirstName", QStringLiteral("John\rY")},
        {"Title", QStringLiteral("Boss\r\nEND:VCARD")},
        {"Organization", QStringLiteral("a\rb\nc")},
        {"Phone1", QStringLiteral("1\n2")},
        {"Notes", QStringLiteral("one\ntwo")},
    });
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        QString text;
        // The display name carries a break too, so FN is checked the same way.
        VCardWriter(v.version, v.qp).AppendContact(text, QStringLiteral("John\nDoe"), values);
        // Two END:VCARD lines in a row would mean the title's break had closed the card early.
        EXPECT_FALSE(text.contains(QLatin1String("\r\nEND:VCARD\r\nEND:VCARD"))) << text.toStdString();
        const auto contacts = reparse(text);
        ASSERT_EQ(contacts.size(), 1u) << text.toStdString();
        // Each break, CRLF included, becomes one space: "a\rb\nc" reads back as "a b c" and
        // "Doe\r\nX" as "Doe X".
        EXPECT_EQ(contacts[0].title, "Boss END:VCARD");
        EXPECT_EQ(contacts[0].organization, "a b c");
        EXPECT_EQ(contacts[0].phones[0], "1 2");
        EXPECT_EQ(contacts[0].lastName, "Doe X");
        EXPECT_EQ(contacts[0].firstName, "John Y");
        // Notes may span lines: the LF is written as a note line break and reads back as CRLF.
        EXPECT_EQ(contacts[0].notes, "one\r\ntwo");
    }
}

// Text values write each backslash as two (before quoted-printable); the
// values that are read without escapes keep theirs as they are.
TEST(VCardWriter, BackslashesOfTextValuesAreDoubled)
{
    const ContactValues values = valuesOf({
        {"LastName", QStringLiteral("Smith\\")},
        {"FirstName", QStringLiteral("John")},
        {"Organization", QStringLiteral("R&D\\Labs, Inc.;Dept")},
        {"Title", QStringLiteral("a\\nb")},
        {"Role", QStringLiteral("\\")},
        {"Email1", QStringLiteral("a\\b@x")},
        {"Address", QStringLiteral(";;1\\2;C;;;")},
        {"Notes", QStringLiteral("C:\\temp\r\n\\new")},
    });
    // Expected lines per setup. In 2.1 only backslashes are doubled, so the ORG comma stays bare,
    // while 3.0 and 4.0 also escape it; in 2.1 EMAIL keeps its single backslash. The note holds a
    // line break, so 2.1 and 3.0 QP write it quoted-printable with the break as =0D=0A, and 4.0
    // writes "\n".
    const struct {
        VCardVersion version;
        bool qp;
        QStringList lines;
    } cases[] = {
        {VCardVersion::V21, false,
            {"N:Smith\\\\;John;;;", "ORG:R&D\\\\Labs, Inc.;Dept", "TITLE:a\\\\nb", "ROLE:\\\\", "EMAIL:a\\b@x",
                "ADR;HOME:;;1\\\\2;C;;;", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:C:\\\\temp=0D=0A\\\\new"}},
        {VCardVersion::V30, true,
            {"ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:R&D\\\\Labs\\, Inc.;Dept",
                "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:C:\\\\temp=0D=0A\\\\new"}},
        {VCardVersion::V40, false,
            {"NOTE:C:\\\\temp\\n\\\\new", "ORG:R&D\\\\Labs\\, Inc.;Dept", "ADR;TYPE=HOME:;;1\\\\2;C;;;"}},
    };
    for (const auto &c : cases) {
        QString text;
        VCardWriter(c.version, c.qp).AppendContact(text, QStringLiteral("John Smith\\"), values);
        // Lines are compared whole, so a partial match or a folded line fails.
        const QStringList written = text.split(QStringLiteral("\r\n"));
        for (const QString &line : c.lines)
            EXPECT_TRUE(written.contains(line)) << line.toStdString() << " in\n" << text.toStdString();
        // Whatever the escaping or encoding, every value must read back exactly as stored.
        const auto back = reparse(text);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].lastName, "Smith\\");
        EXPECT_EQ(back[0].firstName, "John");
        EXPECT_EQ(back[0].organization, "R&D\\Labs, Inc.;Dept");
        EXPECT_EQ(back[0].title, "a\\nb");
        EXPECT_EQ(back[0].role, "\\");
        EXPECT_EQ(back[0].emails[0], "a\\b@x");
        EXPECT_EQ(back[0].address, ";;1\\2;C;;;");
        EXPECT_EQ(back[0].notes, "C:\\temp\r\n\\new");
    }
}

// Readers unfold continuation lines, so a note is always one property: its
// line breaks are "\n" in 3.0 and 4.0 and "=0D=0A" in quoted-printable,
// which 2.1 uses for every note that holds a line break.
TEST(VCardWriter, NotesOfEachVersion)
{
    // The trailing break makes a blank last line, which is dropped; the space before "second" is
    // text and is kept.
    const ContactValues values = valuesOf({{"Notes", QStringLiteral("first\r\n second\r\n")}});
    const QString qp = QStringLiteral("NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:first=0D=0A second");
    const QString escaped = QStringLiteral("NOTE:first\\n second");
    // In kVersions order: 2.1 writes quoted-printable with or without the flag, 3.0 QP uses it,
    // and plain 3.0 and 4.0 use the "\n" escape.
    const QString expected[] = {qp, qp, escaped, qp, escaped};
    for (size_t i = 0; i < std::size(kVersions); ++i) {
        const Version &v = kVersions[i];
        SCOPED_TRACE(v.name);
        // ContactEntries gives the property lines unjoined, so one entry can be found and its
        // neighbour checked.
        const QStringList entries = VCardWriter(v.version, v.qp).ContactEntries(QString(), values);
        const qsizetype at = entries.indexOf(expected[i]);
        ASSERT_GE(at, 0) << entries.join(QLatin1Char('|')).toStdString();
        // A next entry starting with a space would be a folded part of the note; value() gives an
        // empty string past the end, which passes.
        EXPECT_FALSE(entries.value(at + 1).startsWith(u' '));
        QString text;
        VCardWriter(v.version, v.qp).AppendContact(text, QString(), values);
        // The read-back note has no trailing break, matching the dropped blank line.
        EXPECT_EQ(reparse(text).at(0).notes, "first\r\n second");
    }
    // A one-line 2.1 note stays plain text.
    const QStringList plain
        = VCardWriter(VCardVersion::V21, false).ContactEntries(QString(), valuesOf({{"Notes", QStringLiteral("one")}}));
    EXPECT_TRUE(plain.contains(QStringLiteral("NOTE:one")));
}

// A 3.0 note is the note's lines, a blank last one dropped, with "\n"
// between them, whichever breaks the note holds and wherever they fall.
TEST(VCardWriter, NoteLinesAndBreaksIn30)
{
    // Empty, blank-only and break-only notes, breaks of each kind at the start, middle and end,
    // doubled breaks, trailing blanks, and the three characters 3.0 escapes.
    const char16_t *const notes[] = {u"", u" ", u"\r\n", u"\r\n\r\n", u"a", u"a\r\n", u"a\n\r", u"a\r\r\n b", u"\r\na",
        u"a\r\n  \r\n", u"a\r\n \t", u"a;b,c\\d", u"\n\nx\r", u"x\r\n\n"};
    const VCardWriter writer(VCardVersion::V30, false);
    for (const char16_t *note : notes) {
        const QString text = QString::fromUtf16(note);
        SCOPED_TRACE(text.toStdString());
        // NoteLines is the reference split; this test checks that the written NOTE follows it.
        const QStringList lines = VCardWriter::NoteLines(text);
        const QStringList entries = writer.ContactEntries(QString(), valuesOf({{"Notes", text}}));
        const QStringList written = entries.filter(QRegularExpression(QStringLiteral("^NOTE:")));
        // A note with no lines writes no NOTE entry at all.
        if (lines.isEmpty()) {
            EXPECT_TRUE(written.isEmpty());
            continue;
        }
        // Backslashes are doubled before "\,", "\;" and "\n" are added; done later, the
        // backslashes of those escapes would be doubled too. Example: a one-line note a;b,c\d
        // gives NOTE:a\;b\,c\\d.
        QString want = lines.join(QStringLiteral("\r\n"));
        want.replace(u'\\', QStringLiteral("\\\\")).replace(u',', QStringLiteral("\\,"));
        want.replace(u';', QStringLiteral("\\;")).replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        // Exactly one NOTE entry, with nothing folded off it.
        EXPECT_EQ(written, QStringList {QStringLiteral("NOTE:") + want});
    }
}

// A value too large to copy goes to the spill whole, after everything
// written before it; the text is the same as without the spill.
TEST(VCardWriter, AHugeValueGoesToTheSpill)
{
    // kSpillChars copies of 'n' plus ", end" puts the note past the spill size; its comma means
    // the spilled text must match the unspilled writing, escapes included.
    const QString note = QString(VCardWriter::kSpillChars, u'n') + QStringLiteral(", end");
    const ContactValues values
        = valuesOf({{"FirstName", QStringLiteral("Ann")}, {"Notes", note}, {"Title", QStringLiteral("Boss")}});
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        const VCardWriter writer(v.version, v.qp);
        // Written with no spill callback, as the reference text.
        QString whole;
        writer.AppendContact(whole, QStringLiteral("Ann"), values);
        QString spilled;
        QString out;
        int spills = 0;
        // The callback gets the text built so far in before and the large entry as head and tail.
        // It takes before and clears it, so out does not hold that text again.
        writer.AppendContact(
            out, QStringLiteral("Ann"), values, [&](QString &before, QStringView head, QStringView tail) {
                spilled += before;
                before.clear();
                spilled += head;
                spilled += tail;
                // head and tail come without their line end; adding CRLF here is what lets spilled
                // + out equal whole.
                spilled += QStringLiteral("\r\n");
                ++spills;
                return true;
            });
        // Order is kept: everything before the note, then the note, then the rest.
        EXPECT_EQ(spilled + out, whole);
        // Only the note is large enough to spill.
        EXPECT_EQ(spills, 1);
        // Only END:VCARD follows the note in every setup, so the note is the last property
        // written.
        EXPECT_EQ(out, QStringLiteral("END:VCARD\r\n"));
    }
}

// 3.0 and 4.0 escape backslash, comma, semicolon and line breaks in the text
// values; ORG units and ADR parts keep ";" as their separator. Values read
// without escapes (TEL, EMAIL, URL, BDAY, GEO) are written as stored.
TEST(VCardWriter, TextEscapingOf30And40)
{
    // Each text value holds a comma, semicolon or backslash; the TEL, URL and GEO values hold
    // commas that must stay bare.
    const ContactValues values = valuesOf({
        {"LastName", QStringLiteral("Doe, Jr.;x")},
        {"FirstName", QStringLiteral("A\\B")},
        {"Title", QStringLiteral("Head, R&D; Labs")},
        {"Role", QStringLiteral("a;b")},
        {"Organization", QStringLiteral("Acme, Inc.;Sales, East")},
        {"Address", QStringLiteral(";;1 Main St, Apt 4;Town;;;")},
        {"AddressWork", QStringLiteral(";;Dock 5;Port;;;")},
        {"Phone1", QStringLiteral("+1,555")},
        {"Website", QStringLiteral("http://x/?a=1,2")},
        {"Geolocation", QStringLiteral("geo:1.5,2.5")},
        {"Notes", QStringLiteral("one, two; three")},
    });
    for (const VCardVersion version : {VCardVersion::V30, VCardVersion::V40}) {
        // The display name "A, B" becomes FN with its comma escaped.
        const QStringList entries = VCardWriter(version, false).ContactEntries(QStringLiteral("A, B"), values);
        // N escapes ';' inside its parts so that its own ';' separators stay plain; Phone1 is
        // written as a CELL TEL.
        for (const char *line : {"N:Doe\\, Jr.\\;x;A\\\\B;;;", "FN:A\\, B", "TITLE:Head\\, R&D\\; Labs", "ROLE:a\\;b",
                 "ORG:Acme\\, Inc.;Sales\\, East", "ADR;TYPE=HOME:;;1 Main St\\, Apt 4;Town;;;",
                 "ADR;TYPE=WORK:;;Dock 5;Port;;;", "TEL;TYPE=CELL:+1,555", "URL:http://x/?a=1,2", "GEO:geo:1.5,2.5",
                 "NOTE:one\\, two\\; three"}) {
            EXPECT_TRUE(entries.contains(QString::fromLatin1(line)))
                << line << " in " << entries.join(QLatin1Char('|')).toStdString();
        }
        QString text;
        VCardWriter(version, false).AppendContact(text, QStringLiteral("A, B"), values);
        // Read back, the escaped separators give the stored text again, including the ';' kept in
        // ORG and ADR.
        const ParsedContact back = reparse(text).at(0);
        EXPECT_EQ(back.title, "Head, R&D; Labs");
        EXPECT_EQ(back.role, "a;b");
        EXPECT_EQ(back.organization, "Acme, Inc.;Sales, East");
        EXPECT_EQ(back.address, ";;1 Main St, Apt 4;Town;;;");
        EXPECT_EQ(back.notes, "one, two; three");
        EXPECT_EQ(back.firstName, "A\\B");
    }
}

// The photo's head names its real image type; 4.0 writes a data URI.
TEST(VCardWriter, PhotoOfEachVersion)
{
    // The first bytes of each image are its format's signature; the last has none and is named
    // JPEG.
    const struct {
        QByteArray bytes;
        const char *type;
    } images[] = {{QByteArray("\xFF\xD8\xFF\xE0rest", 8), "JPEG"}, {QByteArray("\x89PNG\r\n\x1A\nrest"), "PNG"},
        {QByteArray("GIF89a-rest"), "GIF"}, {QByteArray("unknown!"), "JPEG"}};
    for (const auto &image : images) {
        // Photos are stored as base64 text.
        const QString photo = QString::fromLatin1(image.bytes.toBase64());
        const ContactValues values = valuesOf({{"Photo", photo}});
        const QString type = QString::fromLatin1(image.type);
        // Heads in kVersions order: 2.1 names the type as a bare parameter after ENCODING=BASE64,
        // 3.0 uses ENCODING=b and TYPE=, and 4.0 puts the lowercase type in a data URI.
        const QString heads[] = {QStringLiteral("PHOTO;ENCODING=BASE64;") + type + u':',
            QStringLiteral("PHOTO;ENCODING=BASE64;") + type + u':',
            QStringLiteral("PHOTO;ENCODING=b;TYPE=") + type + u':',
            QStringLiteral("PHOTO;ENCODING=b;TYPE=") + type + u':',
            QStringLiteral("PHOTO:data:image/") + type.toLower() + QStringLiteral(";base64,")};
        for (size_t i = 0; i < std::size(kVersions); ++i) {
            SCOPED_TRACE(kVersions[i].name);
            QString text;
            VCardWriter(kVersions[i].version, kVersions[i].qp).AppendContact(text, QString(), values);
            // The base64 follows the head directly, so this short photo is neither folded nor
            // re-encoded.
            EXPECT_TRUE(text.contains(heads[i] + photo)) << text.toStdString();
            // Decoding the read-back photo must give the original bytes.
            EXPECT_EQ(QByteArray::fromBase64(reparse(text).at(0).photo.toLatin1()), image.bytes);
        }
    }
}

// In every CSV layout a line break of any kind becomes a space, so no value
// splits its row.
TEST(CsvWriter, EveryLineBreakBecomesASpace)
{
    const ContactValues values = valuesOf({
        {"FirstName", QStringLiteral("a\nb")},
        {"Organization", QStringLiteral("c\rd")},
        {"Notes", QStringLiteral("line one\nline two\r\nthree\r")},
    });
    // All five layouts, each with ',' as the separator.
    for (const CsvFormat format :
        {CsvFormat::Default, CsvFormat::Excel, CsvFormat::Google, CsvFormat::Outlook, CsvFormat::Yahoo}) {
        // The display name holds a break too.
        const QString row = CsvWriter::ForFormat(format, u',').Row(QStringLiteral("x\ny"), values);
        EXPECT_FALSE(row.contains(u'\r') || row.contains(u'\n')) << row.toStdString();
        // "a\nb" must become "a b", one space per break.
        EXPECT_TRUE(row.contains(QLatin1String("a b"))) << row.toStdString();
        // Google and Outlook end with the groups column, the others with the notes.
        EXPECT_TRUE(row.endsWith(QLatin1String("line one line two three "))
            || row.contains(QLatin1String(",line one line two three ,")))
            << row.toStdString();
    }
}

// A field is quoted only when it holds the separator or a double quote;
// a note's separators, ";" and "\n" escapes and an address's empty parts
// become spaces.
TEST(CsvWriter, FieldsQuotedAndSpacedBySeparator)
{
    const ContactValues values = valuesOf({
        {"FirstName", QStringLiteral("Smith, \"J\"")},
        {"Notes", QStringLiteral("a,b\\nc;d \"q\"")},
        {"Address", QStringLiteral(";;Main St 1,Apt 2;Springfield;;54321;USA;")},
    });
    // With ',' every field holding a comma is quoted, and the note's comma, "\n" escape and ';'
    // each turn into a space. With ';' the note keeps its comma and the address, holding no ';' or
    // quote, stays bare. Double quotes are doubled in both. The address's empty parts before the
    // street and after the country leave nothing, and an empty inner part leaves a second space:
    // "Springfield  54321".
    const struct {
        QChar separator;
        const char *first, *notes, *address;
    } cases[] = {
        {u',', R"("Smith, ""J""")", R"("a b c d ""q""")", R"("Main St 1,Apt 2 Springfield  54321 USA")"},
        {u';', R"("Smith, ""J""")", R"("a,b c d ""q""")", "Main St 1,Apt 2 Springfield  54321 USA"},
    };
    for (const auto &c : cases) {
        // One row with an empty display name.
        const QString row = CsvWriter::ForFormat(CsvFormat::Default, c.separator).Row(QString(), values);
        const QStringList fields = {QString::fromUtf8(c.first), QString::fromUtf8(c.notes), QString::fromUtf8(c.address)};
        for (const QString &field : fields) {
            // Wrapping the row in separators lets the first and last fields match as whole fields,
            // and stops a field from matching inside a longer one.
            EXPECT_TRUE((c.separator + row + c.separator).contains(c.separator + field + c.separator))
                << field.toStdString() << " in " << row.toStdString();
        }
    }
}
