#pragma once

#include <QString>
#include <QStringView>

// Escaping of text values for the vCard writer.
namespace VCardEscape {

// 3.0 and 4.0 text: "\" as "\\", "," as "\,", ";" as "\;", and every line
// break (CR LF, CR or LF) as "\n" unless `keepLineBreaks` (a value about
// to be quoted-printable encoded, which holds its breaks as "=0D=0A").
QString text(QStringView value, bool keepLineBreaks = false);
// Whether text() would change the value.
bool needsEscape(QStringView value);

// A value of ";"-separated parts (ORG units, the seven ADR parts): each
// part escaped as text, the separators kept.
QString structured(QStringView value);

// Every line break (CR LF, CR or LF) as one space: a one-line value must
// not end its property early.
QString oneLine(const QString &value);

// Every "\" as "\\": 2.1 and quoted-printable text is read back with
// backslash escapes too.
QString doubledBackslashes(const QString &value);

} // namespace VCardEscape
