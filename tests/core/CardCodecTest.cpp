#include "core/carddav/CardCodec.h"

#include <gtest/gtest.h>

namespace {

// A card as a phone of one maker writes it: groups and parameters the
// contact's fields have no room for.
const QByteArray kServerCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Appleseed;Johnny;;;\r\nFN:Johnny Appleseed\r\n"
                               "ORG:Apple Inc.\r\n"
                               "item1.EMAIL;type=INTERNET;type=pref:johnny@example.com\r\n"
                               "item1.X-ABLabel:_$!<Other>!$_\r\n"
                               "TEL;type=CELL;type=VOICE;type=pref:+1 408 555 0100\r\n"
                               "UID:johnny-1\r\nEND:VCARD\r\n";

ContactValues read(const QByteArray &card)
{
    const std::optional<ContactValues> values = CardCodec::Read(card, QLatin1Char(','));
    EXPECT_TRUE(values);
    return values.value_or(ContactValues());
}

} // namespace

// A card sent back over the server's copy keeps the server's form of every
// line whose value did not change here, and only those.
TEST(CardCodec, WritingOverTheServersCardKeepsItsParametersForUnchangedValues)
{
    struct Case {
        const char *name;
        const char *field;
        const char *value;
        bool vcard4;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    };
    const Case cases[] = {
        {"another field changed", "Organization", "Orchard Ltd", false,
            {"item1.EMAIL;type=INTERNET;type=pref:johnny@example.com\r\n",
                "TEL;type=CELL;type=VOICE;type=pref:+1 408 555 0100\r\n", "ORG:Orchard Ltd\r\n",
                "item1.X-ABLabel:_$!<Other>!$_\r\n"},
            {"Apple Inc."}},
        // A changed value goes out on its line: the label stays bound.
        {"the e-mail itself changed", "Email1", "new@example.com", false,
            {"item1.EMAIL;type=INTERNET;type=pref:new@example.com\r\n", "item1.X-ABLabel:_$!<Other>!$_\r\n"},
            {"johnny@example.com"}},
        {"another version", "Organization", "Orchard Ltd", true,
            {"VERSION:4.0", "ORG:Orchard Ltd", "item1.EMAIL;TYPE=INTERNET;PREF=1:johnny@example.com\r\n"},
            {"type=pref"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContactValues values = read(kServerCard);
        values.set(QString::fromLatin1(c.field), QString::fromLatin1(c.value));
        const QByteArray sent = CardCodec::Write(values, c.vcard4, kServerCard);
        for (const char *text : c.present)
            EXPECT_TRUE(sent.contains(text)) << text << "\n" << sent.constData();
        for (const char *text : c.absent)
            EXPECT_FALSE(sent.contains(text)) << text << "\n" << sent.constData();
        EXPECT_FALSE(QByteArray(sent).replace("\r\n", "").contains('\n')) << "line ends are CR LF only";
        // What the server gets reads back as the contact sent (the lines
        // the values come from then are the ones sent).
        ContactValues back = read(CardCodec::Write(values, c.vcard4, kServerCard));
        back.set(QStringLiteral("SourceLines"), values.value(QStringLiteral("SourceLines")));
        EXPECT_EQ(back.values, values.values);
    }
}
