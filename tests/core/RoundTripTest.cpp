#include "core/csv/CsvWriter.h"
#include "core/editor/PhotoText.h"
#include "core/vcard/VCardWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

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
    v.set("Photo", PhotoText::Encode(QByteArray(300, '\x7F')));
    return v;
}

void store(Workspace &ws, int contact, const ContactValues &v)
{
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i)
        ws.SaveContactValue(ws.ActiveBookNo, contact, types[size_t(i)], v[i]);
    ws.DatabaseBaglantiKes();
}

ContactValues readBack(Workspace &ws, int contact)
{
    ContactValues v;
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i)
        v[i] = ws.GetContactValue(ws.ActiveBookNo, contact, types[size_t(i)]);
    return v;
}

// Photo text is compared by its bytes: line folding may differ.
void expectSameValues(const ContactValues &want, const ContactValues &got, const char *what)
{
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        if (types[size_t(i)] == "Photo")
            EXPECT_EQ(PhotoText::Decode(got[i]), PhotoText::Decode(want[i])) << what;
        else
            EXPECT_EQ(got[i], want[i]) << what << " " << types[size_t(i)].toStdString();
    }
}

} // namespace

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
        testsupport::StartedWorkspace source;
        store(source.ws, 1, values);
        source.ws.LoadNow();
        const QString path = source.folder.file("out.vcf");
        ASSERT_TRUE(source.ws.DosyaKaydet(VCardWriter(c.version, c.qp), path).written) << c.name;

        testsupport::StartedWorkspace target;
        ASSERT_TRUE(target.ws.VCFEkle(path).error.isEmpty());
        EXPECT_EQ(target.ws.VCFYukle().records, 1);
        expectSameValues(values, readBack(target.ws, 1), c.name);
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
    ASSERT_TRUE(source.ws.DosyaKaydet(CsvWriter::ForFormat(CsvFormat::Default, u','), path).written);

    testsupport::StartedWorkspace target;
    const Workspace::CsvOutcome outcome = target.ws.CSVYukle(path);
    EXPECT_TRUE(outcome.readError.isEmpty());
    EXPECT_EQ(outcome.contacts, 1); // the header line is recognised, not stored
    EXPECT_EQ(target.ws.GetContactValue(1, 1, "FirstName"), "Ann");
    EXPECT_EQ(target.ws.GetContactValue(1, 1, "Email1"), "ann@example.com");
}
