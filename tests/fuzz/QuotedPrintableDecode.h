#pragma once

// Checks that values encoded by the writer read back through the import's
// decoding. Used by tests and fuzz targets only.

#include "core/vcard/VCardValues.h"

#include <QByteArray>
#include <QString>

namespace qptest {

// The import's own decoding of a quoted-printable value.
inline QString decodeValue(const QString &input)
{
    return DecodeQuotedPrintableValue(input);
}

inline QString expectedRoundTrip(QString text)
{
    qsizetype blanks = 0;
    while (blanks < 70 && blanks + 1 < text.size() && (text[blanks] == u' ' || text[blanks] == u'\t'))
        ++blanks;
    text.remove(0, blanks);
    return text;
}

} // namespace qptest
