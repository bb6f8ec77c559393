#pragma once

// Reads fuzz input the way a queued vCard file is read: signature, unmarked
// UTF-16, strict UTF-8 with folds inside characters joined, the code page
// as fall-back. Used by fuzz targets only.

#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardQueue.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// False when the bytes are not valid in the encoding their signature names.
inline bool readVCardBytes(const std::uint8_t *data, std::size_t size, LineList &lines)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        AppendTextLinesDetected(buffer, lines, QStringLiteral("fuzz.vcf"));
    } catch (const TextFileError &) {
        return false;
    }
    return true;
}

// Parses every contact of the lines, handing each to `take`, and stops the
// run when the parser gives another number of contacts than it counted.
template <typename Take> void parseEachContact(LineList &lines, Take take)
{
    DetectVCardVersion(lines);
    const qsizetype expected = VCardParser::CountRecords(lines);
    VCardParser parser(lines, u',');
    ParsedContact contact;
    qsizetype count = 0;
    while (parser.next(contact)) {
        take(contact);
        ++count;
    }
    if (count != expected)
        __builtin_trap();
}

} // namespace fuzzsupport
