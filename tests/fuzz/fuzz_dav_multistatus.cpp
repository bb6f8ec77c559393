// Arbitrary bytes as the body of a multistatus answer (PROPFIND,
// addressbook-multiget or sync-collection), then the filter that keeps
// only resources inside the collection, then each card through the reader.
// No ETag or sync token that comes out may hold a control character: they
// go back to the server in later requests.
#include "core/carddav/CardCodec.h"
#include "core/carddav/DavConnection.h"
#include "core/carddav/DavMultistatus.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QUrl collection(QStringLiteral("https://dav.example/books/alice/contacts/"));
    const DavMultistatus ms
        = DavMultistatus::Parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), collection);
    if (DavConnection::HoldsControlCharacters(ms.syncToken))
        std::abort();
    for (const DavResource &r : ms.resources) {
        if (DavConnection::HoldsControlCharacters(r.etag))
            std::abort();
    }
    for (const DavResource &r : DavMultistatus::Inside(ms.resources, collection)) {
        if (!r.addressData.isEmpty())
            (void)CardCodec::Read(r.addressData, QLatin1Char(','));
    }
    return 0;
}
