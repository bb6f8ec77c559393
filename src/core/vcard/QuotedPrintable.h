#pragma once

#include <QString>

// Encodes one value for a vCard line declared
// "CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE": the UTF-8 bytes of the text,
// line by line, "=" soft breaks after 70 characters of an output line when
// more of the line follows, a blank that begins the value or ends a line
// escaped, a colon past a soft break escaped, and the whole result trimmed of characters up to code 32 at both
// ends. Every line break of the input becomes CR LF.
QString QuotedPrintableYap(const QString &str);
