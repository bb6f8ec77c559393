// Decodes arbitrary bytes the way a queued vCard file is read (signature,
// strict UTF-8, code page fall-back), then parses every contact.
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardQueue.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LineList lines;
    try {
        AppendTextLinesDetected(buffer, lines, QStringLiteral("fuzz.vcf"));
    } catch (const TextFileError &) {
        return 0;
    }
    DetectVCardVersion(lines);
    const qsizetype expected = VCardParser::CountRecords(lines);
    VCardParser parser(lines, u',');
    ParsedContact contact;
    qsizetype count = 0;
    while (parser.next(contact)) {
        MapParsedContact(contact);
        ++count;
    }
    if (count != expected)
        __builtin_trap();
    return 0;
}
