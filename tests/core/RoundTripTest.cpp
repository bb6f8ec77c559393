/*
 * Round-trip tests for contact values through vCard and CSV export. Helpers fill a ContactValues
 * with a value for every info type, store it in a Workspace, read it back, and import a file to
 * collect every contact's values in sorted order. Each test writes with VCardWriter or CsvWriter
 * through Workspace::saveFile and imports the result into a second StartedWorkspace, so writer and
 * reader are checked together. SourceLines is left out of every comparison, since it holds the
 * file's own lines, which depend on the version written.
 */
#include "core/csv/CsvWriter.h"
#include "core/editor/PhotoText.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Every info type first gets its own name plus a non-ASCII word, then the fields whose format
// matters are overridden: seven-part addresses, a CR LF note with a colon, an ISO date, kept
// properties with a group, an escaped comma and a parameter, and a photo of 300 equal bytes
// encoded by PhotoText.
ContactValues everyValue()
{
    ContactValues v;
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i)
        v[i] = types[size_t(i)] + QStringLiteral(" välue");
    v.set("Address", ";;1 Main St;Springfield;IL;62701;USA");
    v.set("AddressWork", "PO 5;Suite 2;9 Side Rd;Town;;12345;Land");
    v.set("Notes", "First line\r\nSecond line: ünïcode");
    v.set("Birthday", "1990-03-15");
    v.set("OtherProperties", "NICKNAME:välue\nitem1.X-ABLabel:label\\, with comma\nTEL;TYPE=FAX:+1 555");
    v.set("Photo", PhotoText::Encode(QByteArray(300, '\x7F')));
    return v;
}

// Writes each value by its type name into the active book, then closes the connection; callers run
// LoadNow after this and before saving a file.
void store(Workspace &ws, int contact, const ContactValues &v)
{
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i)
        ws.SaveContactValue(ws.book().activeBookNo(), contact, types[size_t(i)], v[i]);
    ws.closeConnection();
}

// Reads every info type of one contact from the active book, indexed in the same order everyValue
// fills.
ContactValues readBack(Workspace &ws, int contact)
{
    ContactValues v;
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i)
        v[i] = ws.GetContactValue(ws.book().activeBookNo(), contact, types[size_t(i)]);
    return v;
}

// The lines the values were read from depend on the version a file was
// written in; the values themselves must not.
bool isSourceLines(int type)
{
    // The type is matched by name, so the position of SourceLines in the list is not fixed here.
    return InfoTypes::all()[size_t(type)] == QLatin1String("SourceLines");
}

// Photo text is compared by its bytes: line folding may differ.
void expectSameValues(const ContactValues &want, const ContactValues &got, const char *what)
{
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (isSourceLines(i))
            continue;
        if (types[size_t(i)] == "Photo")
            EXPECT_EQ(PhotoText::Decode(got[i]), PhotoText::Decode(want[i])) << what;
        else
            EXPECT_EQ(got[i], want[i]) << what << " " << types[size_t(i)].toStdString();
    }
}

// Every stored value of every contact the workspace imported, one list of
// 21 values per contact, sorted (an export writes the list's order).
QList<QStringList> importedValues(Workspace &ws, const QString &path)
{
    // Queueing must report no error; the records count from the import then says how many contact
    // numbers, counted from 1, are read back.
    EXPECT_TRUE(ws.queueVCardFile(path).error.isEmpty()) << path.toStdString();
    const auto records = ws.importVCardFiles().records;
    QList<QStringList> all;
    for (int no = 1; no <= records; ++no) {
        const ContactValues v = readBack(ws, no);
        QStringList values;
        for (int i = 0; i < InfoTypes::kCount; ++i) {
            if (!isSourceLines(i))
                values.append(v[i]);
        }
        all.append(values);
    }
    // Sorting the per-contact lists makes the result independent of the order contacts were
    // imported or exported, so two imports compare index by index.
    std::sort(all.begin(), all.end());
    return all;
}

// Finds a contact by its LastName value and returns one of its fields; with no such contact a
// marker text naming it comes back, which no expected value equals, so the failure shows the
// missing name.
QString valueOf(const QList<QStringList> &contacts, const QString &lastName, const char *type)
{
    const int last = InfoTypes::indexOf(QStringLiteral("LastName"));
    for (const QStringList &c : contacts) {
        if (c[last] == lastName)
            return c[InfoTypes::indexOf(QString::fromLatin1(type))];
    }
    return QStringLiteral("(no contact %1)").arg(lastName);
}

} // namespace

// Cards in the styles of an address book (3.0, escapes), a phone (2.1,
// quoted-printable, soft breaks, padded photo), a web address book (4.0,
// folds at 75 bytes, one inside a character) and a mail program (2.1, a
// free/busy address, a folded note whose pieces look like properties).
TEST(RoundTrip, RealCardsSurviveEveryExportVersion)
{
    // The first import of the fixture must give four contacts; these values are the baseline every
    // export below is compared with.
    testsupport::StartedWorkspace source;
    const QList<QStringList> first = importedValues(source.ws, QStringLiteral(CW_TEST_DATA_DIR "/vcard/roundtrip.vcf"));
    ASSERT_EQ(first.size(), 4);

    const struct {
        const char *last;
        const char *type;
        QString value;
    } expected[] = {
        {"O'Brien, Jr.", "FirstName", QStringLiteral("Seán Pat")},
        {"O'Brien, Jr.", "MiddleName", QStringLiteral("Back\\slash")},
        {"O'Brien, Jr.", "Prefix", QStringLiteral("Dr., Prof.")},
        {"O'Brien, Jr.", "Organization", QStringLiteral("Acme, Inc.;R&D\\Labs")},
        {"O'Brien, Jr.", "Title", QStringLiteral("Head, Research \\ Dev")},
        {"O'Brien, Jr.", "Role", QStringLiteral("Lead; Architect")},
        {"O'Brien, Jr.", "Email1", QStringLiteral("first.last=tag@example.com")},
        {"O'Brien, Jr.", "Phone1", QStringLiteral("+1 555 0199")},
        {"O'Brien, Jr.", "Phone2", QStringLiteral("+1 555 0123")},
        {"O'Brien, Jr.", "Phone3", QStringLiteral("+1 555 0100")},
        {"O'Brien, Jr.", "Website", QStringLiteral("https://video.example/watch?v=dQw4w9WgXcQ")},
        {"O'Brien, Jr.", "Address", QStringLiteral(";;12 Main St, Apt 4;Springfield;IL;62701;USA")},
        {"O'Brien, Jr.", "AddressWork", QStringLiteral(";Suite 5\\B;1 Infinite Loop;Cupertino;CA;95014;USA")},
        {"O'Brien, Jr.", "Geolocation", QStringLiteral("geo:37.386013\\,-122.082932")},
        {"O'Brien, Jr.", "Notes",
            QStringLiteral("First line, with comma\r\nSecond; with semicolon\r\n\r\n"
                           "Path C:\\temp\\new = and a price: 5 = five")},
        {"Иванов", "FirstName", QStringLiteral("Иван")},
        {"Иванов", "Phone2", QStringLiteral("+7 495 123-45-67")},
        {"Иванов", "Phone3", QString()},
        {"Иванов", "Organization", QStringLiteral("ООО «Рога и копыта»")},
        {"Иванов", "Title", QStringLiteral("Директор, главный")},
        {"Иванов", "Notes", QStringLiteral("Первая строка, с запятой\r\nВторая строка; и точка с запятой")},
        {"山田", "Phone1", QStringLiteral("+81-90-1234-5678")},
        {"山田", "Phone3", QStringLiteral("+81-3-1234-5678")},
        {"山田", "Title", QStringLiteral("課長, 営業部 — 東京本社 第一営業課 海外担当 (アジア太平洋地域)")},
        {"山田", "Notes",
            QStringLiteral("会議メモ：来週の打ち合わせは火曜日の午後三時から。資料は事前に共有してください。\r\n"
                           "Ελληνικά: συνάντηση την Τρίτη, ώρα 15:00.\r\nEmoji 😀 and ümlauts ÄÖÜ äöü ß — fin.")},
        {"Müller", "Phone1", QStringLiteral("0170 1234567")},
        {"Müller", "Phone3", QStringLiteral("030 1234")},
        {"Müller", "AddressWork", QStringLiteral(";;Hauptstraße 5 Hinterhaus;Berlin;;10115;Deutschland")},
        {"Müller", "Website", QStringLiteral("http://www.example.de/?a=1&b=2")},
        {"Müller", "Title", QString()},
        {"Müller", "Notes", QStringLiteral("Zeile eins\r\nTitle: call back\r\nTEL: 555\r\nZeile vier, mit Komma")},
    };
    // A pager and a fax take no phone slot: they are kept as lines, with
    // every property no field takes.
    EXPECT_EQ(valueOf(first, QStringLiteral("Иванов"), "OtherProperties"), "TEL;TYPE=PAGER:+7 900 000-00-00");
    // Kept properties are newline-separated lines in file order: the fax, a grouped label, a
    // phonetic organization and the card's FN with its parameter, whose end is checked on its own.
    const QString kept = valueOf(first, QStringLiteral("O'Brien, Jr."), "OtherProperties");
    EXPECT_TRUE(kept.startsWith(
        "TEL;TYPE=FAX:+1 555 0999\nitem2.X-ABLabel:_$!<HomePage>!$_\nX-PHONETIC-ORG:Akme\nFN;X-CARDWRIGHT-N="))
        << kept.toStdString();
    // The tail of the kept FN line must be the card's full name as the file gave it.
    EXPECT_TRUE(kept.endsWith(":Seán O'Brien")) << kept.toStdString();
    for (const auto &e : expected) {
        EXPECT_EQ(valueOf(first, QString::fromUtf8(e.last), e.type), e.value) << e.last << " " << e.type;
    }
    // Photos of every version: base64 with ENCODING=b (3.0) and a data URI
    // (4.0) store the image itself.
    EXPECT_TRUE(PhotoText::Decode(valueOf(first, QStringLiteral("O'Brien, Jr."), "Photo")).startsWith("\x89PNG"));
    // A 4.0 data URI also stores the image bytes, checked by the file signature at their start.
    EXPECT_TRUE(PhotoText::Decode(valueOf(first, QStringLiteral("山田"), "Photo")).startsWith("GIF89a"));
    // The photo keeps its padding and its bytes.
    const QString photo = valueOf(first, QStringLiteral("Иванов"), "Photo");
    // The decoded bytes are 0 to 255 followed by 0xD9, 257 in all: two bytes in the last base64
    // group leave one = of padding, which the stored text must keep.
    EXPECT_TRUE(photo.endsWith(QLatin1String("9k="))) << photo.right(10).toStdString();
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    EXPECT_EQ(PhotoText::Decode(photo), bytes + QByteArray("\xD9", 1));

    // Five writer settings: 2.1 and 3.0 each with and without quoted-printable, and 4.0 without
    // it.
    const struct {
        VCardVersion version;
        bool qp;
        const char *name;
    } cases[] = {{VCardVersion::V21, false, "2.1"}, {VCardVersion::V21, true, "2.1 QP"},
        {VCardVersion::V30, false, "3.0"}, {VCardVersion::V30, true, "3.0 QP"}, {VCardVersion::V40, false, "4.0"}};
    // LoadNow runs once before the exports, as the other tests do after storing values.
    source.ws.LoadNow();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same export.vcf and imports it into a fresh target, so only the
        // source workspace is shared between versions.
        const QString path = source.folder.file(QStringLiteral("export.vcf"));
        ASSERT_TRUE(source.ws.saveFile(VCardWriter(c.version, c.qp), path).written);
        testsupport::StartedWorkspace target;
        const QList<QStringList> again = importedValues(target.ws, path);
        ASSERT_EQ(again.size(), first.size());
        // Both lists are sorted, so contact k of the export lines up with contact k of the first
        // import, and every value must match exactly.
        for (qsizetype k = 0; k < first.size(); ++k) {
            for (qsizetype i = 0; i < first[k].size(); ++i)
                EXPECT_EQ(again[k][i], first[k][i]) << InfoTypes::all()[size_t(i)].toStdString();
        }
    }
}

TEST(RoundTrip, OwnVCardOutputImportsToTheSameValues)
{
    const ContactValues values = everyValue();
    const struct {
        VCardVersion version;
        bool qp;
        const char *name;
    } cases[] = {{VCardVersion::V21, false, "2.1"}, {VCardVersion::V21, true, "2.1 QP"},
        {VCardVersion::V30, false, "3.0"}, {VCardVersion::V30, true, "3.0 QP"}, {VCardVersion::V40, false, "4.0"}};
    for (const auto &c : cases) {
        // A fresh source per case keeps each export to the one contact stored here, which the
        // import must count as exactly one record.
        testsupport::StartedWorkspace source;
        store(source.ws, 1, values);
        source.ws.LoadNow();
        const QString path = source.folder.file("out.vcf");
        ASSERT_TRUE(source.ws.saveFile(VCardWriter(c.version, c.qp), path).written) << c.name;

        testsupport::StartedWorkspace target;
        ASSERT_TRUE(target.ws.queueVCardFile(path).error.isEmpty());
        EXPECT_EQ(target.ws.importVCardFiles().records, 1);
        // Photo text is compared decoded and SourceLines skipped, so differences in line folding
        // between versions do not count.
        expectSameValues(values, readBack(target.ws, 1), c.name);
    }
}

// A long quoted-printable value wraps with soft breaks; text after a break
// that looks like a property must stay part of the value.
TEST(RoundTrip, SoftBreaksNeverStartAProperty)
{
    ContactValues values = everyValue();
    // Twelve ß escape to 72 characters, putting the soft break just before N:X; the 70 letters of
    // the organization put TEL:1 right after a break too, so both would start a property if the
    // reader split there.
    values.set("Title", QStringLiteral("ß").repeated(12) + QStringLiteral("N:X"));
    values.set("Organization", QString(70, QLatin1Char('a')) + QStringLiteral("TEL:1"));
    // Only 2.1 and 3.0 take quoted-printable, matching the cases list above, where 4.0 has no such
    // variant.
    for (VCardVersion version : {VCardVersion::V21, VCardVersion::V30}) {
        testsupport::StartedWorkspace source;
        store(source.ws, 1, values);
        source.ws.LoadNow();
        const QString path = source.folder.file("out.vcf");
        ASSERT_TRUE(source.ws.saveFile(VCardWriter(version, true), path).written);

        testsupport::StartedWorkspace target;
        ASSERT_TRUE(target.ws.queueVCardFile(path).error.isEmpty());
        EXPECT_EQ(target.ws.importVCardFiles().records, 1);
        expectSameValues(values, readBack(target.ws, 1), "quoted-printable");
    }
}

TEST(RoundTrip, DefaultCsvReadsBackWithoutItsHeader)
{
    testsupport::StartedWorkspace source;
    ContactValues v;
    v.set("FirstName", "Ann");
    v.set("LastName", "Lee");
    v.set("Phone1", "555");
    v.set("Email1", "ann@example.com");
    store(source.ws, 1, v);
    source.ws.LoadNow();
    const QString path = source.folder.file("out.csv");
    // The default CSV layout with a comma separator writes a header line before the contact.
    ASSERT_TRUE(source.ws.saveFile(CsvWriter::ForFormat(CsvFormat::Default, u','), path).written);

    testsupport::StartedWorkspace target;
    const Workspace::CsvOutcome outcome = target.ws.importCsvFile(path);
    EXPECT_TRUE(outcome.readError.isEmpty());
    EXPECT_EQ(outcome.contacts, 1); // the header line is recognised, not stored
    // The one contact lands in book 1 as contact 1, the numbers given directly here.
    EXPECT_EQ(target.ws.GetContactValue(1, 1, "FirstName"), "Ann");
    EXPECT_EQ(target.ws.GetContactValue(1, 1, "Email1"), "ann@example.com");
}
