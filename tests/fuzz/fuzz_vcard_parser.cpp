// Decodes arbitrary bytes the way a queued vCard file is read (signature,
// strict UTF-8, code page fall-back), then parses every contact.
#include "VCardBytes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LineList lines;
    if (!fuzzsupport::readVCardBytes(data, size, lines))
        return 0;
    fuzzsupport::parseEachContact(lines, [](const ParsedContact &contact) { MapParsedContact(contact); });
    return 0;
}
