#pragma once

#include "core/text/TextTrim.h"

#include <QString>
#include <QStringView>

// Text rules shared by the vCard import.

// True when nothing is left after TrimControl.
bool IsBlank(QStringView text);

// Every ";" becomes one space.
QString SemicolonsToSpaces(QString text);

// Trims, strips leading "=" (trimming again after each), and collapses
// every run of spaces to one.
QString CleanImportedValue(QStringView text);
// The same; an unchanged text is returned shared, not copied.
QString CleanImportedValue(const QString &text);

// The import's quoted-printable rule. "=00" is deleted and "=0A" becomes a
// space; a text without "=" is otherwise returned as it is. A text with "="
// is taken as Latin-1 bytes (a character above U+00FF becomes "?"),
// trailing blanks are cut, "=XX" gives byte XX, "=X" before a non-digit
// gives byte X, any other "=" is dropped with up to two CR/LF after it.
// The bytes are read as UTF-8 when they are valid UTF-8, otherwise in
// `charset` (a name such as ISO-8859-2, unknown names ignored), and
// otherwise in the code page; never with replacement characters. When the
// bytes were not UTF-8, `fallback` (if given) is set to "CHARSET=<name>" or
// "ANSI", the decoding that was used instead.
QString DecodeQuotedPrintableValue(QStringView text, QStringView charset = {}, QString *fallback = nullptr);
// The same for a note: "=0A" is decoded like any other byte, so the note
// keeps its line breaks.
QString DecodeQuotedPrintableNote(QStringView text, QStringView charset = {}, QString *fallback = nullptr);

// An 8-bit value (not quoted-printable) of a line that declares another
// CHARSET than UTF-8: read in that charset. A file that was no UTF-8 was
// read in the ANSI code page, which gives its bytes back; the value's bytes
// are then decoded as the line says. Any other text is returned as it is.
QString DecodeInDeclaredCharset(const QString &text, QStringView charset, QString *fallback = nullptr);

// Every CR LF, lone CR and lone LF becomes one space.
QString LineBreaksToSpaces(QString text);
// Every CR LF, lone CR and lone LF becomes the escape "\n".
QString LineBreaksToEscapes(QString text);
// Every CR LF, lone CR and lone LF becomes CR LF.
QString LineBreaksToCrLf(QString text);

// vCard backslash escapes, read left to right: a backslash and the
// character after it are one pair, replaced at once.
// Text values (FN, N components, ORG, TITLE, ROLE, NOTE): "\\", "\," and
// "\;" give the character after the backslash; "\n" and "\N" give
// `lineBreak`; with `colons` (3.0 and 4.0) every other pair gives the
// character after the backslash ("\:" gives ":"); without, any other pair
// stays as written.
QString UnescapeText(const QString &text, QStringView lineBreak, bool colons = false);
// Addresses keep their seven ";"-separated parts: "\\" gives "\", "\,"
// and "\;" give "," (a stored part holds no ";"), "\n" or "\N" gives a
// space; with `colons` every other pair gives the character after the
// backslash, without it every other pair stays as written.
QString UnescapeAddress(const QString &text, bool colons = false);

// A PHOTO value written as a data URI, "data:MEDIATYPE;base64,DATA", gives
// DATA; any other value is returned as it is.
QString PhotoFromDataUri(const QString &value);
