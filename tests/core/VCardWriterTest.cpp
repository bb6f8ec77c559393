#include "core/vcard/VCardWriter.h"

#include "core/csv/CsvWriter.h"
#include "core/store/InfoTypes.h"
#include "core/vcard/VCardParser.h"

#include <gtest/gtest.h>

namespace {

struct Version {
    VCardVersion version;
    bool qp;
    const char *name;
};

constexpr Version kVersions[] = {{VCardVersion::V21, false, "2.1"}, {VCardVersion::V21, true, "2.1 QP"},
    {VCardVersion::V30, false, "3.0"}, {VCardVersion::V30, true, "3.0 QP"}, {VCardVersion::V40, false, "4.0"}};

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
    LineList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            lines.append(QStringView(text).mid(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    return ParseVCardLines(lines, u',');
}

} // namespace

// A line break inside a one-line value would end the property, or the
// card; every kind of break is written as a space.
TEST(VCardWriter, NoValueBreaksALine)
{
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
        VCardWriter(v.version, v.qp).AppendContact(text, QStringLiteral("John\nDoe"), values);
        EXPECT_FALSE(text.contains(QLatin1String("\r\nEND:VCARD\r\nEND:VCARD"))) << text.toStdString();
        const auto contacts = reparse(text);
        ASSERT_EQ(contacts.size(), 1u) << text.toStdString();
        EXPECT_EQ(contacts[0].title, "Boss END:VCARD");
        EXPECT_EQ(contacts[0].organization, "a b c");
        EXPECT_EQ(contacts[0].phones[0], "1 2");
        EXPECT_EQ(contacts[0].lastName, "Doe X");
        EXPECT_EQ(contacts[0].firstName, "John Y");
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
    const struct {
        VCardVersion version;
        bool qp;
        QStringList lines;
    } cases[] = {
        {VCardVersion::V21, false,
            {"N:Smith\\\\;John;;;", "ORG:R&D\\\\Labs, Inc.;Dept", "TITLE:a\\\\nb", "ROLE:\\\\", "EMAIL:a\\b@x",
                "ADR;HOME:;;1\\2;C;;;", "NOTE:C:\\\\temp", " \\\\new"}},
        {VCardVersion::V30, true,
            {"ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:R&D\\\\Labs, Inc.;Dept",
                "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:C:\\\\temp", " \\\\new"}},
        {VCardVersion::V40, false, {"NOTE:C:\\\\temp\\n\\\\new"}},
    };
    for (const auto &c : cases) {
        QString text;
        VCardWriter(c.version, c.qp).AppendContact(text, QStringLiteral("John Smith\\"), values);
        const QStringList written = text.split(QStringLiteral("\r\n"));
        for (const QString &line : c.lines)
            EXPECT_TRUE(written.contains(line)) << line.toStdString() << " in\n" << text.toStdString();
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

// 3.0 without quoted-printable writes the notes as 4.0 does, on one line;
// 2.1 and 3.0 with quoted-printable keep one line per note line.
TEST(VCardWriter, NotesOfEachVersion)
{
    const ContactValues values = valuesOf({{"Notes", QStringLiteral("first\r\n second\r\n")}});
    const struct {
        Version v;
        QStringList entries;
    } cases[] = {
        {kVersions[0], {"NOTE:first", "  second"}},
        {kVersions[1], {"NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:first", " =20second"}},
        {kVersions[2], {"NOTE:first\\n second"}},
        {kVersions[3], {"NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:first", " =20second"}},
        {kVersions[4], {"NOTE:first\\n second"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v.name);
        const QStringList entries = VCardWriter(c.v.version, c.v.qp).ContactEntries(QString(), values);
        const qsizetype at = entries.indexOf(c.entries.front());
        ASSERT_GE(at, 0) << entries.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(entries.mid(at, c.entries.size()), c.entries);
        EXPECT_FALSE(entries.value(at + c.entries.size()).startsWith(u' '));
        QString text;
        VCardWriter(c.v.version, c.v.qp).AppendContact(text, QString(), values);
        EXPECT_EQ(reparse(text).at(0).notes, "first\r\n second");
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
    for (const CsvFormat format :
        {CsvFormat::Default, CsvFormat::Excel, CsvFormat::Google, CsvFormat::Outlook, CsvFormat::Yahoo}) {
        const QString row = CsvWriter::ForFormat(format, u',').Row(QStringLiteral("x\ny"), values);
        EXPECT_FALSE(row.contains(u'\r') || row.contains(u'\n')) << row.toStdString();
        EXPECT_TRUE(row.contains(QLatin1String("a b"))) << row.toStdString();
        EXPECT_TRUE(row.endsWith(QLatin1String("line one line two three "))) << row.toStdString();
    }
}
