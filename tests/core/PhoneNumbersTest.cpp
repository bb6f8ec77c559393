#include "core/merge/PhoneNumbers.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>
#include <phonenumbers/phonenumberutil.h>
#include <random>

namespace {

// The keys of two numbers, once parsed as asked for and once after both
// were noted, as a search of a whole book notes them first.
struct Keys {
    QString plain[2];
    QString noted[2];
};

Keys keysOf(const char *region, const char *a, const char *b)
{
    Keys k;
    PhoneNumbers plain {QString::fromLatin1(region)};
    k.plain[0] = plain.Key(QString::fromUtf8(a));
    k.plain[1] = plain.Key(QString::fromUtf8(b));
    PhoneNumbers noted {QString::fromLatin1(region)};
    noted.Note(QString::fromUtf8(a));
    noted.Note(QString::fromUtf8(b));
    k.noted[0] = noted.Key(QString::fromUtf8(a));
    k.noted[1] = noted.Key(QString::fromUtf8(b));
    return k;
}

} // namespace

TEST(PhoneNumbers, NumbersMatchOnlyAsTheSameNumber)
{
    const struct Case {
        const char *what;
        const char *region;
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"Polish national and international", "PL", "+48 601 234 567", "601 234 567", true},
        {"German trunk zero and (0)", "DE", "+49 (0)30 1234-5678", "030 12345678", true},
        {"French, dots", "FR", "+33 6 12 34 56 78", "06.12.34.56.78", true},
        {"Vietnamese mobile", "VN", "0912 345 678", "+84 912 345 678", true},
        {"international prefix 00", "DE", "0049 171 2345678", "+49 171 2345678", true},
        {"US, parentheses", "US", "(212) 555-0134", "+1 212 555 0134", true},
        {"a short national number", "AT", "01 123456", "+43 1 123456", true},
        {"the international form under another region", "DE", "+33 6 12 34 56 78", "06 12 34 56 78", false},
        {"last eight digits alike, two countries", "DE", "+34 612 345 678", "+33 6 12 34 56 78", false},
        {"national number under two regions' rules", "ES", "+49 912 345 678", "912 345 678", false},
        {"last digits differ", "US", "+1 555 010 0001", "+1 555 010 0002", false},
        {"no region: national forms are digits only", "", "0912-345-678", "0912 345 678", true},
        {"no region: not the international form", "", "0912 345 678", "+84 912 345 678", false},
        {"no region: a digit more is another number", "", "0912 345 678", "912 345 678", false},
        {"unparseable: same digits", "DE", "12345678901234567890", "1234 5678 9012 3456 7890", true},
        {"unparseable: other digits", "DE", "12345678901234567890", "2345678901234567890", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Keys k = keysOf(c.region, c.a, c.b);
        EXPECT_FALSE(k.plain[0].isEmpty());
        EXPECT_EQ(k.plain[0] == k.plain[1], c.same) << k.plain[0].toStdString() << " " << k.plain[1].toStdString();
        EXPECT_EQ(k.noted[0] == k.noted[1], c.same) << k.noted[0].toStdString() << " " << k.noted[1].toStdString();
    }
}

TEST(PhoneNumbers, FourPeopleWithTheSameLastDigitsAreFourNumbers)
{
    const char *const numbers[] = {"+34 612 345 678", "+49 171 2345678", "+33 6 12 34 56 78", "0912 345 678"};
    for (const char *region : {"DE", "FR", "ES", "VN", "PL", ""}) {
        SCOPED_TRACE(region);
        PhoneNumbers keys {QString::fromLatin1(region)};
        for (const char *n : numbers)
            keys.Note(QString::fromUtf8(n));
        QSet<QString> distinct;
        for (const char *n : numbers)
            distinct.insert(keys.Key(QString::fromUtf8(n)));
        EXPECT_EQ(distinct.size(), 4);
    }
    EXPECT_EQ(PhoneNumbers(QStringLiteral("ES")).Key(u"+34 612 345 678"), "+34612345678");
    EXPECT_EQ(PhoneNumbers(QStringLiteral("VN")).Key(u"0912 345 678"), "+84912345678");
}

TEST(PhoneNumbers, ShortNumbersAndUnsharedNumbers)
{
    PhoneNumbers keys {QStringLiteral("DE")};
    EXPECT_EQ(keys.Key(u"12345"), ""); // too short to name a person
    EXPECT_EQ(keys.Key(u"110"), "");
    EXPECT_EQ(keys.Key(u"n/a"), "");
    // Noted numbers whose last digits nobody shares are not parsed: their
    // key is their digits, which no other number has.
    keys.Note(u"+49 30 1234567");
    keys.Note(u"+49 40 7654321");
    keys.Note(u"040 765 4321");
    EXPECT_EQ(keys.Key(u"+49 30 1234567"), "~49301234567");
    EXPECT_EQ(keys.Key(u"+49 40 7654321"), "+49407654321");
    EXPECT_EQ(keys.Key(u"040 765 4321"), "+49407654321");
}

TEST(PhoneNumbers, TheUserRegionIsTheLocaleTerritory)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(PhoneNumbers::UserRegion(), "PL");
    PhoneNumbers keys;
    EXPECT_EQ(keys.Key(u"601 234 567"), keys.Key(u"+48 601 234 567"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(PhoneNumbers::UserRegion(), "");
    QLocale::setDefault(before);
}

namespace {

// The key a number would have if it were parsed alone: its E.164 form, or
// all its digits when it does not parse.
QString parsedAlone(const QString &number, const std::string &region)
{
    using i18n::phonenumbers::PhoneNumberUtil;
    const PhoneNumberUtil &util = *PhoneNumberUtil::GetInstance();
    i18n::phonenumbers::PhoneNumber parsed;
    if (util.Parse(number.toStdString(), region, &parsed) == PhoneNumberUtil::NO_PARSING_ERROR) {
        std::string e164;
        util.Format(parsed, PhoneNumberUtil::E164, &e164);
        return QString::fromStdString(e164);
    }
    QString digits;
    for (const QChar c : number) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    }
    return u'#' + digits;
}

} // namespace

// A search parses a number only when its last seven digits are shared, and
// then once per written form of its digits and once per form that differs
// only in its last four digits; two numbers whose found forms agree are
// both parsed. Whatever is skipped, two numbers of a generated book match
// exactly when parsing each alone gives one number.
TEST(PhoneNumbers, KeysOfABookMatchExactlyAsNumbersParsedAlone)
{
    const char *const forms[] = {"+1 %1-555-%2", "(%1) 555-%2", "%1-555-%2", "tel:+1-%1-555-%2", "+1%1555%2",
        "1 %1 555 %2", "011 1 %1 555 %2", "+1\t%1 555 %2", "+1\u202F%1 555 %2", "+49 (0)%1 555%2", "0049 %1 555%2",
        "0%1 555%2", "+44 %1 555 %2", "%2%2%2%2%2%2"};
    const char *const areas[] = {"212", "415", "30", "89"};
    std::mt19937 random(7);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    QStringList book;
    for (int i = 0; i < 3000; ++i) {
        book.append(QString::fromUtf8(forms[pick(14)])
                        .arg(QLatin1String(areas[pick(4)]))
                        .arg(1000 + pick(60), 4, 10, QLatin1Char('0')));
    }
    for (const char *region : {"US", "DE"}) {
        SCOPED_TRACE(region);
        PhoneNumbers numbers {QString::fromLatin1(region)};
        for (const QString &n : book)
            numbers.Note(n);
        QHash<QString, QString> keyOfParse;
        QHash<QString, QString> parseOfKey;
        for (const QString &n : book) {
            SCOPED_TRACE(n.toStdString());
            const QString key = numbers.Key(n);
            const QString alone = parsedAlone(n, region);
            EXPECT_EQ(keyOfParse.value(alone, key), key); // one parse, one key
            EXPECT_EQ(parseOfKey.value(key, alone), alone); // one key, one parse
            keyOfParse.insert(alone, key);
            parseOfKey.insert(key, alone);
        }
        EXPECT_GT(book.size() - parseOfKey.size(), 1000); // numbers written in several forms
    }
}
