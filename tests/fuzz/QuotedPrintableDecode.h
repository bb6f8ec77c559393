#pragma once

// Checks that values encoded by the writer read back through the import's
// decoding, line breaks included. Used by tests and fuzz targets only.

#include "core/vcard/VCardValues.h"

#include <QString>

namespace qptest {

// The import's decoding of a quoted-printable note, which keeps its line
// breaks (every one as CR LF).
inline QString decodeNote(const QString &input)
{
    return DecodeQuotedPrintableNote(input);
}

// What the encoder's value (without NULs) reads back as: the text itself,
// with every line break as CR LF. Line breaks are encoded as "=0D=0A", so
// nothing is trimmed away.
inline QString expectedRoundTrip(const QString &text)
{
    return LineBreaksToCrLf(text);
}

} // namespace qptest
