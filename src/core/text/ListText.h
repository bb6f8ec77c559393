#pragma once

#include <QString>

// Text rules of the contact list. They deliberately ignore the locale: only
// the ASCII letters fold case.
namespace ListText {

// The non-empty parts among first, middle and last, joined by one space.
QString BuildFullName(const QString &first, const QString &middle, const QString &last);
// "Last, First Middle", or the parts that exist.
QString BuildLastNameFirst(QStringView first, QStringView middle, QStringView last);
// True when `part` occurs in `text` with A-Z folded to a-z in both.
bool TextContains(QStringView text, QStringView part);
bool StartsWithDigit(QStringView text);
// Removes characters of code 32 or less from both ends.
QString TrimControl(const QString &text);
QString AsciiUpper(const QString &text);
QString AsciiLower(const QString &text);
// Code unit by code unit, a-z compared as A-Z; a prefix sorts first.
int CompareText(QStringView a, QStringView b);
// The first eight code units of a text, folded as CompareText folds them,
// packed so that comparing (high, low) orders texts as CompareText does
// whenever the packed prefixes differ.
struct FoldedPrefix {
    quint64 high = 0;
    quint64 low = 0;
};
FoldedPrefix FoldPrefix(QStringView text);

// The number with the locale's thousands separators, no decimals.
QString FormatThousands(qint64 value);

} // namespace ListText
