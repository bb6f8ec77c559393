/*
 * Feeds multistatus bodies to DavMultistatus::Parse and checks resources, sync token and error,
 * resolving hrefs against kCollection. A body either parses into resources or gives an error with
 * no resources. IsInside is checked on its own for which resolved hrefs belong to the collection.
 */
#include "core/carddav/DavMultistatus.h"

#include <gtest/gtest.h>

namespace {

// The base for relative hrefs and the collection that hrefs must lie within; its trailing slash
// matters for the inside checks.
const QUrl kCollection(QStringLiteral("https://dav.example/books/alice/contacts/"));

} // namespace

TEST(DavMultistatus, ReadsPropertiesOfTheOkPropstatOnlyWhateverThePrefix)
{
    // Uses the prefix x for DAV: rather than d. The 404 propstat's getetag must be ignored, and
    // the padded display name comes back trimmed.
    const QByteArray body = R"(<?xml version="1.0"?>
<x:multistatus xmlns:x="DAV:" xmlns:card="urn:ietf:params:xml:ns:carddav">
 <x:response><x:href>/books/alice/contacts/</x:href>
  <x:propstat><x:prop><x:displayname> Family </x:displayname>
   <x:resourcetype><x:collection/><card:addressbook/></x:resourcetype>
   <x:supported-report-set><x:supported-report><x:report><x:sync-collection/></x:report></x:supported-report></x:supported-report-set>
   <card:supported-address-data><card:address-data-type content-type="text/vcard" version="4.0"/></card:supported-address-data>
  </x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>
  <x:propstat><x:prop><x:getetag>"not-this"</x:getetag></x:prop><x:status>HTTP/1.1 404 Not Found</x:status></x:propstat>
 </x:response>
 <x:sync-token>http://dav.example/sync/7</x:sync-token>
</x:multistatus>)";
    const DavMultistatus ms = DavMultistatus::Parse(body, kCollection);
    ASSERT_TRUE(ms.error.isEmpty()) << ms.error.toStdString();
    ASSERT_EQ(ms.resources.size(), 1u);
    const DavResource &r = ms.resources[0];
    EXPECT_EQ(r.displayName, "Family");
    EXPECT_TRUE(r.isAddressBook);
    EXPECT_TRUE(r.isCollection);
    EXPECT_TRUE(r.supportsSyncCollection);
    // Only the version attribute of address-data-type is collected.
    EXPECT_EQ(r.addressDataVersions, QStringList {QStringLiteral("4.0")});
    EXPECT_TRUE(r.etag.isEmpty());
    EXPECT_EQ(ms.syncToken, "http://dav.example/sync/7");
}

TEST(DavMultistatus, CardsAndRemovalsOfASyncReport)
{
    // The relative href a.vcf resolves against kCollection. &#13; becomes CR while a raw newline
    // stays LF, and &amp; becomes &. The second response carries its 404 status directly, with no
    // propstat.
    const QByteArray body = "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                            "<d:response><d:href>a.vcf</d:href><d:propstat><d:prop><d:getetag>\"1\"</d:getetag>"
                            "<c:address-data>BEGIN:VCARD&#13;\nN:Doe;J&amp;ne\nEND:VCARD</c:address-data>"
                            "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
                            "<d:response><d:href>/books/alice/contacts/gone%20now.vcf</d:href>"
                            "<d:status>HTTP/1.1 404 Not Found</d:status></d:response></d:multistatus>";
    const DavMultistatus ms = DavMultistatus::Parse(body, kCollection);
    ASSERT_EQ(ms.resources.size(), 2u);
    EXPECT_EQ(ms.resources[0].url.toString(), "https://dav.example/books/alice/contacts/a.vcf");
    EXPECT_EQ(ms.resources[0].etag, "\"1\"");
    EXPECT_EQ(ms.resources[0].addressData, "BEGIN:VCARD\r\nN:Doe;J&ne\nEND:VCARD");
    EXPECT_EQ(ms.resources[1].status, 404);
    // path() gives the decoded form, so %20 reads as a blank.
    EXPECT_EQ(ms.resources[1].url.path(), "/books/alice/contacts/gone now.vcf");
}

TEST(DavMultistatus, BrokenOrForeignBodiesGiveAnErrorAndNothingElse)
{
    // Empty, non-XML, truncated and HTML bodies; none may leave partial resources next to the
    // error.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/x.vcf</d:href>",
        "<html><body>Login</body></html>",
    };
    for (const QByteArray &body : cases) {
        const DavMultistatus ms = DavMultistatus::Parse(body, kCollection);
        EXPECT_FALSE(ms.error.isEmpty()) << body.constData();
        EXPECT_TRUE(ms.resources.empty()) << body.constData();
    }
}

TEST(DavMultistatus, RefusesABodyOverTheLimitUnread)
{
    // One byte over kMaxBytes, all blanks; the size alone must give an error.
    const QByteArray huge(DavMultistatus::kMaxBytes + 1, ' ');
    EXPECT_FALSE(DavMultistatus::Parse(huge, kCollection).error.isEmpty());
}

TEST(DavMultistatus, KeepsOnlyHrefsInsideTheCollection)
{
    const struct {
        const char *href;
        bool inside;
    } cases[] = {
        {"/books/alice/contacts/a.vcf", true},
        {"b.vcf", true},
        {"https://dav.example/books/alice/contacts/c.vcf", true},
        {"https://DAV.example:443/books/alice/contacts/d.vcf", true},
        {"/books/alice/contacts/", false}, // the collection itself
        {"/books/alice/contacts", false},
        {"/books/alice/other/e.vcf", false},
        {"/books/alice/contacts/../other/f.vcf", false},
        {"/books/alice/contacts-x/g.vcf", false},
        {"https://evil.example/books/alice/contacts/h.vcf", false},
        {"http://dav.example/books/alice/contacts/i.vcf", false},
        {"https://dav.example:8443/books/alice/contacts/j.vcf", false},
    };
    for (const auto &c : cases) {
        // Hrefs are resolved first, so ../other/f.vcf leaves the collection. contacts-x shares the
        // text prefix but not the path segment, and the collection itself is never inside.
        const QUrl url = kCollection.resolved(QUrl(QString::fromLatin1(c.href)));
        EXPECT_EQ(DavMultistatus::IsInside(url, kCollection), c.inside) << c.href;
    }
}
