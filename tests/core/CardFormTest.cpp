// How cards are read that writers fold, escape and encode in their own
// ways, and that what is written is valid in the version written.
#include "core/carddav/CardCodec.h"
#include "core/model/InfoTypes.h"
#include "core/text/AnsiCodePage.h"
#include "core/vcard/ParsedContact.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

ContactValues read(const QString &text)
{
    const std::vector<ParsedContact> contacts
        = ParseVCardLines(LineList::fromStringList(text.split(QStringLiteral("\r\n"))), u',');
    EXPECT_EQ(contacts.size(), 1u) << text.toStdString();
    ContactValues values;
    if (!contacts.empty()) {
        for (const InfoValue &value : MapParsedContactWithSources(contacts.front()))
            values.set(value.first, value.second);
    }
    return values;
}

QString card(const char *version, const QString &body)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:") + QString::fromLatin1(version) + QStringLiteral("\r\n") + body
        + QStringLiteral("\r\nEND:VCARD\r\n");
}

QString written(const ContactValues &values, VCardVersion version, bool qp = false)
{
    QString out;
    VCardWriter(version, qp).AppendContact(out, QStringLiteral("Full Name"), values);
    return out;
}

} // namespace

// A fold may fall anywhere, inside the parameters and inside a quoted
// parameter value too: the line is read as it is unfolded.
TEST(CardForm, FoldsInsideTheHeadAreUnfoldedFirst)
{
    const struct {
        const char *version;
        const char *body;
        const char *field;
        const char *value;
    } cases[] = {
        {"3.0", "N:Doe;Jo;;;\r\nTEL;TYPE=VOICE,M\r\n\tSG,WORK:+1-919-676-9515", "Phone3", "+1-919-676-9515"},
        {"4.0",
            "N:Holmes;Sherlock;;;\r\nADR;GEO=\"geo:51.5237,0.1585\";LABEL=\"Mr Sherlock Holmes, 221B Baker Street, "
            "\r\n "
            "London NW1 6XE\":;;221B Baker Street;London;;NW1;United Kingdom",
            "Address", ";;221B Baker Street;London;;NW1;United Kingdom"},
        {"3.0", "N:Doe;Jo;;;\r\nEMA\r\n IL;TYPE=work:jo@example.com", "Email1", "jo@example.com"},
        // Base64 padding ends the line before: no quoted-printable soft break.
        {"3.0", "N:Doe;Jo;;;\r\nLOGO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\nEMAIL;TYPE=INTER\r\n NET:jo@example.com",
            "Email1", "jo@example.com"},
        {"4.0",
            "N:Doe;Jo;;;\r\nLOGO:data:image/png;base64,iVBORw0KGgo=\r\nSOUND;MEDIATYPE=audio/o\r\n gg:data:,AA==\r\n"
            "KEY:data:,AA==\r\nEMAIL;TYPE=INTER\r\n NET:jo@example.com",
            "Email1", "jo@example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const ContactValues values = read(card(c.version, QString::fromUtf8(c.body)));
        EXPECT_EQ(values.value(QString::fromLatin1(c.field)), QString::fromUtf8(c.value));
    }
    // Written back in its own version, the folded line comes out whole.
    const ContactValues holmes = read(card("4.0", QString::fromUtf8(cases[1].body)));
    EXPECT_TRUE(
        written(holmes, VCardVersion::V40)
            .contains(QStringLiteral("ADR;GEO=\"geo:51.5237,0.1585\";LABEL=\"Mr Sherlock Holmes, 221B Baker "
                                     "Street, London NW1 6XE\":;;221B Baker Street;London;;NW1;United Kingdom")));
}

// In 3.0 and 4.0 a backslash before any character reads as that
// character; 2.1 keeps it. E-mails unescape in 3.0 and 4.0 like text.
TEST(CardForm, BackslashEscapes)
{
    const struct {
        const char *version;
        const char *line;
        const char *field;
        const char *value;
    } cases[] = {
        {"3.0", "TITLE:Say \\\"hi\\\"", "Title", "Say \"hi\""},
        {"4.0", "ORG:A\\&B", "Organization", "A&B"},
        {"2.1", "TITLE:Say \\\"hi\\\"", "Title", "Say \\\"hi\\\""},
        {"3.0", "EMAIL:semicolon\\\\\\;@points.net", "Email1", "semicolon\\;@points.net"},
        {"2.1", "EMAIL:semicolon\\;@points.net", "Email1", "semicolon\\;@points.net"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const ContactValues values
            = read(card(c.version, QStringLiteral("N:Doe;Jo;;;\r\n") + QString::fromUtf8(c.line)));
        EXPECT_EQ(values.value(QString::fromLatin1(c.field)), QString::fromUtf8(c.value));
    }
}

// What the writer makes of a value typed here is valid in each version.
TEST(CardForm, ValidOutputInEveryVersion)
{
    ContactValues values;
    values.set("FirstName", "Jürgen");
    values.set("LastName", "Groß");
    values.set("Email1", "semicolon\\;@points.net");
    values.set("Birthday", "1980-03-22");
    values.set("OtherProperties",
        "KIND:individual\nPROFILE:VCARD\nLABEL;TYPE=WORK:1 Main St\\nTown\nLOGO:data:image/png;base64,iVBORw0KGgo=");
    values.set("AddressWork", ";;1 Main St;Town;;;");
    const struct {
        VCardVersion version;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    } cases[] = {
        {VCardVersion::V21,
            {"N;CHARSET=UTF-8:Groß;Jürgen;;;\r\n", "EMAIL:semicolon\\;@points.net\r\n", "BDAY:1980-03-22\r\n",
                "LOGO;ENCODING=BASE64;TYPE=PNG:iVBORw0KGgo=\r\n",
                "LABEL;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:1 Main St=0D=0ATown\r\n"},
            {"KIND:", "PROFILE:"}},
        {VCardVersion::V30,
            {"EMAIL:semicolon\\\\\\;@points.net\r\n", "PROFILE:VCARD\r\n", "LOGO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\n"},
            {"KIND:", "CHARSET"}},
        {VCardVersion::V40,
            {"EMAIL;TYPE=OTHER;TYPE=INTERNET:semicolon\\\\\\;@points.net\r\n", "BDAY:19800322\r\n",
                "KIND:individual\r\n", "ADR;TYPE=WORK;LABEL=\"1 Main St^nTown\":;;1 Main St;Town;;;\r\n",
                "LOGO:data:image/png;base64,iVBORw0KGgo=\r\n"},
            {"PROFILE:", "\r\nLABEL", "CHARSET"}},
    };
    for (const auto &c : cases) {
        const QString out = written(values, c.version);
        SCOPED_TRACE(out.toStdString());
        for (const char *text : c.present)
            EXPECT_TRUE(out.contains(QString::fromUtf8(text))) << text;
        for (const char *text : c.absent)
            EXPECT_FALSE(out.contains(QString::fromUtf8(text))) << text;
    }
}

// A 4.0 birthday is a basic date, or a text marked VALUE=text; read back,
// each is the birthday stored.
TEST(CardForm, Birthdays40)
{
    const struct {
        const char *stored;
        const char *line;
    } cases[] = {
        {"1980-03-22", "BDAY:19800322"},
        {"--03-22", "BDAY:--0322"},
        {"1980", "BDAY:1980"},
        {"circa 1800, spring", "BDAY;VALUE=text:circa 1800\\, spring"},
    };
    for (const auto &c : cases) {
        ContactValues values;
        values.set("LastName", "Doe");
        values.set("Birthday", QString::fromUtf8(c.stored));
        const QString out = written(values, VCardVersion::V40);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.line) + QStringLiteral("\r\n"))) << out.toStdString();
        EXPECT_EQ(read(out).value("Birthday"), QString::fromUtf8(c.stored));
    }
}

// An 8-bit value in a file that is no UTF-8 is read in the charset its
// line declares, not in the code page the file was read in.
TEST(CardForm, EightBitValuesInTheirDeclaredCharset)
{
    AnsiCodePage::SetCurrent(1252);
    const QByteArray bytes
        = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x8E\x52\x93\x63;\x91\xBE\x98\x59;;;\r\n"
          "TITLE;CHARSET=ISO-8859-2:Kierownik dzia\xB3u\r\nORG:Caf\xE9\r\nEND:VCARD\r\n";
    const std::optional<ContactValues> values = CardCodec::Read(bytes, u',');
    AnsiCodePage::SetCurrent(0);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value("LastName"), QString::fromUtf8("山田"));
    EXPECT_EQ(values->value("FirstName"), QString::fromUtf8("太郎"));
    EXPECT_EQ(values->value("Title"), QString::fromUtf8("Kierownik działu"));
    EXPECT_EQ(values->value("Organization"), QString::fromUtf8("Café")); // no CHARSET: the code page
}
