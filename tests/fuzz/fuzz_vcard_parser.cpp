// Decodes arbitrary bytes the way a queued vCard file is read (signature,
// strict UTF-8, code page fall-back), then parses every contact.
#include "VCardBytes.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardQueue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LineList lines;
    if (!fuzzsupport::readVCardBytes(data, size, lines))
        return 0;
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
