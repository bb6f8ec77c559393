/*
 * Parses a WebDAV multistatus reply into resources and a sync token, and decides which resources
 * lie inside a collection. Parse refuses bodies over kMaxBytes and hands the rest to Reader, which
 * walks the XML with QXmlStreamReader. Each response becomes a DavResource built from its href,
 * status and every propstat with a 2xx status, with the href resolved against the requested
 * address. Any XML error, or an ETag or sync token holding control characters, discards all
 * results and leaves only the error text. Inside and IsInside then keep only same-origin resources
 * strictly below the collection path.
 */
#include "core/carddav/DavMultistatus.h"

#include "core/carddav/DavConnection.h"

#include <QXmlStreamReader>

namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCardDav = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// It matches on namespace URI and local name, so whatever prefix the server chose works.
bool is(const QXmlStreamReader &xml, const QString &ns, QLatin1StringView name)
{
    return xml.namespaceUri() == ns && xml.name() == name;
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when it cannot be read.
int statusCode(const QString &line)
{
    // For example, "  HTTP/1.1   404  Not Found " simplifies to single spaces and gives 404; a
    // one-word line gives 0.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

class Reader {
public:
    // The body is copied into the reader, but the requested URL is held by reference; Parse uses
    // the Reader only within its own call.
    Reader(QByteArrayView body, const QUrl &requested) : m_xml(body.toByteArray()), m_requested(requested) { }

    DavMultistatus read()
    {
        DavMultistatus out;
        // Without any start element, an empty or non-XML body gets its own error, unless the
        // reader has already raised one.
        if (!m_xml.readNextStartElement()) {
            if (!m_xml.hasError())
                m_xml.raiseError(QStringLiteral("the reply is empty"));
        } else if (!is(m_xml, kDav, QLatin1StringView("multistatus"))) {
            m_xml.raiseError(QStringLiteral("the reply is not a multistatus"));
        } else {
            // Elements other than response and sync-token are skipped whole, so unknown extensions
            // do not disturb parsing.
            while (m_xml.readNextStartElement()) {
                if (is(m_xml, kDav, QLatin1StringView("response")))
                    readResponse(out);
                else if (is(m_xml, kDav, QLatin1StringView("sync-token")))
                    readSyncToken(out);
                else
                    m_xml.skipCurrentElement();
            }
        }
        // An error anywhere, including one raised by a helper for control characters, clears
        // everything gathered, so callers never see a partial result.
        if (m_xml.hasError()) {
            out.resources.clear();
            out.syncToken.clear();
            out.error = m_xml.errorString();
        }
        return out;
    }

private:
    // Tokens and ETags go back to the server in later requests (an ETag in
    // a header line): one with control characters is refused whole.
    void readSyncToken(DavMultistatus &out)
    {
        // IncludeChildElements collects the text even if the token element has children, so
        // reading it does not fail.
        out.syncToken = m_xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        if (DavConnection::HoldsControlCharacters(out.syncToken))
            m_xml.raiseError(QStringLiteral("the sync token holds control characters"));
    }

    void readResponse(DavMultistatus &out)
    {
        DavResource r;
        while (m_xml.readNextStartElement()) {
            if (is(m_xml, kDav, QLatin1StringView("href")))
                r.href = m_xml.readElementText().trimmed();
            else if (is(m_xml, kDav, QLatin1StringView("status")))
                r.status = statusCode(m_xml.readElementText());
            else if (is(m_xml, kDav, QLatin1StringView("propstat")))
                readPropstat(r);
            else
                m_xml.skipCurrentElement();
        }
        // This check runs after all propstats are merged. Raising the error ends the outer loop in
        // read(), which then clears every result.
        if (DavConnection::HoldsControlCharacters(r.etag)) {
            m_xml.raiseError(QStringLiteral("an ETag holds control characters"));
            return;
        }
        // A response without an href, or whose href does not give a valid URL in strict mode, is
        // dropped without an error.
        if (r.href.isEmpty())
            return;
        r.url = m_requested.resolved(QUrl(r.href, QUrl::StrictMode));
        if (r.url.isValid())
            out.resources.push_back(std::move(r));
    }

    void readPropstat(DavResource &r)
    {
        // Properties go into a scratch resource first, so a propstat with a non-2xx status, such
        // as 404 for unknown properties, leaves r untouched.
        DavResource props;
        int status = 0;
        while (m_xml.readNextStartElement()) {
            if (is(m_xml, kDav, QLatin1StringView("prop")))
                readProp(props);
            else if (is(m_xml, kDav, QLatin1StringView("status")))
                status = statusCode(m_xml.readElementText());
            else
                m_xml.skipCurrentElement();
        }
        // A missing or unreadable status counts as 0 and is discarded too.
        if (status < 200 || status > 299)
            return;
        // Across several successful propstats, later non-empty values replace earlier ones, flags
        // are ORed and lists are appended.
        r.etag = props.etag.isEmpty() ? r.etag : props.etag;
        if (!props.addressData.isEmpty())
            r.addressData = props.addressData;
        if (!props.displayName.isEmpty())
            r.displayName = props.displayName;
        r.isCollection = r.isCollection || props.isCollection;
        r.isAddressBook = r.isAddressBook || props.isAddressBook;
        if (!props.principalHref.isEmpty())
            r.principalHref = props.principalHref;
        r.homeSetHrefs += props.homeSetHrefs;
        r.supportsSyncCollection = r.supportsSyncCollection || props.supportsSyncCollection;
        r.addressDataVersions += props.addressDataVersions;
    }

    void readProp(DavResource &p)
    {
        while (m_xml.readNextStartElement()) {
            if (is(m_xml, kDav, QLatin1StringView("getetag"))) {
                p.etag = m_xml.readElementText().trimmed();
            } else if (is(m_xml, kCardDav, QLatin1StringView("address-data"))) {
                // address-data is the vCard text. It is kept as UTF-8 bytes and not trimmed.
                p.addressData = m_xml.readElementText().toUtf8();
            } else if (is(m_xml, kDav, QLatin1StringView("displayname"))) {
                p.displayName = m_xml.readElementText().trimmed();
            } else if (is(m_xml, kDav, QLatin1StringView("resourcetype"))) {
                readResourceType(p);
            } else if (is(m_xml, kDav, QLatin1StringView("current-user-principal"))) {
                // Only the first href of current-user-principal is kept.
                const QStringList hrefs = readHrefs();
                if (!hrefs.isEmpty())
                    p.principalHref = hrefs.first();
            } else if (is(m_xml, kCardDav, QLatin1StringView("addressbook-home-set"))) {
                p.homeSetHrefs = readHrefs();
            } else if (is(m_xml, kDav, QLatin1StringView("supported-report-set"))) {
                p.supportsSyncCollection = readSupportsSyncCollection();
            } else if (is(m_xml, kCardDav, QLatin1StringView("supported-address-data"))) {
                p.addressDataVersions = readAddressDataVersions();
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void readResourceType(DavResource &p)
    {
        while (m_xml.readNextStartElement()) {
            if (is(m_xml, kDav, QLatin1StringView("collection")))
                p.isCollection = true;
            else if (is(m_xml, kCardDav, QLatin1StringView("addressbook")))
                p.isAddressBook = true;
            // Each child is skipped whole after its name is checked, so children with content are
            // passed over whether known or not.
            m_xml.skipCurrentElement();
        }
    }

    QStringList readHrefs()
    {
        QStringList hrefs;
        while (m_xml.readNextStartElement()) {
            if (is(m_xml, kDav, QLatin1StringView("href")))
                hrefs += m_xml.readElementText().trimmed();
            else
                m_xml.skipCurrentElement();
        }
        return hrefs;
    }

    // Any depth: supported-report / report / sync-collection.
    bool readSupportsSyncCollection()
    {
        // Reading starts at depth 1 inside supported-report-set and goes token by token until that
        // element's end. Any sync-collection at any level sets found: supported-report, report and
        // sync-collection raise depth to 4, and the closing tags bring it back to 0.
        bool found = false;
        int depth = 1;
        while (depth > 0 && !m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                found = found || is(m_xml, kDav, QLatin1StringView("sync-collection"));
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        return found;
    }

    QStringList readAddressDataVersions()
    {
        QStringList versions;
        while (m_xml.readNextStartElement()) {
            // address-data-type as written down; some servers name it
            // content-type. The version attribute is what counts.
            {
                // The version attribute counts whatever the child is called; a child without one
                // adds nothing.
                const QString version = m_xml.attributes().value(QLatin1StringView("version")).toString();
                if (!version.isEmpty())
                    versions += version;
            }
            m_xml.skipCurrentElement();
        }
        return versions;
    }

    QXmlStreamReader m_xml;
    const QUrl &m_requested;
};

QString pathOf(const QUrl &url)
{
    // The trailing slash keeps "/books" from taking in "/booksmore/x".
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

DavMultistatus DavMultistatus::Parse(QByteArrayView body, const QUrl &requested)
{
    // The size is checked before any parsing, and an oversized result holds only the error.
    if (body.size() > kMaxBytes) {
        DavMultistatus out;
        out.error = QStringLiteral("the reply is larger than %1 bytes").arg(kMaxBytes);
        return out;
    }
    return Reader(body, requested).read();
}

bool DavMultistatus::IsInside(const QUrl &url, const QUrl &collection)
{
    if (!DavConnection::SameOrigin(url, collection))
        return false;
    // Paths are compared decoded, so percent-encoded and plain spellings match.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString base = pathOf(collection);
    // ".." segments are resolved by QUrl::resolved(); a path that still
    // holds one is refused rather than trusted.
    if (path.contains(QLatin1String("/../")) || path.endsWith(QLatin1String("/..")))
        return false;
    return path.startsWith(base) && path.size() > base.size();
}

std::vector<DavResource> DavMultistatus::Inside(const std::vector<DavResource> &resources, const QUrl &collection)
{
    // Copies of the matching resources, kept in their original order.
    std::vector<DavResource> inside;
    for (const DavResource &r : resources) {
        if (IsInside(r.url, collection))
            inside.push_back(r);
    }
    return inside;
}
