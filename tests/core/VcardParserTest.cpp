/*
 * Checks VCardParser and the value helpers it relies on: quoted-printable decoding with charset
 * fallback, value cleaning, and how card lines become ParsedContact fields. Most tests wrap
 * property lines in BEGIN:VCARD and END:VCARD, parse them with ',' as the list separator, and
 * compare one field through a Field reader chosen per case. Other tests cover card boundaries,
 * phone and address slot rules, the order MapParsedContact stores values in, real files queued as
 * one import, and inputs large enough to expose parsing time that grows faster than the input.
 */
#include "core/vcard/VCardParser.h"

#include "core/vcard/VCardQueue.h"
#include "core/vcard/VCardValues.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Field = std::function<QString(const ParsedContact &)>;

// One case of a table: the lines of one card (BEGIN and END added), the
// field looked at, and the value it must hold.
struct FieldCase {
    // Views, so the text must outlive the case; here it is always a literal.
    std::vector<QStringView> lines;
    Field field;
    QString expected;
};

// Turns a QString member of ParsedContact into a Field reader.
Field member(QString ParsedContact::*field)
{
    return [field](const ParsedContact &c) { return c.*field; };
}

const Field website = member(&ParsedContact::website);
const Field notes = member(&ParsedContact::notes);
const Field title = member(&ParsedContact::title);
const Field role = member(&ParsedContact::role);
const Field organization = member(&ParsedContact::organization);
const Field lastName = member(&ParsedContact::lastName);
const Field firstName = member(&ParsedContact::firstName);
const Field address = member(&ParsedContact::address);
const Field photoOf = member(&ParsedContact::photo);
const Field geolocation = member(&ParsedContact::geolocation);
const Field birthday = member(&ParsedContact::birthday);
// Reads only the first slot; later slots are checked with whole arrays elsewhere.
const Field email = [](const ParsedContact &c) { return c.emails[0]; };
const Field phone = [](const ParsedContact &c) { return c.phones[0]; };

// Parses the lines as given, with no BEGIN or END added.
std::vector<ParsedContact> parse(std::initializer_list<QStringView> lines, QChar separator = u',')
{
    return ParseVCardLines(LineList(lines), separator);
}

// The EXPECT reports a wrong card count; returning an empty contact then lets the test go on
// without indexing an empty vector.
ParsedContact parseOne(std::initializer_list<QStringView> body, QChar separator = u',')
{
    LineList lines {u"BEGIN:VCARD"};
    for (const QStringView line : body)
        lines.append(line);
    lines.append(u"END:VCARD");
    const auto contacts = ParseVCardLines(lines, separator);
    EXPECT_EQ(contacts.size(), 1u);
    return contacts.empty() ? ParsedContact() : contacts.front();
}

const QString CRLF = QStringLiteral("\r\n");

// Each case is parsed as a card of its own; its lines joined with '|' label any failure.
void expectFields(const std::vector<FieldCase> &cases)
{
    for (const FieldCase &c : cases) {
        LineList lines {u"BEGIN:VCARD"};
        QString shown;
        for (const QStringView line : c.lines) {
            lines.append(line);
            shown += line.toString() + QLatin1Char('|');
        }
        lines.append(u"END:VCARD");
        const auto contacts = ParseVCardLines(lines, u',');
        // ASSERT returns from expectFields, so the later cases of a table are skipped after a
        // count mismatch.
        ASSERT_EQ(contacts.size(), 1u) << shown.toStdString();
        EXPECT_EQ(c.field(contacts[0]), c.expected) << shown.toStdString();
    }
}

} // namespace

TEST(VcardValues, DecodeQuotedPrintableValue)
{
    // Hex digits may be lowercase, and a lone digit before a non-hex character or the end still
    // decodes ("=4"), while "=G1" stays text. Decoded NUL bytes are dropped. A decoded LF becomes
    // a space but a CR is left, so "=0D=0A" gives CR then space. A soft break and a trailing '='
    // vanish, and trailing blanks go while an encoded space stays.
    const struct {
        QString in;
        QString charset;
        QString out;
    } cases[] = {
        {"plain text", "", "plain text"},
        {"J=C3=B6rg", "", QStringLiteral("J\u00f6rg")},
        {"a=00b", "", "ab"},
        {"Line1=0D=0ALine2", "", "Line1\r Line2"},
        {"x=0ay", "", "x y"},
        {"page?id=42", "", "page?idB"},
        {"a=4", "", QStringLiteral("a\u0004")},
        {"a=4g", "", QStringLiteral("a\u0004g")},
        {"a=G1", "", "aG1"},
        {"soft=\r\nbreak", "", "softbreak"},
        {"trail=", "", "trail"},
        {"end=20  \t", "", "end "},
        {QStringLiteral("\u4e2d=41"), "", "?A"},
        {QStringLiteral("\U0001F600=41"), "", "??A"},
        {"M=FCller", "", QStringLiteral("M\u00fcller")},
        {"=80=81", "", QStringLiteral("\u20ac\u0081")},
        {"M=FCller", "ISO-8859-1", QStringLiteral("M\u00fcller")},
        {"=B1=E6", "ISO-8859-2", QStringLiteral("\u0105\u0107")},
        {"=A4", "iso-8859-15", QStringLiteral("\u20ac")},
        {"=A4", "X-UNKNOWN", QStringLiteral("\u00a4")},
        {"=FC", "UTF-8", QStringLiteral("\u00fc")},
        {"=C3=B6", "ISO-8859-1", QStringLiteral("\u00f6")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeQuotedPrintableValue(c.in, c.charset), c.out) << c.in.toStdString();
}

TEST(VcardValues, CleanAndSemicolons)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"  a  ", "a"},
        {"\t==  = x", "x"},
        {"a    b  c", "a b c"},
        {QStringLiteral("\u00a0a\u00a0"), QStringLiteral("\u00a0a\u00a0")},
        {"\x01 a \x1f", "a"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanImportedValue(c.in), c.out) << c.in.toStdString();
    // Each ';' becomes one space, empty parts included.
    EXPECT_EQ(SemicolonsToSpaces(";;a;b"), "  a b");
}

TEST(VcardParser, NamesAndFormattedName)
{
    // N parts in order: family, given, additional, prefix, suffix.
    const ParsedContact full = parseOne({u"N:Doe;John;Q.;Dr.;Jr."});
    EXPECT_EQ(full.lastName, "Doe");
    EXPECT_EQ(full.firstName, "John");
    EXPECT_EQ(full.middleName, "Q.");
    EXPECT_EQ(full.prefix, "Dr.");
    EXPECT_EQ(full.suffix, "Jr.");

    // With no N, FN fills the first name.
    const ParsedContact fnOnly = parseOne({u"FN:John Doe"});
    EXPECT_EQ(fnOnly.firstName, "John Doe");
    EXPECT_EQ(fnOnly.lastName, "");

    // An N with only empty parts still replaces the name FN gave.
    const ParsedContact emptyN = parseOne({u"FN:John Doe", u"N:;;;;"});
    EXPECT_EQ(emptyN.firstName, "");
    // The card's own FN is all it holds: kept, so the contact is stored.
    const auto stored = MapParsedContact(emptyN);
    // The FN line is kept whole as the one stored value, OtherProperties, with a parameter added
    // before its colon.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "OtherProperties");
    EXPECT_TRUE(stored[0].second.startsWith(QLatin1String("FN;X-CARDWRIGHT-N="))) << stored[0].second.toStdString();
    EXPECT_TRUE(stored[0].second.endsWith(QLatin1String(":John Doe")));

    // With ',' as the separator FN's comma is removed; with ';' it stays.
    EXPECT_EQ(parseOne({u"FN:Doe, John"}, u',').firstName, "Doe John");
    EXPECT_EQ(parseOne({u"FN:Doe, John"}, u';').firstName, "Doe, John");
    // The first of several FN lines is the name, as other readers take it.
    EXPECT_EQ(parseOne({u"FN:a", u"FN:b"}).firstName, "a");
}

TEST(VcardParser, StructuredNameSplitting)
{
    // Quotes group a part, with "" inside them as one quote; text after a closing quote starts the
    // next part, and an unclosed quote takes the rest, its ';' becoming a space. Parts past the
    // fifth are dropped. "\;" is a space, not a separator, while "\\;" is a backslash then a
    // separator. Quoted-printable is decoded per part.
    const struct {
        QStringView line;
        QStringList parts; // family, given, additional, prefix, suffix
    } cases[] = {
        {u"N:\"O\"\"Brien\";Pat", {"O\"Brien", "Pat", "", "", ""}},
        {u"N:\"Doe\"x;John", {"Doe", "x", "John", "", ""}},
        {u"N:\"Doe;John", {"Doe John", "", "", "", ""}},
        {u"N:a;b;c;d;e;f;g", {"a", "b", "c", "d", "e"}},
        {u"N:Doe\\;Jr;John", {"Doe Jr", "John", "", "", ""}},
        {u"N:Smith\\\\;John", {"Smith\\", "John", "", "", ""}},
        {u"N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg",
            {QStringLiteral("M\u00fcller"), QStringLiteral("J\u00f6rg"), "", "", ""}},
    };
    for (const auto &c : cases) {
        const ParsedContact p = parseOne({c.line});
        EXPECT_EQ((QStringList {p.lastName, p.firstName, p.middleName, p.prefix, p.suffix}), c.parts)
            << c.line.toString().toStdString();
    }
    // A later N line with fewer parts keeps the parts it lacks.
    const ParsedContact two = parseOne({u"N:A;B;C;D;E", u"N:X;Y"});
    EXPECT_EQ((QStringList {two.lastName, two.firstName, two.middleName, two.prefix, two.suffix}),
        (QStringList {"X", "Y", "C", "D", "E"}));
}

TEST(VcardParser, PhoneAndEmailSlots)
{
    // Slots fill in line order whatever the group or unknown parameters; a fourth TEL or EMAIL
    // gets no slot.
    const ParsedContact p = parseOne({u"TEL;X-A:1", u"TEL;X-B:2", u"item1.TEL:3", u"TEL:4", u"EMAIL:a",
        u"EMAIL;TYPE=INTERNET:b", u"item2.EMAIL:c", u"EMAIL:d"});
    EXPECT_EQ(p.phones, (std::array<QString, 3> {"1", "2", "3"}));
    EXPECT_EQ(p.emails, (std::array<QString, 3> {"a", "b", "c"}));

    // An empty value leaves its slot empty for the next; blanks take it.
    const ParsedContact e
        = parseOne({u"EMAIL:", u"EMAIL:x", u"TEL:  ", u"TEL:5", u"TEL;ENCODING=QUOTED-PRINTABLE:=00"});
    // The empty EMAIL leaves slot 0 to x.
    EXPECT_EQ(e.emails, (std::array<QString, 3> {"x", "", ""}));
    // The blank TEL takes slot 0 and cleans to "", so 5 lands in slot 1.
    EXPECT_EQ(e.phones, (std::array<QString, 3> {"", "5", ""}));
}

TEST(VcardParser, AddressSlots)
{
    // A typed address goes to its own slot whatever the line order.
    const ParsedContact both = parseOne({u"ADR;TYPE=WORK:w", u"ADR;TYPE=HOME:h"});
    EXPECT_EQ(both.address, "h");
    EXPECT_EQ(both.addressWork, "w");

    // Two plain addresses fill both slots; a third is kept as a line.
    const ParsedContact plain = parseOne({u"ADR:1", u"ADR:2", u"ADR:3"});
    EXPECT_EQ(plain.address, "1");
    EXPECT_EQ(plain.addressWork, "2");

    // X-ABADR in the same group is no address and does not fill the work slot.
    const ParsedContact apple
        = parseOne({u"item1.ADR;type=HOME:;;1 Main St;Springfield;;12345;USA", u"item1.X-ABADR:us"});
    EXPECT_EQ(apple.address, ";;1 Main St;Springfield;;12345;USA");
    EXPECT_EQ(apple.addressWork, "");
}

TEST(VcardParser, ClassificationOrderAndValues)
{
    // URL values are not quoted-printable decoded, so "=42" stays; a URL-valued PHOTO is not
    // stored.
    const ParsedContact url = parseOne({u"URL:page?id=42", u"PHOTO;VALUE=URL:photo.jpg"});
    EXPECT_EQ(url.website, "page?id=42");
    EXPECT_EQ(url.photo, "");
    EXPECT_EQ(parseOne({u"URL:page?id=42"}).website, "page?id=42");

    // ORG and GEO keep their raw ';'; REV, UID, CATEGORIES and X-PHONETIC-ORG fill none of the
    // checked fields.
    const ParsedContact misc = parseOne({u"ORG:Acme;R&D", u"TITLE:Boss", u"ROLE:Lead", u"GEO:1.5;2.5",
        u"BDAY:1970-01-02", u"X-PHONETIC-ORG:phonetic", u"REV:2020", u"UID:1", u"CATEGORIES:x"});
    EXPECT_EQ(misc.organization, "Acme;R&D");
    EXPECT_EQ(misc.title, "Boss");
    EXPECT_EQ(misc.role, "Lead");
    EXPECT_EQ(misc.geolocation, "1.5;2.5");
    EXPECT_EQ(misc.birthday, "1970-01-02");

    // BEGIN, END and property names match without regard to case.
    const auto lower = parse({u"begin:vcard", u"fn:x", u"end:vcard"});
    ASSERT_EQ(lower.size(), 1u);
    EXPECT_EQ(lower[0].firstName, "x");

    // A start line with a trailing blank starts no card; the card before
    // has emptied the working set already.
    const auto carried = parse({u"BEGIN:VCARD", u"TEL:1", u"END:VCARD", u"BEGIN:VCARD ", u"END:VCARD"});
    // The trailing blank makes that line no BEGIN, so the final END closes a second card; its
    // phone is empty because the first card's TEL:1 was cleared at its END.
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[1].phones[0], "");
}

TEST(VcardParser, NotesAndPhotos)
{
    // In notes a decoded CRLF stays a line break.
    EXPECT_EQ(parseOne({u"NOTE;ENCODING=QUOTED-PRINTABLE:Line1=0D=0ALine2"}).notes, "Line1" + CRLF + "Line2");
    // "\n" and "\N" both become CRLF.
    EXPECT_EQ(parseOne({u"NOTE:a\\nb\\Nc"}).notes, "a" + CRLF + "b" + CRLF + "c");
    // A space-led line continues the note on a new line without its space; the tab-led line is not
    // taken in.
    EXPECT_EQ(parseOne({u"NOTE:one", u" two", u"\tnot folded"}).notes, "one" + CRLF + "two");
    // A folded line is not a line of its own.
    const ParsedContact tel = parseOne({u"NOTE:abc", u" TEL: 555"});
    // The folded line is note text, so no phone is read from it.
    EXPECT_EQ(tel.notes, "abc" + CRLF + "TEL: 555");
    EXPECT_EQ(tel.phones[0], "");

    const ParsedContact photo = parseOne({u"PHOTO;ENCODING=b;TYPE=JPEG:AAAA", u" BBBB", u" CC=="});
    // Folded base64 lines are joined with CRLF and not decoded.
    EXPECT_EQ(photo.photo, "AAAA" + CRLF + "BBBB" + CRLF + "CC==");
}

TEST(VcardParser, EqualsSignContinuation)
{
    // A quoted-printable line ending in '=' joins the next line.
    const QStringView fn = u"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg=";
    EXPECT_EQ(parseOne({fn, u"en"}).firstName, QStringLiteral("J\u00f6rgen"));
    // The '=' is removed before decoding, so "30" is text and not hex after the break: "Jörg30 x",
    // not "Jörg0 x".
    EXPECT_EQ(parseOne({fn, u"30 x"}).firstName, QStringLiteral("J\u00f6rg30 x"));
    // A blank line stops the continuation; the final "=" is then dropped.
    EXPECT_EQ(parseOne({fn, u"  ", u"en"}).firstName, QStringLiteral("J\u00f6rg"));
    // The continuation works for ADR too, whose parts straddle the break.
    EXPECT_EQ(parseOne({u"ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Main=", u"str. 1;Town;;1;DE"}).address,
        ";;Mainstr. 1;Town;;1;DE");
}

TEST(VcardParser, FoldedLinesOfSingleLineProperties)
{
    // Folded one-line values join with nothing between; only the first blank of a continuation
    // goes, so "\t Org" adds " Org".
    EXPECT_EQ(parseOne({u"ADR;TYPE=HOME:;;1234 A Rather Long Street Na", u" me;Springfield;;12345;USA"}).address,
        ";;1234 A Rather Long Street Name;Springfield;;12345;USA");
    EXPECT_EQ(parseOne({u"ORG:Very Long", u"\t Org;Dept"}).organization, "Very Long Org;Dept");
    // Folding happens before N is split, giving "Doe;John".
    EXPECT_EQ(parseOne({u"N:Do", u" e;Jo", u" hn"}).firstName, "John");
    // Unfolding follows the equals-sign continuation, once.
    EXPECT_EQ(parseOne({u"FN;ENCODING=QUOTED-PRINTABLE:A=", u"B", u" C", u"  D"}).firstName, "ABC D");
}

TEST(VcardParser, CharsetFallbackForQuotedPrintable)
{
    // ISO-8859-1 and -2 decode by their own tables in either parameter order; an unknown charset
    // falls back to Latin-1 (0xE9 gives é); each folded note line is decoded with the same
    // charset.
    EXPECT_EQ(parseOne({u"N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=F6rg"}).lastName,
        QStringLiteral("M\u00fcller"));
    EXPECT_EQ(parseOne({u"ORG;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-2:=A3=F3d=BC"}).organization,
        QStringLiteral("\u0141\u00f3d\u017a"));
    EXPECT_EQ(parseOne({u"TITLE;CHARSET=X-UNKNOWN;ENCODING=QUOTED-PRINTABLE:=E9"}).title, QStringLiteral("\u00e9"));
    EXPECT_EQ(parseOne({u"NOTE;CHARSET=ISO-8859-2;ENCODING=QUOTED-PRINTABLE:=B1", u" =B1"}).notes,
        QStringLiteral("\u0105\r\n\u0105"));
}

TEST(VcardParser, EndWithoutBeginAndBeginWithoutEnd)
{
    // The card without BEGIN:VCARD inherits nothing; the one without
    // END:VCARD is kept, at the next BEGIN:VCARD and at the end.
    const auto contacts = parse({u"BEGIN:VCARD", u"FN:A", u"TEL:1", u"END:VCARD", u"TEL:2", u"END:VCARD",
        u"BEGIN:VCARD", u"FN:open", u"BEGIN:VCARD", u"FN:kept"});
    // Four cards: A; the lines after A's END, closed by a stray END and holding only TEL:2;
    // "open", ended by the next BEGIN; and "kept", ended by the end of input.
    ASSERT_EQ(contacts.size(), 4u);
    EXPECT_EQ(contacts[1].firstName, "");
    EXPECT_EQ(contacts[1].phones, (std::array<QString, 3> {"2", "", ""}));
    EXPECT_EQ(contacts[2].firstName, "open");
    EXPECT_EQ(contacts[3].firstName, "kept");
    // CountRecords counts "open", "kept" and the trailing BEGIN with nothing after it: 3.
    EXPECT_EQ(VCardParser::CountRecords(
                  LineList {u"BEGIN:VCARD", u"FN:open", u"BEGIN:VCARD", u"FN:kept", u"END:VCARD", u"BEGIN:VCARD"}),
        3);

    // Each END closes a card even when nothing in it is a property; such a card maps to no values.
    const auto empty = parse({u"END:VCARD", u"garbage", u"\x01\x02", u":", u"END:VCARD"});
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_TRUE(MapParsedContact(empty[0]).empty());
}

TEST(VcardParser, MappingOrderLeavesOutEmptyValues)
{
    ParsedContact c;
    c.photo = "P";
    c.organization = "O";
    c.birthday = "B";
    c.firstName = "F";
    c.emails[1] = "E2";
    // MapParsedContact lists values in its own fixed order, whatever order they were set in, and
    // skips empty fields.
    const std::vector<InfoValue> expected
        = {{"FirstName", "F"}, {"Birthday", "B"}, {"Organization", "O"}, {"Email2", "E2"}, {"Photo", "P"}};
    EXPECT_EQ(MapParsedContact(c), expected);
}

TEST(VcardParser, NulCharactersStayInValues)
{
    // A NUL in a plain value survives, unlike a decoded "=00".
    const QString value = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    LineList lines {u"BEGIN:VCARD"};
    lines.append(QString("ORG:" + value));
    lines.append(u"END:VCARD");
    EXPECT_EQ(ParseVCardLines(lines, u',').at(0).organization, value);
}

// Inputs whose continuations nest: each would take minutes if every line
// rebuilt the values that follow it.
TEST(VcardParser, NestedContinuationsStayLinear)
{
    // n lines per shape; a parse that rebuilt the following values for every line would be
    // quadratic at this size.
    const int n = 50000;
    const struct {
        const char16_t *line;
        const char16_t *alternate;
    } shapes[] = {
        {u"=", u"="},
        {u"N:x=", u"N:x="},
        {u"EMAIL:=", u"=00="},
        {u"N:x=", u"N:;=\"\"="},
        {u"ADR;HOME:x=", u"ADR:y="},
        {u" NOTE:x", u" PHOTO:y"},
        {u"TEL:=", u" FN:="},
        {u"N:\"\"=", u"N:\"\"\"="},
        {u"TEL;QUOTED-PRINTABLE:=", u"=00="},
        {u"EMAIL;QUOTED-PRINTABLE:=", u"TEL;CELL;QUOTED-PRINTABLE:x="},
        {u"NOTE;QUOTED-PRINTABLE:=", u" ="},
        {u"N;QUOTED-PRINTABLE:x=", u"N;QUOTED-PRINTABLE:;=\"\"="},
        {u"ADR;QUOTED-PRINTABLE:x=", u" ADR;HOME;QUOTED-PRINTABLE:y="},
    };
    for (const auto &shape : shapes) {
        // "FN:a=" opens with a trailing '=' ahead of the shape lines.
        LineList lines {u"BEGIN:VCARD", u"FN:a="};
        for (int k = 0; k < n; ++k)
            lines.append(QStringView(k % 2 ? shape.alternate : shape.line));
        lines.append(u"END:VCARD");
        VCardParser parser(lines, u',');
        ParsedContact c;
        // The whole run must come back as one card, with nothing after it.
        EXPECT_TRUE(parser.next(c));
        EXPECT_FALSE(parser.next(c));
    }
}

TEST(VcardParser, ManyEmptyCards)
{
    LineList lines;
    // 250000 empty cards: counting and parsing must agree, one contact per card.
    const int n = 250000;
    for (int k = 0; k < n; ++k) {
        lines.append(u"BEGIN:VCARD");
        lines.append(u"END:VCARD");
    }
    EXPECT_EQ(VCardParser::CountRecords(lines), n);
    VCardParser parser(lines, u',');
    ParsedContact c;
    int count = 0;
    while (parser.next(c))
        ++count;
    EXPECT_EQ(count, n);
}

// Files in the styles of a phone (2.1, quoted-printable, soft breaks), an
// address book (3.0, item groups, folding), UTF-16 with a mark and
// Windows-1252, queued together as one import.
TEST(VcardParser, RealWorldFiles)
{
    const QString dir = QStringLiteral(CW_TEST_DATA_DIR "/vcard/");
    LineList lines;
    // queueVCardFile appends each file's decoded lines to the same list, so the four files parse
    // as one import.
    for (const char *name : {"phone21_qp.vcf", "apple30.vcf", "utf16le_mark.vcf", "windows1252.vcf"}) {
        const VCardFileResult r = queueVCardFile(lines, dir + QLatin1String(name));
        ASSERT_TRUE(r.error.isEmpty()) << name;
    }
    // The combined lines are detected as 2.1.
    EXPECT_EQ(DetectVCardVersion(lines), VCardVersion::V21);
    const auto c = ParseVCardLines(lines, u',');
    ASSERT_EQ(c.size(), 4u);

    // From the 2.1 quoted-printable file: UTF-8 names, two phones, the note's soft break, and a
    // folded photo.
    EXPECT_EQ(c[0].lastName, QStringLiteral("M\u00fcller"));
    EXPECT_EQ(c[0].firstName, QStringLiteral("J\u00f6rg"));
    EXPECT_EQ(c[0].formattedName, QStringLiteral("J\u00f6rg M\u00fcller"));
    EXPECT_EQ(c[0].phones, (std::array<QString, 3> {"+49 170 1234567", "030 1234", ""}));
    EXPECT_EQ(c[0].emails[0], "j@example.com");
    EXPECT_EQ(c[0].address, QStringLiteral(";;Hauptstra\u00dfe 1;K\u00f6ln;;50667;DE"));
    EXPECT_EQ(c[0].notes, "Line1" + CRLF + "Line2more");
    EXPECT_EQ(c[0].photo, "/9j/4AAQSkZJRgABAQAAAQABAAD=" + CRLF + "AAAA");

    // From the address-book file: item groups, a folded work address, the escaped comma in the
    // note, and GEO kept raw.
    EXPECT_EQ(c[1].lastName, "Doe");
    EXPECT_EQ(c[1].firstName, "John");
    EXPECT_EQ(c[1].prefix, "Dr.");
    EXPECT_EQ(c[1].address, ";;1 Main St;Springfield;IL;62701;USA");
    EXPECT_EQ(c[1].addressWork, ";;A Long Street Name;City;;1;US");
    EXPECT_EQ(c[1].website, "http://example.com/?id=42");
    EXPECT_EQ(c[1].organization, "Acme;R&D");
    EXPECT_EQ(c[1].notes, "a" + CRLF + "b, c");
    EXPECT_EQ(c[1].birthday, "1604-03-04");
    EXPECT_EQ(c[1].geolocation, "1.5;2.5");

    // The UTF-16 file and the Windows-1252 file decode to the same Unicode text.
    EXPECT_EQ(c[2].firstName, QStringLiteral("\u00e9"));
    EXPECT_EQ(c[3].firstName, QStringLiteral("Ren\u00e9e \u20ac"));
}

TEST(VcardParser, QuotedPrintableOnlyWhereDeclared)
{
    // Quoted-printable decoding and '=' continuation apply only to lines that declare
    // QUOTED-PRINTABLE, with or without ENCODING=; elsewhere '=' is text, even at the end of a
    // line. A later plain N overrides the decoded last name with its raw "X=3D" and, having only
    // one part, keeps the first name B. BASE64 photos stay as written, and a quoted-printable
    // photo is decoded line by line.
    expectFields({
        {{u"URL:https://video.example/watch?v=dQw4w9WgXcQ"}, website, "https://video.example/watch?v=dQw4w9WgXcQ"},
        {{u"EMAIL:first.last=tag@example.com"}, email, "first.last=tag@example.com"},
        {{u"NOTE:Цена = 5 zł"}, notes, QStringLiteral("Цена = 5 zł")},
        {{u"TITLE:a=", u"ROLE:b"}, title, "a="},
        {{u"TITLE:a=", u"ROLE:b"}, role, "b"},
        {{u"TITLE;QUOTED-PRINTABLE:a=", u"b"}, title, "ab"},
        {{u"ORG;ENCODING=QUOTED-PRINTABLE:x=3Dy"}, organization, "x=y"},
        {{u"N:A=3D;B"}, lastName, "A=3D"},
        {{u"N;ENCODING=QUOTED-PRINTABLE:A=3D;B"}, lastName, "A="},
        {{u"N;ENCODING=QUOTED-PRINTABLE:=41;=42", u"N:X=3D"}, lastName, "X=3D"},
        {{u"N;ENCODING=QUOTED-PRINTABLE:=41;=42", u"N:X=3D"}, firstName, "B"},
        {{u"PHOTO;ENCODING=BASE64:AAA=", u" BB=="}, photoOf, "AAA=" + CRLF + "BB=="},
        {{u"PHOTO;ENCODING=QUOTED-PRINTABLE:A=42", u" =43"}, photoOf, "AB" + CRLF + "C"},
        {{u"TEL;ENCODING=QUOTED-PRINTABLE:=00=35"}, phone, "5"},
    });
}

TEST(VcardParser, WebSiteTestReadsOnlyTheName)
{
    // Only a property named URL fills the website: a URL inside a value, a VALUE=URL parameter, or
    // names such as FBURL and X-BLOG-URL do not. The first URL wins over a later FBURL.
    expectFields({
        {{u"NOTE:see URL: x"}, notes, "see URL: x"},
        {{u"NOTE:see URL: x"}, website, ""},
        {{u"PHOTO;VALUE=URL:photo.jpg"}, website, ""},
        {{u"X-BLOG-URL:blog.example"}, website, ""},
        {{u"URL:a.example", u"FBURL:http://fb.example/me"}, website, "a.example"},
        {{u"item1.FBURL;TYPE=x:http://fb.example/me"}, website, ""},
        {{u"ORG:Shop URL;ltd"}, organization, "Shop URL;ltd"},
    });
}

// A line is a field only when its name, group removed, equals the field's
// name: longer names that contain one are other properties.
TEST(VcardParser, PropertyNamesMatchExactly)
{
    // Groups are removed before matching and names ignore case. A quoted parameter value may hold
    // a colon without ending the name. Photo links, by uri parameter or by https value, are not
    // stored, and a data URI keeps only the base64 after its comma.
    expectFields({
        {{u"ADR;TYPE=HOME:;;1 Main;C;;;", u"CALADRURI:mailto:cal@example.com"}, address, ";;1 Main;C;;;"},
        {{u"CALADRURI:mailto:cal@example.com"}, address, ""},
        {{u"ORG:Acme", u"X-PHONETIC-ORG:Akme"}, organization, "Acme"},
        {{u"TELEX:12345"}, phone, ""},
        {{u"X-MS-TEL:555"}, phone, ""},
        {{u"item1.TEL;type=CELL:555"}, phone, "555"},
        {{u"tel;type=cell:556"}, phone, "556"},
        {{u"NOTE-X:n"}, notes, ""},
        {{u"EMAIL;X-NOTE=1:a@example.com"}, email, "a@example.com"},
        {{u"EMAIL;X-NOTE=1:a@example.com"}, notes, ""},
        {{u"item2.URL:u.example"}, website, "u.example"},
        {{u"FBURL:http://fb.example"}, website, ""},
        {{u"X-ABADR:us"}, address, ""},
        {{u"SORT-STRING:Doe"}, lastName, ""},
        {{u"PHOTO;VALUE=uri:http://example.com/p.jpg"}, photoOf, ""},
        {{u"PHOTO:https://example.com/p.jpg"}, photoOf, ""},
        {{u"PHOTO:data:image/png;base64,iVBORw0K"}, photoOf, "iVBORw0K"},
        {{u"TITLE;LABEL=\"a:b\":Boss"}, title, "Boss"},
    });
}

// 3.0 and 4.0 writers escape ":" as some address books do; 2.1 has no such
// escape.
TEST(VcardParser, EscapedColons)
{
    // After a VERSION:3.0 or 4.0 line in the card, "\:" becomes ":"; after VERSION:2.1 the
    // backslash stays.
    expectFields({
        {{u"VERSION:3.0", u"item1.URL:http\\://www.example.com"}, website, "http://www.example.com"},
        {{u"VERSION:4.0", u"TITLE:a\\:b"}, title, "a:b"},
        {{u"VERSION:3.0", u"NOTE:x\\:y"}, notes, "x:y"},
        {{u"VERSION:3.0", u"ADR:;;a\\:b;;;;"}, address, ";;a:b;;;;"},
        {{u"VERSION:2.1", u"URL:http\\://www.example.com"}, website, "http\\://www.example.com"},
    });
}

TEST(VcardParser, BackslashEscapes)
{
    // Text properties unescape "\;", "\," and "\\", and keep an unknown escape such as "\t" as
    // written. In one-line values "\n" and "\N" become a space; in notes they become CRLF. Inside
    // ADR an escaped ';' becomes ',' so it cannot split a part, and "\\," is a backslash then a
    // plain comma. EMAIL, TEL, URL, GEO, BDAY and PHOTO keep their backslashes. Quoted-printable
    // is decoded first, so "=5C," becomes "\," and then ",".
    expectFields({
        {{u"ORG:a\\;b\\,c\\\\d\\tx"}, organization, "a;b,c\\d\\tx"},
        {{u"ORG:a\\\\n"}, organization, "a\\n"},
        {{u"TITLE:x\\ny\\Nz"}, title, "x y z"},
        {{u"ROLE:r\\"}, role, "r\\"},
        {{u"NOTE:a\\\\nb"}, notes, "a\\nb"},
        {{u"NOTE:a\\Nb\\,c"}, notes, "a" + CRLF + "b,c"},
        {{u"ADR:;;1\\, Main\\nSt\\;x\\\\y\\\\,z;C"}, address, ";;1, Main St,x\\y\\,z;C"},
        {{u"EMAIL:a\\,b@x"}, email, "a\\,b@x"},
        {{u"TEL:1\\,2"}, phone, "1\\,2"},
        {{u"URL:http://x/a\\,b"}, website, "http://x/a\\,b"},
        {{u"GEO:1.5\\;2"}, geolocation, "1.5\\;2"},
        {{u"BDAY:1970\\,01"}, birthday, "1970\\,01"},
        {{u"PHOTO:AA\\,BB"}, photoOf, "AA\\,BB"},
        {{u"N:Smith\\\\;John"}, lastName, "Smith\\"},
        {{u"N:Smith\\\\;John"}, firstName, "John"},
        {{u"N:a\\,b;c\\nd"}, lastName, "a,b"},
        {{u"N:a\\,b;c\\nd"}, firstName, "c d"},
        {{u"FN:Doe\\, John\\;Jr\\nX"}, firstName, "Doe John Jr X"},
        {{u"ORG;ENCODING=QUOTED-PRINTABLE:a=5C,b=5C=5Cc"}, organization, "a,b\\c"},
    });
    // The list separator rule comes after unescaping.
    EXPECT_EQ(parseOne({u"FN:Doe\\, John"}, u';').firstName, "Doe, John");
}

TEST(VcardParser, NotesKeepTheirText)
{
    // In quoted-printable notes, a space leading a continuation is text, a blank line ends the
    // continuation, and a line taken in is not read as a property. Decoded CR, LF and CRLF each
    // give one CRLF. An encoded space at the very start is trimmed, but one on a later line stays.
    // In 3.0 and 4.0, whose version line may be lowercase, a fold drops one blank and joins
    // directly. Otherwise a fold starts a new note line, and a fold after the VERSION line joins
    // that line, not the note.
    expectFields({
        // Quoted-printable: soft breaks in the first line and in each piece;
        // a continuation may begin with a space that belongs to the text.
        {{u"NOTE;ENCODING=QUOTED-PRINTABLE:abc=", u" def"}, notes, "abc def"},
        {{u"NOTE;QUOTED-PRINTABLE:one=", u"two", u" three=", u"four", u" five"}, notes,
            "onetwo" + CRLF + "threefour" + CRLF + "five"},
        {{u"NOTE;QUOTED-PRINTABLE:one=", u"", u"TITLE:t"}, notes, "one"},
        {{u"NOTE;QUOTED-PRINTABLE:one=", u"", u"TITLE:t"}, title, "t"},
        {{u"NOTE;QUOTED-PRINTABLE:x=", u"TITLE:inside"}, notes, "xTITLE:inside"},
        {{u"NOTE;QUOTED-PRINTABLE:x=", u"TITLE:inside"}, title, ""},
        {{u"NOTE;ENCODING=QUOTED-PRINTABLE:a=0Ab=0D=0Ac=0Dd"}, notes, "a" + CRLF + "b" + CRLF + "c" + CRLF + "d"},
        {{u"NOTE;ENCODING=QUOTED-PRINTABLE:=20lead", u" =20two"}, notes, "lead" + CRLF + " two"},
        // 3.0 and 4.0 unfold; line breaks come only from "\n".
        {{u"VERSION:3.0", u"NOTE:abc", u" def", u"\tghi"}, notes, "abcdefghi"},
        {{u"VERSION:4.0", u"NOTE:a\\nb", u"  c"}, notes, "a" + CRLF + "b c"},
        {{u"version:3.0", u"NOTE:a", u" b"}, notes, "ab"},
        // 2.1, no version, or a version line that is not exact: the folding
        // rule, and a tab-led line is dropped.
        {{u"VERSION:2.1", u"NOTE:abc", u" def", u"\tghi"}, notes, "abc" + CRLF + "def"},
        {{u"NOTE:abc", u" def"}, notes, "abc" + CRLF + "def"},
        {{u"VERSION:3.0 ", u"NOTE:a", u" b"}, notes, "a" + CRLF + "b"},
        {{u"NOTE:a", u"VERSION:3.0", u" b"}, notes, "a"},
    });
    // The version is forgotten after END:VCARD.
    const auto cards = parse({u"BEGIN:VCARD", u"VERSION:3.0", u"END:VCARD", u"NOTE:a", u" b", u"END:VCARD"});
    ASSERT_EQ(cards.size(), 2u);
    // The second card has no BEGIN, yet it gets the folding rule of a card with no version, since
    // VERSION:3.0 ended with the first card.
    EXPECT_EQ(cards[1].notes, "a" + CRLF + "b");
}

TEST(VcardParser, PhonesKeepTheirType)
{
    using Phones = std::array<QString, 3>;
    // Slots are cell, home and work: phones[0], [1] and [2]. Untyped numbers get the slots the
    // typed ones leave, so with 1, 2, 3 and CELL 4, 4 is the cell number, 1 and 2 fill the others,
    // and 3 gets none. MOBILE counts as cell, and type words must be whole parameter words, so
    // X-HOME-WORK is untyped. A "tel:" prefix in any case is removed from the value, and an empty
    // typed value leaves its slot free.
    const struct {
        std::vector<QStringView> lines;
        Phones phones;
    } cases[] = {
        {{u"TEL;TYPE=WORK:w", u"TEL;TYPE=CELL:c", u"TEL;TYPE=HOME:h"}, {"c", "h", "w"}},
        {{u"TEL;WORK:w", u"TEL:u1", u"TEL:u2"}, {"u1", "u2", "w"}},
        // A second number of a taken type, and a fax or pager, keep their
        // type as kept lines instead of filling a slot of another type.
        {{u"TEL;TYPE=CELL:c1", u"TEL;TYPE=CELL:c2"}, {"c1", "", ""}},
        {{u"TEL;TYPE=WORK,FAX:f", u"TEL;TYPE=CELL:c"}, {"c", "", ""}},
        {{u"TEL;PAGER;CELL:p", u"TEL;HOME:h"}, {"", "h", ""}},
        {{u"TEL;TYPE=ISDN:i", u"TEL;MODEM:m", u"TEL;BBS:b"}, {"", "", ""}},
        {{u"item1.TEL;type=MOBILE:m"}, {"m", "", ""}},
        // Types are parameter words, never parts of other words.
        {{u"TEL;X-HOME-WORK:hw"}, {"hw", "", ""}},
        {{u"TEL:1", u"TEL:2", u"TEL:3", u"TEL;CELL:4"}, {"4", "1", "2"}},
        {{u"TEL;VALUE=uri:tel:+1-555", u"TEL:TEL:+2", u"TEL: tel:"}, {"+1-555", "+2", ""}},
        {{u"TEL;CELL:", u"TEL;CELL:c"}, {"c", "", ""}},
    };
    for (const auto &c : cases) {
        LineList lines {u"BEGIN:VCARD"};
        for (const QStringView line : c.lines)
            lines.append(line);
        lines.append(u"END:VCARD");
        EXPECT_EQ(ParseVCardLines(lines, u',').at(0).phones, c.phones) << c.lines.front().toString().toStdString();
    }
    // Numbers that get no slot, here a second cell and a fax, are kept in otherProperties as their
    // original lines joined by "\n".
    const ParsedContact kept = parseOne({u"TEL;TYPE=CELL:c1", u"TEL;TYPE=CELL:c2", u"TEL;TYPE=WORK,FAX:f"});
    EXPECT_EQ(kept.otherProperties, "TEL;TYPE=CELL:c2\nTEL;TYPE=WORK,FAX:f");
}

// A line that begins with a space or a tab continues the line before it.
TEST(VcardParser, ContinuationLinesAreNeverProperties)
{
    // A space- or tab-led line never sets a field of its own, even when it reads like "TITLE:" or
    // "TEL:". After ORG it joins as text, giving "aEMAIL:x@y"; after PHOTO the photo keeps only
    // AA, taking neither the tab-led line nor the space-led one after it. After a one-line TITLE's
    // '=' the next line is still read as a property and sets ROLE.
    expectFields({
        {{u"NOTE:call", u" Title: call back"}, title, ""},
        {{u"TITLE:Boss", u"NOTE:call", u" Title: call back"}, title, "Boss"},
        {{u"NOTE:call", u" TEL: 555"}, phone, ""},
        {{u"PHOTO:AA", u"\tTEL:1", u" BB"}, photoOf, "AA"},
        {{u"PHOTO:AA", u"\tTEL:1", u" BB"}, phone, ""},
        {{u"ORG:a", u" EMAIL:x@y"}, email, ""},
        {{u"ORG:a", u" EMAIL:x@y"}, organization, "aEMAIL:x@y"},
        // A line taken in by an equals-sign continuation is still examined.
        {{u"TITLE;ENCODING=QUOTED-PRINTABLE:Boss=", u"ROLE:Lead"}, role, "Lead"},
    });
}

TEST(VcardParser, QuotedPrintableValuesEndCleanly)
{
    // 70 'a's with no '=' at the end: a long quoted-printable line is not joined to the next.
    const QString seventy = QStringLiteral("TITLE;ENCODING=QUOTED-PRINTABLE:") + QString(70, u'a');
    // In one-line values a decoded CRLF, CR or LF each becomes one space; notes turn each into
    // CRLF; a photo keeps a lone CR as it is.
    expectFields({
        {{u"TITLE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab"}, title, "a b"},
        {{u"TITLE;ENCODING=QUOTED-PRINTABLE:a=0Db=0Ac"}, title, "a b c"},
        {{u"NOTE;ENCODING=QUOTED-PRINTABLE:a=0Db=0Ac"}, notes, "a" + CRLF + "b" + CRLF + "c"},
        {{u"PHOTO;ENCODING=QUOTED-PRINTABLE:a=0Db"}, photoOf, "a\rb"},
        {{seventy, u"ROLE:r"}, title, QString(70, u'a')},
        {{seventy, u"ROLE:r"}, role, "r"},
    });
}
