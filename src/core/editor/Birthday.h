#pragma once

#include "core/editor/Clock.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The lenient reader of the free-text birthday and the age shown beside it.
// The birthday text itself is never rewritten; it is only read to find a
// date.
namespace Birthday {

struct YearMonthDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Removes English ordinal endings ("st", "nd", "rd", "th", either case) that
// follow an ASCII digit: "March 22nd, 1990" gives "March 22, 1990".
QString DropOrdinalSuffixes(const QString &text);

// Reads a date with an English month word ("15 Mar 90", "March 15, 1990",
// "1990 March 15", "15 March"). Pieces are separated by spaces, ",", "-",
// "/" and "."; with two pieces the year is `currentYear`. Two-digit years
// become 1950-2049. The day is checked against 1..31 only; whether the date
// exists is the caller's test.
bool ParseMonthNameDate(const QString &s, int currentYear, YearMonthDay &date);

// Reads three numbers separated by `separator` (empty pieces count), taking
// day, month and year from the given piece positions (0, 1 or 2). Two-digit
// years become 1950-2049. True when the month is 1..12, the day 1..31 and the
// year 1800..9999; whether the date exists is the caller's test.
bool ParseNumericDate(const QString &s, QChar separator, int dayPos, int monthPos, int yearPos, YearMonthDay &date);

// The birthday as a calendar date, or a null QDate when the text is not
// read as one. Tried in order: the locale's short date format, a month-word
// date, the numeric patterns (month/day/year, day/month/year, day.month.year,
// year-month-day, year/month/day), "YYYYMMDD" and a bare year "YYYY".
// `currentYear` completes a date written without a year.
QDate ParseBirthday(const QString &text, int currentYear, const QLocale &locale = QLocale::system());

// Whole years of 365.25 days from `birth` (taken at 00:00) to `now`, on the
// wall clock; nothing when `now` is earlier than the birth.
std::optional<qint64> AgeInYears(const QDate &birth, const QDateTime &now);

// The caption of the age label for a birthday text: the translation of
// "Age: %s" with the age filled in, or an empty text when no age is shown
// (unreadable or future date); the label is hidden then.
QString ageText(
    const QString &birthdayText, const Clock &clock = Clock::system(), const QLocale &locale = QLocale::system());

} // namespace Birthday
