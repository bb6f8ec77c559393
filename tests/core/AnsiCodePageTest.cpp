/*
 * Checks the mapping from locale to Windows ANSI code page, how each page encodes and decodes
 * text, and that the page made current for the run is the one used by the ANSI text decoder,
 * quoted-printable decoding, the encoding name and the Outlook CSV layout. The current page is
 * process-wide state set through AnsiCodePage::SetCurrent, so the UsingCodePage guard sets it for
 * one test and writes 0 back when that test's scope ends.
 */
#include "core/text/AnsiCodePage.h"

#include "core/csv/CsvWriter.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/TextDecoder.h"
#include "core/vcard/VCardValues.h"

#include <gtest/gtest.h>

namespace {

// Makes a code page current for one test.
class UsingCodePage {
public:
    // Setting the page here changes what AnsiCodePage::Current() returns for every caller,
    // including the decoders and writers used later in the test.
    explicit UsingCodePage(int number) { AnsiCodePage::SetCurrent(number); }
    // Writes 0 back when the guard leaves scope, also when an ASSERT returns early, so later tests
    // do not inherit the page set here.
    ~UsingCodePage() { AnsiCodePage::SetCurrent(0); }
};

} // namespace

// Serbian and Azerbaijani are built with an explicit script because the expected page depends on
// it: Serbian Latin gives 1250 and Serbian Cyrillic 1251, while Azerbaijani Cyrillic gives 1252,
// the same as the C locale.
TEST(AnsiCodePage, FollowsTheLanguageAndScript)
{
    const struct {
        QLocale locale;
        int page;
    } cases[] = {
        {QLocale(QStringLiteral("pl_PL")), 1250},
        {QLocale(QStringLiteral("cs_CZ")), 1250},
        {QLocale(QStringLiteral("hu_HU")), 1250},
        {QLocale(QStringLiteral("ro_RO")), 1250},
        {QLocale(QStringLiteral("hr_HR")), 1250},
        {QLocale(QStringLiteral("sk_SK")), 1250},
        {QLocale(QStringLiteral("sl_SI")), 1250},
        {QLocale(QStringLiteral("sq_AL")), 1250},
        {QLocale(QStringLiteral("bs_BA")), 1250},
        {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), 1250},
        {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), 1251},
        {QLocale(QStringLiteral("ru_RU")), 1251},
        {QLocale(QStringLiteral("uk_UA")), 1251},
        {QLocale(QStringLiteral("be_BY")), 1251},
        {QLocale(QStringLiteral("bg_BG")), 1251},
        {QLocale(QStringLiteral("mk_MK")), 1251},
        {QLocale(QStringLiteral("kk_KZ")), 1251},
        {QLocale(QStringLiteral("ky_KG")), 1251},
        {QLocale(QStringLiteral("tt_RU")), 1251},
        {QLocale(QStringLiteral("mn_MN")), 1251},
        {QLocale(QStringLiteral("el_GR")), 1253},
        {QLocale(QStringLiteral("tr_TR")), 1254},
        {QLocale(QLocale::Azerbaijani, QLocale::LatinScript, QLocale::Azerbaijan), 1254},
        {QLocale(QLocale::Azerbaijani, QLocale::CyrillicScript, QLocale::Azerbaijan), 1252},
        {QLocale(QStringLiteral("he_IL")), 1255},
        {QLocale(QStringLiteral("ar_EG")), 1256},
        {QLocale(QStringLiteral("fa_IR")), 1256},
        {QLocale(QStringLiteral("ur_PK")), 1256},
        {QLocale(QStringLiteral("et_EE")), 1257},
        {QLocale(QStringLiteral("lv_LV")), 1257},
        {QLocale(QStringLiteral("lt_LT")), 1257},
        {QLocale(QStringLiteral("vi_VN")), 1258},
        {QLocale(QStringLiteral("th_TH")), 874},
        {QLocale(QStringLiteral("ja_JP")), 932},
        {QLocale(QStringLiteral("zh_CN")), 936},
        {QLocale(QStringLiteral("ko_KR")), 949},
        {QLocale(QStringLiteral("zh_TW")), 950},
        {QLocale(QStringLiteral("zh_HK")), 950},
        {QLocale(QStringLiteral("de_DE")), 1252},
        {QLocale(QStringLiteral("en_US")), 1252},
        {QLocale(QStringLiteral("pt_BR")), 1252},
        {QLocale::c(), 1252},
    };
    // The locale name is streamed with each failure, since the page numbers alone would not show
    // which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(AnsiCodePage::ForLocale(c.locale), c.page) << c.locale.name().toStdString();
}

// A character of the page is written as its bytes and read back; one the
// page lacks is "?" per UTF-16 unit, never the converter's 0x1A.
TEST(AnsiCodePage, WritesQuestionMarksForWhatThePageLacks)
{
    // Each row pairs a page with a text it can write and the exact bytes expected for it, plus one
    // character from another script that the page lacks.
    const struct {
        int page;
        QString inside;
        QByteArray bytes;
        QString outside;
    } cases[] = {
        {1250, QStringLiteral("Łukasiewicz"), QByteArray("\xA3ukasiewicz"), QStringLiteral("\u0416")},
        {1251, QStringLiteral("Жук"), QByteArray("\xC6\xF3\xEA"), QStringLiteral("\u0141")},
        {1252, QStringLiteral("é€"), QByteArray("\xE9\x80"), QStringLiteral("\u0141")},
        {1253, QStringLiteral("Ω"), QByteArray("\xD9"), QStringLiteral("\u0141")},
        {1254, QStringLiteral("ğ"), QByteArray("\xF0"), QStringLiteral("\u0141")},
        {1255, QStringLiteral("א"), QByteArray("\xE0"), QStringLiteral("\u0141")},
        {1256, QStringLiteral("ع"), QByteArray("\xDA"), QStringLiteral("\u0141")},
        {1257, QStringLiteral("ą"), QByteArray("\xE0"), QStringLiteral("\u0416")},
        {1258, QStringLiteral("₫"), QByteArray("\xFE"), QStringLiteral("\u0141")},
        {874, QStringLiteral("ก"), QByteArray("\xA1"), QStringLiteral("\u0141")},
        {932, QStringLiteral("あ"), QByteArray("\x82\xA0"), QStringLiteral("\u0141")},
        {936, QStringLiteral("中"), QByteArray("\xD6\xD0"), QStringLiteral("\u0E01")},
        {949, QStringLiteral("한"), QByteArray("\xC7\xD1"), QStringLiteral("\u0E01")},
        {950, QStringLiteral("中"), QByteArray("\xA4\xA4"), QStringLiteral("\u0E01")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        const AnsiCodePage &page = AnsiCodePage::ForNumber(c.page);
        ASSERT_EQ(page.number(), c.page);
        EXPECT_EQ(page.encode(c.inside), c.bytes);
        EXPECT_EQ(page.decode(c.bytes), c.inside);
        // The probe puts the lacking character and an emoji between "a" and "b"; the emoji is a
        // surrogate pair, two UTF-16 units, so three question marks in all are expected.
        const QByteArray lacking = page.encode(QStringLiteral("a") + c.outside + QStringLiteral("😀b"));
        EXPECT_EQ(lacking, QByteArray("a???b"));
        // The four excluded pages are the ones whose rows above encode a character as two bytes,
        // so the byte-by-byte round trip is checked only on the single-byte pages.
        if (c.page != 932 && c.page != 936 && c.page != 949 && c.page != 950) {
            // Every byte of a single-byte page survives a round trip.
            QByteArray all;
            for (int b = 0; b < 256; ++b)
                all.append(char(b));
            // All 256 byte values are decoded and encoded again, and must come back unchanged, so
            // no byte of these pages is lost or merged with another.
            EXPECT_EQ(page.encode(page.decode(all)), all);
        }
    }
}

// The code page of the run serves the text fall-back, the quoted-printable
// fall-back and the Outlook layout alike.
TEST(AnsiCodePage, CurrentPageServesEveryFallBack)
{
    const UsingCodePage polish(1250);
    EXPECT_EQ(AnsiCodePage::Current().number(), 1250);
    // The encoding name is taken from the current page number, not from a fixed string.
    EXPECT_EQ(TextEncodingName(TextEncoding::Ansi), QStringLiteral("Windows-1250"));

    std::u16string text;
    // The decoder is given only TextEncoding::Ansi and still yields Polish letters, so it reads
    // its page from the current setting.
    TextDecoder decoder(TextEncoding::Ansi);
    decoder.decode(QByteArrayView("\xA3\xF3\x64\x9F"), text);
    EXPECT_EQ(QString::fromStdU16String(text), QStringLiteral("Łódź"));

    // With no charset argument the bytes are read with the current page; the next call shows an
    // unrecognised charset name falls back to the same page.
    EXPECT_EQ(DecodeQuotedPrintableValue(u"=A3=F3d=9F"), QStringLiteral("Łódź"));
    EXPECT_EQ(DecodeQuotedPrintableValue(u"=A3", u"X-UNKNOWN"), QStringLiteral("Ł"));

    // Under 1250 the encoding that the Outlook layout reports writes the same bytes as page 1250
    // does in the table above.
    const CsvWriter outlook = CsvWriter::ForFormat(CsvFormat::Outlook, u',');
    EXPECT_EQ(ExportFrame::Encode(QStringLiteral("Łukasiewicz"), outlook.encoding()), QByteArray("\xA3ukasiewicz"));
}
