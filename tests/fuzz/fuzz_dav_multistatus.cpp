// Arbitrary bytes as the body of a multistatus answer (PROPFIND,
// addressbook-multiget or sync-collection), then the filter that keeps
// only resources inside the collection, then each card through the reader.
#include "core/carddav/CardCodec.h"
#include "core/carddav/DavMultistatus.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QUrl collection(QStringLiteral("https://dav.example/books/alice/contacts/"));
    const DavMultistatus ms
        = DavMultistatus::Parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), collection);
    for (const DavResource &r : DavMultistatus::Inside(ms.resources, collection)) {
        if (!r.addressData.isEmpty())
            (void)CardCodec::Read(r.addressData, QLatin1Char(','));
    }
    return 0;
}
