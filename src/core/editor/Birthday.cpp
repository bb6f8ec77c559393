/*
 * Reads a birthday typed in many forms into a date and turns it into an age text. ParseBirthday
 * first drops ordinal suffixes and trims. It then tries, in turn, the locale's short date format,
 * a month name with a day and perhaps a year, fixed numeric patterns, an eight-digit YYYYMMDD and
 * a bare four-digit year, and returns the first valid date. AgeInYears counts whole average years
 * between that date and now, and ageText links the clock, the parser and that count.
 */
#include "core/editor/Birthday.h"

#include "core/i18n/Translator.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace Birthday {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;
// This is the average year, so leap days even out: 8766 days is exactly 24 years.
constexpr qint64 kMsPerYear = 31'557'600'000; // 365.25 days

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QChar asciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

// A non-empty run of ASCII digits; anything else (signs and spaces
// included) is not an integer here. Values that would not fit are refused.
bool toInteger(QStringView text, int &value)
{
    if (text.isEmpty())
        return false;
    qint64 result = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        result = result * 10 + (c.unicode() - u'0');
        // The cap keeps the value inside int. Leading zeros add nothing, so "0000000015" is 15.
        if (result > 999'999'999)
            return false;
    }
    value = int(result);
    return true;
}

int widenTwoDigitYear(int year)
{
    if (year >= 100)
        return year;
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950. A year written "0024"
    // reads as 24, so it also becomes 2024.
    return year >= 50 ? 1900 + year : 2000 + year;
}

int monthOfWord(const QString &piece)
{
    struct MonthWord {
        const char16_t *word;
        int month;
    };
    static constexpr std::array<MonthWord, 24> words = {{
        {u"january", 1},
        {u"jan", 1},
        {u"february", 2},
        {u"feb", 2},
        {u"march", 3},
        {u"mar", 3},
        {u"april", 4},
        {u"apr", 4},
        {u"may", 5},
        {u"june", 6},
        {u"jun", 6},
        {u"july", 7},
        {u"jul", 7},
        {u"august", 8},
        {u"aug", 8},
        {u"september", 9},
        {u"sep", 9},
        {u"sept", 9},
        {u"october", 10},
        {u"oct", 10},
        {u"november", 11},
        {u"nov", 11},
        {u"december", 12},
        {u"dec", 12},
    }};
    // Only ASCII letters are lowered, and the whole trimmed piece must equal a word; 0 means the
    // piece names no month.
    QString lowered = piece.trimmed();
    for (QChar &c : lowered)
        c = asciiLower(c);
    for (const MonthWord &w : words) {
        if (lowered == QStringView(w.word))
            return w.month;
    }
    return 0;
}

QDate toDate(const YearMonthDay &ymd)
{
    return QDate(ymd.year, ymd.month, ymd.day); // null when the day does not exist
}

// The locale's own short date format. Qt reads "yy" as 19yy; the two-digit
// years are widened like every other step does, so "3/15/24" is 2024.
QDate readLocaleShortDate(const QString &s, const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QDate date = locale.toDate(s, format);
    if (!date.isValid())
        return {};
    // year() % 100 recovers the two digits Qt read as 19yy.
    const bool twoDigitYear = format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
    if (!twoDigitYear)
        return date;
    return QDate(widenTwoDigitYear(date.year() % 100), date.month(), date.day());
}

// The positions, 0 to 2, of day, month and year among the three pieces cut at separator.
struct NumericPattern {
    QChar separator;
    int dayPos;
    int monthPos;
    int yearPos;
};

// Each group's patterns are alternatives: the first whose numbers pass its
// checks decides the group; a date that does not exist moves on to the next
// group.
QDate readNumericPatterns(const QString &s)
{
    // A pattern with a null separator ends its group's list.
    static const std::array<std::array<NumericPattern, 2>, 5> groups = {{
        {{{u'/', 1, 0, 2}, {u'-', 1, 0, 2}}}, // month/day/year
        {{{u'/', 0, 1, 2}, {u'-', 0, 1, 2}}}, // day/month/year
        {{{u'.', 0, 1, 2}, {}}}, // day.month.year
        {{{u'-', 2, 1, 0}, {}}}, // year-month-day
        {{{u'/', 2, 1, 0}, {}}}, // year/month/day
    }};
    // Example: "13/05/2024" fails month/day/year (month 13) and its "-" form (one piece), then
    // day/month/year reads 13 May 2024. "2024-03-15" fails the first three groups and is read by
    // year-month-day. "02/30/2024" parses as month/day/year, but 30 February does not exist, and
    // every later group fails too.
    for (const auto &group : groups) {
        for (const NumericPattern &p : group) {
            if (p.separator.isNull())
                break;
            YearMonthDay ymd;
            if (!ParseNumericDate(s, p.separator, p.dayPos, p.monthPos, p.yearPos, ymd))
                continue;
            const QDate date = toDate(ymd);
            if (date.isValid())
                return date;
            // A date that passes the checks but does not exist ends its group, so the group's
            // other alternative is not tried.
            break;
        }
    }
    return {};
}

bool startsWithOneOrTwo(const QString &s)
{
    return s.startsWith(u'1') || s.startsWith(u'2');
}

// "YYYYMMDD".
QDate readCompactDate(const QString &s)
{
    // Eight characters beginning with 1 or 2, with the year check below, allow only the years 1800
    // to 2999. Example: "20240315" is 15 March 2024.
    if (s.size() != 8 || !startsWithOneOrTwo(s))
        return {};
    YearMonthDay ymd;
    const QStringView view(s);
    if (!toInteger(view.mid(0, 4), ymd.year) || !toInteger(view.mid(4, 2), ymd.month)
        || !toInteger(view.mid(6, 2), ymd.day))
        return {};
    if (ymd.year < 1800 || ymd.month < 1 || ymd.month > 12 || ymd.day < 1 || ymd.day > 31)
        return {};
    return toDate(ymd);
}

// "YYYY": January 1 of that year.
QDate readBareYear(const QString &s)
{
    int year = 0;
    // Example: "1985" gives 1 January 1985; "1799" and "3000" give no date.
    if (s.size() != 4 || !startsWithOneOrTwo(s) || !toInteger(s, year) || year < 1800)
        return {};
    return QDate(year, 1, 1);
}

} // namespace

QString DropOrdinalSuffixes(const QString &text)
{
    static constexpr std::array<const char16_t *, 4> suffixes = {u"st", u"nd", u"rd", u"th"};
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Two letters count as a suffix only straight after a digit, in any case, so "3rd March"
        // and "3RD March" both become "3 March".
        if (i > 0 && i + 1 < text.size() && isAsciiDigit(text[i - 1])) {
            const char16_t pair[2] = {asciiLower(text[i]).unicode(), asciiLower(text[i + 1]).unicode()};
            bool isSuffix = false;
            for (const char16_t *suffix : suffixes)
                isSuffix = isSuffix || (pair[0] == suffix[0] && pair[1] == suffix[1]);
            if (isSuffix) {
                ++i; // skip both letters
                continue;
            }
        }
        result.append(text[i]);
    }
    return result;
}

bool ParseMonthNameDate(const QString &s, int currentYear, YearMonthDay &date)
{
    static const QRegularExpression separators(QStringLiteral("[ ,\\-/.]"));
    // Empty pieces are skipped, so "15 March, 2024" gives the pieces 15, March and 2024.
    const QStringList pieces = s.split(separators, Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces.size() > 3)
        return false;

    int monthIndex = -1;
    int month = 0;
    // The first piece that names a month is the month. Any later month word is then read as a
    // number and fails.
    for (int i = 0; i < pieces.size() && monthIndex < 0; ++i) {
        month = monthOfWord(pieces[i]);
        if (month != 0)
            monthIndex = i;
    }
    if (monthIndex < 0)
        return false;

    int day = 0;
    int year = currentYear;
    // With two pieces, the other one is the day and the year is currentYear. "March 2024" is
    // refused, because 2024 is too large for a day.
    if (pieces.size() == 2) {
        if (!toInteger(pieces[1 - monthIndex], day))
            return false;
    } else {
        // Day and year positions for the month word at piece 0, 1 or 2.
        static constexpr int dayAt[3] = {1, 0, 0};
        static constexpr int yearAt[3] = {2, 2, 1};
        // For "15 March 2024" the month is piece 1, so the day is piece 0 and the year is piece 2.
        if (!toInteger(pieces[dayAt[monthIndex]], day) || !toInteger(pieces[yearAt[monthIndex]], year))
            return false;
        year = widenTwoDigitYear(year);
    }
    // Only the range is checked here; toDate later gives a null date for a day like 31 April.
    if (day < 1 || day > 31)
        return false;
    date = {year, month, day};
    return true;
}

bool ParseNumericDate(const QString &s, QChar separator, int dayPos, int monthPos, int yearPos, YearMonthDay &date)
{
    const auto isPosition = [](int pos) { return pos >= 0 && pos <= 2; };
    if (!isPosition(dayPos) || !isPosition(monthPos) || !isPosition(yearPos))
        return false;
    const QStringList pieces = s.split(separator, Qt::KeepEmptyParts);
    // There must be exactly three pieces; an empty one, as in "3//2024", then fails toInteger.
    if (pieces.size() != 3)
        return false;
    YearMonthDay ymd;
    if (!toInteger(pieces[dayPos], ymd.day) || !toInteger(pieces[monthPos], ymd.month)
        || !toInteger(pieces[yearPos], ymd.year))
        return false;
    ymd.year = widenTwoDigitYear(ymd.year);
    // The range test comes after widening, so "3/15/24" passes as 2024.
    if (ymd.month < 1 || ymd.month > 12 || ymd.day < 1 || ymd.day > 31 || ymd.year < 1800 || ymd.year > 9999)
        return false;
    date = ymd;
    return true;
}

QDate ParseBirthday(const QString &text, int currentYear, const QLocale &locale)
{
    const QString s = DropOrdinalSuffixes(text).trimmed();
    if (s.isEmpty())
        return {};

    // The locale format comes first, so where it puts the day first, "05/04/2024" is 5 April and
    // not the month/day/year of readNumericPatterns.
    QDate date = readLocaleShortDate(s, locale);
    if (date.isValid())
        return date;

    YearMonthDay ymd;
    if (ParseMonthNameDate(s, currentYear, ymd)) {
        date = toDate(ymd);
        if (date.isValid())
            return date;
    }
    date = readNumericPatterns(s);
    if (date.isValid())
        return date;
    date = readCompactDate(s);
    if (date.isValid())
        return date;
    return readBareYear(s);
}

std::optional<qint64> AgeInYears(const QDate &birth, const QDateTime &now)
{
    // A future date is refused before the arithmetic: far years would overflow.
    if (!birth.isValid() || !now.isValid() || birth > now.date())
        return std::nullopt;
    // Example: born 15 March 2001, the count reaches 8400.75 days, exactly 23 average years, at
    // 18:00 on 14 March 2024, so the age becomes 23 then and not at midnight.
    const qint64 ms = birth.daysTo(now.date()) * kMsPerDay + now.time().msecsSinceStartOfDay();
    if (ms < 0)
        return std::nullopt;
    return ms / kMsPerYear;
}

QString ageText(const QString &birthdayText, const Clock &clock, const QLocale &locale)
{
    const QDateTime now = clock.now();
    // A month-name birthday without a year takes the clock's year. Once that date has passed the
    // age is 0; while it is still ahead the text is empty.
    const QDate birth = ParseBirthday(birthdayText, now.date().year(), locale);
    const std::optional<qint64> age = AgeInYears(birth, now);
    if (!age)
        return {};
    // The number replaces every %s in the translated text.
    return Translate(QStringLiteral("Age: %s")).replace(QLatin1String("%s"), QString::number(*age));
}

} // namespace Birthday
