#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Tests and pieces of one vCard text line, as the parser sees it: letter
// case is ignored for ASCII letters only (a-z), never by Unicode folding.
namespace VCardLine {

char16_t asciiUpper(char16_t c);
// `upper` is upper-case ASCII.
bool startsWithUpper(QStringView line, QStringView upper);
bool equalsUpper(QStringView line, QStringView upper);

// Whether the upper-cased line up to and including its first colon (the
// whole line when it has none) contains "URL:" or "URL;". The value is not
// looked at: a note that mentions "URL:" stays a note.
bool containsUrlMarker(QStringView line);

// The text after the first colon; empty for a line without one.
QStringView valueOf(QStringView line);

// Whether the line begins with a space (or, with tabsToo, a tab).
bool startsWithBlank(QStringView line, bool tabsToo);

// "VERSION:2.1", "VERSION:3.0" or "VERSION:4.0" (ASCII letters in any case)
// as 21, 30 or 40; 0 for any other line.
int versionOf(QStringView line);

// The test words that occur in the name part (the text before the first
// colon), as a set of NameWord bits, found in one pass.
enum NameWord : unsigned {
    WordEmail = 1u << 0,
    WordPhoto = 1u << 1,
    WordNote = 1u << 2,
    WordOrg = 1u << 3,
    WordTitle = 1u << 4,
    WordRole = 1u << 5,
    WordGeo = 1u << 6,
    WordRev = 1u << 7,
    WordBday = 1u << 8,
    WordAdr = 1u << 9,
    WordTel = 1u << 10,
    WordXAbAdr = 1u << 11,
    WordHome = 1u << 12,
    WordWork = 1u << 13,
    WordCell = 1u << 14,
    WordMobile = 1u << 15,
    WordFax = 1u << 16,
    WordPager = 1u << 17,
    WordFbUrl = 1u << 18,
    WordQuotedPrintable = 1u << 19,
};
unsigned nameWords(QStringView line);

// Characters the quoted-printable rule can make disappear: "=", the hex
// digits of "=00" and "=0A", line breaks after "=", trailing blanks. Any
// other character leaves something in the decoded value.
bool mayVanish(QChar c);

// Splits a structured name at ";": a part that starts with a double quote
// runs to the next single double quote (a doubled one stands for one), and
// whatever follows it up to the next ";" is a part of its own. Outside
// quotes a backslash and the character after it are one pair, so an escaped
// ";" does not split (the pair stays in the part for unescaping). A final
// ";" ends with an empty part; an empty text has none. At most `limit`
// parts.
std::vector<QString> splitNameParts(QStringView v, size_t limit);

} // namespace VCardLine
