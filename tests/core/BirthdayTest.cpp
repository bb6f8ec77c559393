/*
 * Tests the reading of free-text birthdays and the age caption built from them. ParseBirthday
 * takes the text, the current year and a locale; its lower readers DropOrdinalSuffixes,
 * ParseNumericDate and ParseMonthNameDate are also called alone. AgeInYears counts whole years of
 * 365.25 days between a birth date and a moment, and ageText parses the text and measures the age
 * against a Clock. FixedClock returns one set moment, so every caption is computed against a known
 * now rather than the time the test runs.
 */
#include "core/editor/Birthday.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Implements Clock with a fixed moment given at construction, so ageText results depend only on
// the case data.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) { }
    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

// Its year, 2024, is the one passed to ParseBirthday, so forms without a year such as "15 March"
// come out in 2024, and two-digit years are read against it, e.g. 49 becomes 2049 and 90 becomes
// 1990.
const QDate kToday(2024, 6, 1);
// US English is the locale of the caption tests and the month-first reading of "03/04/1990".
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Renders a date in ISO form, or "none" when invalid, so expectations compare short strings and a
// failure prints a readable date.
std::string iso(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate).toStdString() : "none";
}

struct BirthdayCase {
    const char *text;
    const char *expected; // ISO date, or "none"
};

// Read the same under every locale tried below: the locale's own format
// either does not read these or reads them alike.
const BirthdayCase kForms[] = {
    {"1990-03-15", "1990-03-15"},
    {"19900315", "1990-03-15"},
    {"March 15th, 1990", "1990-03-15"},
    {"15 Mar 90", "1990-03-15"},
    {"15 Mar 1990", "1990-03-15"},
    {"  15 march 1990  ", "1990-03-15"},
    {"15, 1990 March", "1990-03-15"},
    {"1990 March 15", "none"}, // a month word in the middle has the day before it
    {"Sept 1st 2001", "2001-09-01"},
    {"15 March", "2024-03-15"},
    {"MAY 5", "2024-05-05"},
    {"1990", "1990-01-01"},
    {"1800", "1800-01-01"},
    {"15.03.1990", "1990-03-15"},
    {"1990/03/15", "1990-03-15"},
    {"3-15-1990", "1990-03-15"},
    {"15-3-1990", "1990-03-15"},
    {"15.3.49", "2049-03-15"},
    {"29.2.2000", "2000-02-29"},
    {"20240601", "2024-06-01"},
    // Not dates.
    {"", "none"},
    {"   ", "none"},
    {"0990", "none"},
    {"3000", "none"},
    {"1799", "none"},
    {"02/30/1990", "none"},
    {"30/02/1990", "none"},
    {"February 30, 1990", "none"},
    {"15 March 1990 extra", "none"},
    {"--0415", "none"},
    {"1990-03-15T00:00:00Z", "none"},
    {"31/31/9999", "none"},
    {"0000-00-00", "none"},
    {"19901315", "none"},
    {"1990-3-15 ", "1990-03-15"},
    {"+1990-03-15", "none"},
    {"99999999999999999999/1/1", "none"},
    {"next tuesday", "none"},
};

} // namespace

// The nested loop runs every listed form under each of eight locales with differing short formats,
// and a failure names both the text and the locale.
TEST(Birthday, ReadsEveryListedFormUnderSeveralLocales)
{
    const QLocale locales[] = {
        QLocale::c(),
        kUs,
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Swedish, QLocale::Sweden),
        QLocale(QLocale::Dutch, QLocale::Netherlands),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::Hungarian, QLocale::Hungary),
    };
    for (const QLocale &locale : locales) {
        for (const BirthdayCase &c : kForms) {
            EXPECT_EQ(iso(Birthday::ParseBirthday(QString::fromUtf8(c.text), kToday.year(), locale)), c.expected)
                << '"' << c.text << "\" under " << locale.name().toStdString();
        }
    }
}

// These rows differ by locale, so they show that the locale's short format is tried before the
// generic readers; the other rows show two-digit years in that format follow the same window as
// elsewhere.
TEST(Birthday, LocaleShortFormatComesFirst)
{
    const struct {
        QLocale locale;
        const char *text;
        const char *expected;
    } cases[] = {
        // Later steps would read 03/04 as March 4; the British format says April 3.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "03/04/1990", "1990-04-03"},
        {kUs, "03/04/1990", "1990-03-04"},
        // Two-digit years of the locale format use the same window as the other steps.
        {kUs, "3/15/90", "1990-03-15"},
        {kUs, "3/15/24", "2024-03-15"},
        {QLocale(QLocale::German, QLocale::Germany), "15.03.24", "2024-03-15"},
        {QLocale(QLocale::Hungarian, QLocale::Hungary), "1990. 03. 15.", "1990-03-15"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(iso(Birthday::ParseBirthday(QString::fromUtf8(c.text), kToday.year(), c.locale)), c.expected)
            << c.text << " under " << c.locale.name().toStdString();
    }
}

// A suffix is dropped in any letter case only when it directly follows a digit in the original
// text; in "11thth" removing the first pair does not make the second one follow a digit.
TEST(Birthday, DropOrdinalSuffixes)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"1st", "1"},
        {"March 22nd, 1990", "March 22, 1990"},
        {"3RD of May", "3 of May"},
        {"4Th", "4"},
        {"First", "First"}, // no digit before
        {"21 st", "21 st"}, // not right after the digit
        {"1s", "1s"}, // only half of a suffix
        {"11thth", "11th"}, // the second pair follows a letter
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Birthday::DropOrdinalSuffixes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Birthday, PatternReadersCheckTheirNumbers)
{
    // One YearMonthDay is reused across calls; only the fields checked right after a true result
    // are meaningful.
    Birthday::YearMonthDay d;
    // The three numbers are the piece positions of day, month and year: here day 15 at 0, month 03
    // at 1, and the two-digit year 90 comes out as 1990.
    EXPECT_TRUE(Birthday::ParseNumericDate(QStringLiteral("15/03/90"), u'/', 0, 1, 2, d));
    EXPECT_EQ(d.year, 1990);
    EXPECT_TRUE(
        Birthday::ParseNumericDate(QStringLiteral("2/30/1990"), u'/', 1, 0, 2, d)); // existence is not checked here
    EXPECT_EQ(d.day, 30);
    EXPECT_FALSE(Birthday::ParseNumericDate(QStringLiteral("15//1990"), u'/', 0, 1, 2, d)); // empty piece
    // Four pieces are refused: the text must split into exactly three.
    EXPECT_FALSE(Birthday::ParseNumericDate(QStringLiteral("1/2/3/4"), u'/', 0, 1, 2, d));
    // A year of five digits is refused.
    EXPECT_FALSE(Birthday::ParseNumericDate(QStringLiteral("1/2/10000"), u'/', 0, 1, 2, d));
    EXPECT_FALSE(Birthday::ParseNumericDate(QStringLiteral("1/2/1990"), u'/', 0, 1, 3, d)); // bad position

    // The month word may come first or second; a lone month word, two month words, day 32 and a
    // text with no month word all fail.
    EXPECT_TRUE(Birthday::ParseMonthNameDate(QStringLiteral("jan 5 2000"), 2024, d));
    EXPECT_EQ((std::array {d.year, d.month, d.day}), (std::array {2000, 1, 5}));
    EXPECT_TRUE(Birthday::ParseMonthNameDate(QStringLiteral("5 feb 2000 "), 2024, d));
    EXPECT_EQ((std::array {d.year, d.month, d.day}), (std::array {2000, 2, 5}));
    EXPECT_FALSE(Birthday::ParseMonthNameDate(QStringLiteral("march"), 2024, d));
    EXPECT_FALSE(Birthday::ParseMonthNameDate(QStringLiteral("may march"), 2024, d));
    EXPECT_FALSE(Birthday::ParseMonthNameDate(QStringLiteral("32 march"), 2024, d));
    EXPECT_FALSE(Birthday::ParseMonthNameDate(QStringLiteral("1 2 3"), 2024, d));
}

// A year here is 365.25 days: born 2023-01-01, the first full year ends 365 days and 6 hours
// later, at 06:00 on 2024-01-01, and 2020-01-01 to 2024-01-01 is 1461 days, exactly four such
// years.
TEST(Birthday, AgeFollowsTheQuarterDayYear)
{
    const auto at = [](int y, int m, int d, int h, int min, int s, int ms) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
    };
    const QDate bornIn2023(2023, 1, 1); // 2023 has 365 days
    const struct {
        QDate birth;
        QDateTime now;
        // An empty optional means no age: the moment lies before the birth date, or the date is
        // invalid.
        std::optional<qint64> age;
    } cases[] = {
        {bornIn2023, at(2024, 1, 1, 5, 59, 59, 999), 0},
        {bornIn2023, at(2024, 1, 1, 6, 0, 0, 0), 1},
        {QDate(2020, 1, 1), at(2023, 12, 31, 23, 59, 59, 999), 3},
        {QDate(2020, 1, 1), at(2024, 1, 1, 0, 0, 0, 0), 4}, // 1461 days: exactly four years
        {kToday, at(2024, 6, 1, 0, 0, 0, 0), 0}, // born today at midnight
        {kToday, at(2024, 5, 31, 23, 59, 59, 999), std::nullopt},
        {QDate(1800, 1, 1), at(2024, 6, 1, 12, 0, 0, 0), 224},
        {QDate(), at(2024, 6, 1, 12, 0, 0, 0), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Birthday::AgeInYears(c.birth, c.now), c.age)
            << iso(c.birth) << " at " << c.now.toString(Qt::ISODateWithMs).toStdString();
}

// The caption is "Age: N" only for a date not after the clock's moment; "15 July" is completed to
// 2024 and so lies after June 1, giving an empty caption, as does an unreadable text.
TEST(Birthday, AgeLabelCaption)
{
    // Noon on kToday, so dates earlier this year already count.
    const FixedClock clock(QDateTime(kToday, QTime(12, 0)));
    const struct {
        const char *text;
        const char *caption;
    } cases[] = {
        {"1990-03-15", "Age: 34"},
        {"15 March", "Age: 0"}, // earlier this year
        {"15 July", ""}, // later this year: in the future
        {"2025", ""},
        {"15 March 999999999", ""},
        {"not a date", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Birthday::ageText(QString::fromUtf8(c.text), clock, kUs), QString::fromUtf8(c.caption)) << c.text;

    // These two clocks fall either side of the 06:00 turn of the first year, so the caption
    // follows the same quarter-day rule as AgeInYears.
    const FixedClock anniversary(QDateTime(QDate(2024, 1, 1), QTime(5, 59, 59, 999)));
    EXPECT_EQ(Birthday::ageText(QStringLiteral("2023-01-01"), anniversary, kUs), "Age: 0");
    const FixedClock sixHoursIn(QDateTime(QDate(2024, 1, 1), QTime(6, 0)));
    EXPECT_EQ(Birthday::ageText(QStringLiteral("2023-01-01"), sixHoursIn, kUs), "Age: 1");
}

// Each text is about ten thousand characters and stresses one part of the parsing: digits,
// separators, repeated suffixes, repeated dates, and a date followed far later by a word; none may
// give a date or a caption.
TEST(Birthday, HugeAndHostileTextsGiveNoDate)
{
    const FixedClock clock(QDateTime(kToday, QTime(12, 0)));
    const QString texts[] = {
        QString(10'000, u'9'),
        QString(10'000, u'/'),
        QStringLiteral("1st").repeated(3'334),
        QStringLiteral("15 March 1990 ").repeated(700),
        QStringLiteral("1990-03-15") + QString(9'990, u' ') + u'x',
    };
    for (const QString &text : texts) {
        // Only the first 20 characters go into the failure message, so a failure does not print
        // ten thousand.
        EXPECT_FALSE(Birthday::ParseBirthday(text, kToday.year(), kUs).isValid()) << text.left(20).toStdString();
        EXPECT_EQ(Birthday::ageText(text, clock, kUs), QString());
    }
    // Surrounding blanks alone do not hide a date.
    EXPECT_EQ(
        iso(Birthday::ParseBirthday(QString(5'000, u' ') + "1990" + QString(5'000, u' '), 2024, kUs)), "1990-01-01");
}
