// encodeQuotedPrintable on any text: ASCII output with short lines, no line
// that ends in a soft break, and the import's decoding of a note gives the
// text back with its line breaks (as CR LF).
#include "QuotedPrintableDecode.h"
#include "core/vcard/QuotedPrintable.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString encoded = encodeQuotedPrintable(text);

    for (const QChar c : encoded) {
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != u'\r' && c != u'\n' && c != u'\t'))
            std::abort();
    }
    // At most 72 characters before a soft break's "="; the value never ends
    // in one (it would take in the next line of the file).
    for (const QStringView line : QStringView(encoded).split(QStringLiteral("\r\n"))) {
        if (line.size() > 73)
            std::abort();
    }
    if (encoded.endsWith(u'='))
        std::abort();

    // The import deletes every "=00", so NULs are left out of the round trip.
    QString withoutNul = text;
    withoutNul.remove(QChar(0));
    if (qptest::decodeNote(encodeQuotedPrintable(withoutNul)) != qptest::expectedRoundTrip(withoutNul))
        std::abort();
    return 0;
}
