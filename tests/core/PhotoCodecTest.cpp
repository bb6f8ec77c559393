/*
 * Checks how photo bytes and their base64 text are read, shown and saved. Helpers build the
 * inputs: a seeded picture of random detail, Qt encodings of it, a CMYK JPEG written with libjpeg,
 * and copies broken on purpose (a false frame size, a bad PNG checksum, cut lengths). The
 * PhotoText tests cover line length and lenient decoding. The PhotoCodec and JpegCodec tests cover
 * which bytes give a picture and which give none. The ContactPhoto tests expect stored text to be
 * kept as given, and an unreadable photo to show the placeholder and save as the placeholder's
 * PNG.
 */
#include "core/editor/PhotoCodec.h"

#include "core/editor/ContactPhoto.h"
#include "core/editor/JpegCodec.h"
#include "core/editor/PhotoError.h"
#include "core/editor/PhotoText.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <vector>

using PhotoCodec::PhotoFormat;

namespace {

// A picture with enough detail that its JPEG is about 10 KB.
QImage detailedPicture(int width = 150, int height = 110)
{
    // Red and green follow the position and blue comes from a generator seeded with 42, so every
    // call gives the same picture and its JPEG stays within the bounds checked in
    // LoadedJpegRoundTripsByteForByte.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 2) & 0xFF, (y * 3) & 0xFF, int(random.bounded(256))));
    }
    return image;
}

// A failed write is reported through EXPECT_TRUE and the test goes on with whatever bytes were
// written, possibly none.
QByteArray encode(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// Qt writes no CMYK JPEG; libjpeg does, with the Adobe marker, inverted as
// Adobe writes it (255 = no ink). Every pixel is pure red.
QByteArray cmykRedJpeg(int width, int height)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    // libjpeg's standard error handler ends the process on an error, so this helper has no way to
    // recover from one.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets out and size only as compression finishes; the
    // buffer is copied at 469 and freed at 470.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before it, as on the
    // lines above.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 4);
    // With the inversion 255 means no ink: cyan 255 and black 255 put none down, while magenta 0
    // and yellow 0 are full ink, which together give red.
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 4 + 0] = 255;
        row[size_t(x) * 4 + 1] = 0;
        row[size_t(x) * 4 + 2] = 0;
        row[size_t(x) * 4 + 3] = 255;
    }
    JSAMPROW rows[1] = {row.data()};
    // Every scanline is the same row, written one line per call.
    while (c.next_scanline < c.image_height)
        jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    jpeg_destroy_compress(&c);
    return bytes;
}

// The same JPEG with a frame header claiming another size.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    // Only the baseline frame marker FF C0 is looked for, so the helper expects a baseline JPEG.
    // After the marker come a two-byte length and a one-byte precision, then height and width,
    // each big-endian. For 30000 (0x7530) the bytes are 0x75 and 0x30.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// The PNG with one byte of its first IDAT chunk's checksum changed.
QByteArray withBrokenIdatCrc(QByteArray png)
{
    // A PNG chunk is a four-byte big-endian length, the four-byte type, then the data and a
    // four-byte CRC. The offset type + 4 + length is therefore the first CRC byte.
    const qsizetype type = png.indexOf("IDAT");
    // At least four bytes must come before the type so that the length can be read.
    EXPECT_GT(type, 4);
    const quint32 length = (quint32(quint8(png[type - 4])) << 24) | (quint32(quint8(png[type - 3])) << 16)
        | (quint32(quint8(png[type - 2])) << 8) | quint32(quint8(png[type - 1]));
    // XOR with 0x5A always changes the byte, so the checksum no longer matches.
    png[type + 4 + qsizetype(length)] = char(png[type + 4 + qsizetype(length)] ^ 0x5A);
    return png;
}

QByteArray tinyGif()
{
    // Fixed bytes that ReadsEachFormatAndRefusesBadData expects to read as a GIF of 1 x 1.
    return QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
}

// As a vCard file folds it: lines of 75 characters, no padding.
QString foldedUnpadded(const QByteArray &bytes)
{
    // OmitTrailingEquals drops the '=' padding, and the folding below works on this unpadded text.
    const QString plain = QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
    QString text;
    // Each 75-character piece after the first starts with CRLF and a space, which is vCard line
    // folding.
    for (qsizetype i = 0; i < plain.size(); i += 75)
        text += (i > 0 ? QStringLiteral("\r\n ") : QString()) + plain.mid(i, 75);
    return text;
}

QImage placeholderPicture()
{
    return QImage(QDir::cleanPath(QStringLiteral(CW_TEST_DATA_DIR "/../../resources/images/placeholder.png")));
}

// Both sides are converted to RGB32 first, so images differing only in pixel format compare equal.
bool samePixels(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

} // namespace

// 57 bytes make exactly 76 base64 characters, so 56, 57 and 58 and also 114 and 115 sit on line
// boundaries, and 0 checks the empty case.
TEST(PhotoText, EncodesWithPaddingInLinesOf76)
{
    for (int length : {0, 1, 2, 3, 56, 57, 58, 114, 115, 1000}) {
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char(i * 7 + 3);
        const QString text = PhotoText::Encode(bytes);
        // Taking out the line breaks must leave exactly Qt's padded base64.
        EXPECT_EQ(QString(text).remove(QStringLiteral("\r\n")), QString::fromLatin1(bytes.toBase64())) << length;
        const QStringList lines = PhotoText::Encode(bytes).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76) << length;
        EXPECT_LE(lines.last().size(), 76);
        // For 57 bytes the text is one 76-character line with no CRLF after it; only empty input
        // may end with an empty line.
        EXPECT_FALSE(lines.last().isEmpty() && length > 0) << "no line break after the last line";
        EXPECT_EQ(PhotoText::Decode(PhotoText::Encode(bytes)), bytes) << length;
    }
}

TEST(PhotoText, DecodingIsLenient)
{
    // The explicit length of 23 keeps the NUL and the 0xFF byte. 23 bytes give 32 base64
    // characters with one '='.
    const QByteArray bytes("any carnal pleasure.!\x00\xFF", 23);
    const QString clean = QString::fromLatin1(bytes.toBase64());
    const struct {
        QString text;
        const char *what;
    } cases[] = {
        {foldedUnpadded(bytes), "folded, unpadded"},
        {clean.left(30) + QStringLiteral("\r\n") + clean.mid(30), "folded, padded, as the import keeps it"},
        {QStringLiteral(" \t") + clean.left(8) + QStringLiteral("=\r\n=") + clean.mid(8) + QStringLiteral("\n"),
            "blanks and stray padding"},
        {QStringLiteral("data:image/jpeg;base64,") + clean, "data URI"},
        {QStringLiteral("  DATA:image/png;BASE64,\r\n") + foldedUnpadded(bytes), "data URI in capitals, folded"},
        {clean + QString(u'\u00e9') + QString(u'\u2028'), "characters beyond ASCII"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoText::Decode(c.text), bytes) << c.what;
    // A lone character past the last full byte is fill and ignored.
    EXPECT_EQ(PhotoText::Decode(QStringLiteral("QUJD"
                                               "R")),
        QByteArray("ABC"));
    // Empty text decodes to empty bytes, not an error.
    EXPECT_EQ(PhotoText::Decode(QString()), QByteArray());
}

TEST(PhotoCodec, ReadsEachFormatAndRefusesBadData)
{
    const QByteArray jpeg = encode(detailedPicture(), "jpeg");
    const QByteArray png = encode(detailedPicture(), "png");
    // The fixed seed makes the noise the same on every run.
    QRandomGenerator random(7);
    QByteArray noise(4096, '\0');
    for (char &b : noise)
        b = char(random.bounded(256));

    const struct {
        const char *what;
        QByteArray bytes;
        PhotoFormat format;
        QSize size;
    } cases[] = {
        {"JPEG", jpeg, PhotoFormat::Jpeg, {150, 110}},
        {"progressive JPEG", encode(detailedPicture(), "jpeg", true), PhotoFormat::Jpeg, {150, 110}},
        {"grey JPEG", encode(detailedPicture().convertToFormat(QImage::Format_Grayscale8), "jpeg"), PhotoFormat::Jpeg,
            {150, 110}},
        {"CMYK JPEG", cmykRedJpeg(16, 8), PhotoFormat::Jpeg, {16, 8}},
        {"PNG", png, PhotoFormat::Png, {150, 110}},
        {"GIF", tinyGif(), PhotoFormat::Gif, {1, 1}},
        {"BMP", encode(detailedPicture(), "bmp"), PhotoFormat::Bmp, {150, 110}},
        {"JPEG with junk after its end", jpeg + noise, PhotoFormat::Jpeg, {150, 110}},
        {"empty", QByteArray(), PhotoFormat::None, {}},
        {"noise", noise, PhotoFormat::None, {}},
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), PhotoFormat::None, {}},
        {"JPEG cut before its end marker", jpeg.chopped(2), PhotoFormat::None, {}},
        {"JPEG start marker only", jpeg.left(3), PhotoFormat::None, {}},
        {"JPEG claiming 30000 x 30000", withClaimedSize(jpeg, 30000, 30000), PhotoFormat::None, {}},
        {"PNG with a broken checksum", withBrokenIdatCrc(png), PhotoFormat::None, {}},
        {"PNG cut short", png.left(png.size() - 40), PhotoFormat::None, {}},
    };
    for (const auto &c : cases) {
        const PhotoCodec::DecodedPhoto decoded = PhotoCodec::DecodeImageBytes(c.bytes);
        EXPECT_EQ(decoded.format, c.format) << c.what;
        // An image is expected exactly when a format is named, so a refused input never carries a
        // partial picture.
        EXPECT_EQ(decoded.image.isNull(), c.format == PhotoFormat::None) << c.what;
        if (!decoded.image.isNull()) {
            EXPECT_EQ(decoded.image.size(), c.size) << c.what;
        }
    }
}

TEST(JpegCodec, ColoursAndErrorTexts)
{
    // The pixel at the centre must come out near pure red, which shows the inverted Adobe CMYK
    // values are read correctly.
    const QImage red = JpegCodec::Decode(cmykRedJpeg(16, 8));
    ASSERT_FALSE(red.isNull());
    const QColor pixel = red.pixelColor(8, 4);
    EXPECT_GT(pixel.red(), 240);
    EXPECT_LT(pixel.green(), 15);
    EXPECT_LT(pixel.blue(), 15);

    const QByteArray jpeg = encode(detailedPicture(), "jpeg");
    const struct {
        QByteArray bytes;
        const char *mentions;
    } failures[] = {
        {withClaimedSize(jpeg, 30000, 30000), "30000"},
        {jpeg.left(jpeg.size() / 2), "end"},
        {QByteArray("GIF89a"), "JPEG"},
    };
    // Each error text must mention its cause: the claimed size, the missing end, or that the data
    // is no JPEG.
    for (const auto &f : failures) {
        QString error;
        EXPECT_TRUE(JpegCodec::Decode(f.bytes, &error).isNull());
        EXPECT_TRUE(error.contains(QLatin1String(f.mentions), Qt::CaseInsensitive)) << error.toStdString();
    }
}

TEST(JpegCodec, LargePicturesAreDecodedSmaller)
{
    // 17.6 million pixels: read at half size.
    QImage grey(4200, 4200, QImage::Format_Grayscale8);
    // A flat grey fill keeps the encoded file small while the pixel count stays large: 4200 x 4200
    // is 17,640,000 pixels.
    grey.fill(128);
    const QImage decoded = JpegCodec::Decode(encode(grey, "jpeg"));
    // 17,640,000 pixels are decoded at half size in each direction.
    EXPECT_EQ(decoded.size(), QSize(2100, 2100));
}

TEST(ContactPhoto, LoadedJpegRoundTripsByteForByte)
{
    QTemporaryDir dir;
    const QByteArray jpeg = encode(detailedPicture(), "jpeg");
    // These bounds check the size promised by detailedPicture, so the round trip below uses a
    // realistic file.
    ASSERT_GT(jpeg.size(), 8000);
    ASSERT_LT(jpeg.size(), 14000);
    const QString loadedPath = dir.filePath(QStringLiteral("portrait.jpg"));
    testsupport::writeFile(loadedPath, jpeg);

    const ContactPhoto loaded = ContactPhoto::LoadImageFile(loadedPath);
    // The stored text is the PhotoText encoding of the file's own bytes, with no re-encoding.
    EXPECT_EQ(loaded.storedText(), PhotoText::Encode(jpeg));
    EXPECT_EQ(PhotoCodec::ImageFileToBase64(loadedPath), loaded.storedText());
    EXPECT_FALSE(loaded.showsPlaceholder());
    EXPECT_EQ(loaded.format(), PhotoFormat::Jpeg);

    // Saved straight away, and again after the text went through the store.
    const ContactPhoto reloaded = ContactPhoto::FromStoredText(loaded.storedText());
    for (const ContactPhoto *photo : {&loaded, &reloaded}) {
        const QString savedPath = dir.filePath(QStringLiteral("saved.jpg"));
        // An existing file is written first, so the test also shows that saving replaces it.
        testsupport::writeFile(savedPath, "an older file that is replaced");
        // The placeholder is passed but not used, because the photo is readable; the bytes written
        // must equal the loaded file.
        photo->SaveImageFile(savedPath, placeholderPicture());
        EXPECT_EQ(testsupport::readFile(savedPath), jpeg);
    }
}

TEST(ContactPhoto, ShowsStoredPicturesAndKeepsTheirText)
{
    const QByteArray jpeg = encode(detailedPicture(), "jpeg");
    const QByteArray png = encode(detailedPicture(), "png");
    const QString cleanJpeg = PhotoText::Encode(jpeg);

    const struct {
        QString text;
        PhotoFormat format;
        QByteArray saved;
    } cases[] = {
        {foldedUnpadded(jpeg), PhotoFormat::Jpeg, jpeg},
        {QStringLiteral("data:image/jpeg;base64,") + cleanJpeg, PhotoFormat::Jpeg, jpeg},
        {foldedUnpadded(png), PhotoFormat::Png, png},
        {QString::fromLatin1(tinyGif().toBase64()), PhotoFormat::Gif, tinyGif()},
    };
    for (const auto &c : cases) {
        const ContactPhoto photo = ContactPhoto::FromStoredText(c.text);
        // Stored text stays as given, whether folded, unpadded or a data URI.
        EXPECT_EQ(photo.storedText(), c.text);
        EXPECT_EQ(photo.format(), c.format);
        EXPECT_FALSE(photo.showsPlaceholder());
        // Saving writes the decoded original bytes, not a new encoding of the picture.
        EXPECT_EQ(photo.SaveImageBytes(placeholderPicture()), c.saved);
        // The same picture as the clean text of the same bytes.
        const QImage clean = PhotoCodec::DecodeImageBytes(c.saved).image;
        ASSERT_FALSE(clean.isNull());
        EXPECT_TRUE(samePixels(photo.picture(), clean));
        EXPECT_TRUE(samePixels(PhotoCodec::ShowPhotoFromBase64(c.text), photo.picture()));
    }
}

TEST(ContactPhoto, UnreadablePhotoIsKeptAndThePlaceholderShown)
{
    const QByteArray jpeg = encode(detailedPicture(), "jpeg");
    // A cut JPEG, a PNG with a bad checksum, a link, and a data URI that is not base64: none of
    // these yields a picture.
    const QString texts[] = {
        PhotoText::Encode(jpeg.left(jpeg.size() / 2)),
        PhotoText::Encode(withBrokenIdatCrc(encode(detailedPicture(), "png"))),
        QStringLiteral("http://example.invalid/photo.jpg"),
        QStringLiteral("data:image/png,%89PNG"),
    };
    const QByteArray placeholderPng = PhotoCodec::EncodePng(placeholderPicture());
    for (const QString &text : texts) {
        const ContactPhoto photo = ContactPhoto::FromStoredText(text);
        EXPECT_EQ(photo.storedText(), text);
        EXPECT_TRUE(photo.showsPlaceholder());
        EXPECT_EQ(photo.format(), PhotoFormat::None);
        // Each of these saves exactly what EncodePng makes of the placeholder.
        EXPECT_EQ(photo.SaveImageBytes(placeholderPicture()), placeholderPng);
        EXPECT_TRUE(PhotoCodec::ShowPhotoFromBase64(text).isNull());
    }
}

TEST(ContactPhoto, FiftyMegabytesOfBase64)
{
    // 57,000 random bytes make 1,000 full lines; repeated to over 50 MB.
    QByteArray noise(57'000, '\0');
    // fillRange fills 57,000 / 4 = 14,250 32-bit words, which is exactly the array's bytes.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    noise.replace(0, 4, "RIFF");
    // 57,000 bytes make 1,000 lines of 76 characters with 999 breaks, 77,998 characters. Adding
    // the CRLF gives 78,000, and 660 repeats give 51,480,000.
    const QString text = (PhotoText::Encode(noise) + QStringLiteral("\r\n")).repeated(660);
    ASSERT_GT(text.size(), 50'000'000);

    const ContactPhoto photo = ContactPhoto::FromStoredText(text);
    EXPECT_TRUE(photo.showsPlaceholder());
    // Comparing with == instead of EXPECT_EQ keeps a failure from printing 50 MB of text.
    EXPECT_TRUE(photo.storedText() == text);
}

TEST(ContactPhoto, PlaceholderIsSavedAsPngWhateverTheName)
{
    const QImage placeholder = placeholderPicture();
    // These checks guard the placeholder resource the other tests rely on: 108 x 108, a
    // transparent corner, and an opaque face that is bluer than red.
    ASSERT_EQ(placeholder.size(), QSize(108, 108));
    EXPECT_TRUE(placeholder.hasAlphaChannel());
    EXPECT_EQ(qAlpha(placeholder.pixel(0, 0)), 0);
    const QColor face = placeholder.pixelColor(54, 40);
    EXPECT_EQ(face.alpha(), 255);
    EXPECT_GT(face.blue(), face.red());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nobody.jpg"));
    const ContactPhoto none;
    EXPECT_TRUE(none.storedText().isEmpty());
    EXPECT_TRUE(none.showsPlaceholder());
    // The name ends in .jpg, yet the saved bytes must be PNG.
    none.SaveImageFile(path, placeholder);
    const QByteArray saved = testsupport::readFile(path);
    EXPECT_TRUE(saved.startsWith(kPngSignature));
    // The expected image is converted to the decoded file's format so that only the pixels are
    // compared.
    EXPECT_EQ(QImage::fromData(saved, "png"), placeholder.convertToFormat(QImage::fromData(saved, "png").format()));
}

TEST(ContactPhoto, LoadImageRefusesWhatIsNoJpeg)
{
    QTemporaryDir dir;
    const QByteArray jpeg = encode(detailedPicture(), "jpeg");
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"png-named.jpg", encode(detailedPicture(), "png")},
        {"truncated.jpg", jpeg.left(jpeg.size() - 100)},
        {"huge.jpg", withClaimedSize(jpeg, 30000, 30000)},
        {"empty.jpg", QByteArray()},
    };
    for (const auto &f : files) {
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        testsupport::writeFile(path, f.bytes);
        // The content decides, not the name: PNG bytes named .jpg are refused too.
        EXPECT_THROW(ContactPhoto::LoadImageFile(path), PhotoError) << f.name;
    }
    EXPECT_THROW(ContactPhoto::LoadImageFile(dir.filePath(QStringLiteral("missing.jpg"))), PhotoError);
    EXPECT_THROW(ContactPhoto::LoadImageFile(dir.path()), PhotoError); // a folder
    // The error from the PNG-named file is caught again to check that its message names JPEG.
    try {
        ContactPhoto::LoadImageFile(dir.filePath(QStringLiteral("png-named.jpg")));
    } catch (const PhotoError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("JPEG"))) << e.what();
    }
}
