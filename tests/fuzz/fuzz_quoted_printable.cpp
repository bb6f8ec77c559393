// QuotedPrintableYap on any text: ASCII output with short lines, and for
// text without line breaks (and NULs) the import's decoding gives the text
// back.
#include "QuotedPrintableDecode.h"
#include "core/vcard/QuotedPrintable.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString encoded = QuotedPrintableYap(text);

    for (const QChar c : encoded) {
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != u'\r' && c != u'\n' && c != u'\t'))
            std::abort();
    }
    // At most 72 characters before a soft break's "=".
    for (const QStringView line : QStringView(encoded).split(QStringLiteral("\r\n"))) {
        if (line.size() > 73)
            std::abort();
    }

    QString oneLine = text;
    oneLine.remove(QLatin1Char('\r'));
    oneLine.remove(QLatin1Char('\n'));
    oneLine.remove(QChar(0));
    if (qptest::decodeValue(QuotedPrintableYap(oneLine)) != qptest::expectedRoundTrip(oneLine))
        std::abort();
    return 0;
}
