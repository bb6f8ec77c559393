#pragma once

#include <QString>

// Encodes one value for a vCard line declared
// "CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE": the UTF-8 bytes of the text,
// "=" soft breaks after 70 characters of an output line when more of the
// value follows, a blank that begins or ends the value escaped, a colon
// past a soft break escaped, and the whole result trimmed of characters up
// to code 32 at both ends. Every line break of the input (CR LF, CR or LF)
// is written as "=0D=0A" and counts in the line length like any escape.
QString encodeQuotedPrintable(const QString &str);

// An encoded quoted-printable value (without soft breaks) given the soft
// breaks encodeQuotedPrintable would give it: "=XX" counts three, any other
// character one; a colon past a soft break, a dot opening an output line
// and a blank opening a continued line are escaped for the same reasons. The bytes it stands for stay.
QString QuotedPrintableWrap(QStringView encoded);
