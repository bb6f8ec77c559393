/*
 * Turns stored photo bytes into an image and names the format that read them: JpegCodec is tried
 * first, then Qt's PNG, GIF and BMP readers in that order, each held to its one format by readAs.
 * The text and file helpers only chain PhotoText, ContactPhoto and this decoding, and EncodePng
 * writes an image back out as PNG bytes.
 */
#include "core/editor/PhotoCodec.h"

#include "core/editor/ContactPhoto.h"
#include "core/editor/JpegCodec.h"
#include "core/editor/PhotoText.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <array>

namespace PhotoCodec {

namespace {

// Only the named format is tried, so a reader never guesses another one
// from the content.
QImage readAs(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    // Without this, a reader asked for "png" could read GIF bytes, and the wrong format would be
    // reported.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

DecodedPhoto DecodeImageBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage jpeg = JpegCodec::Decode(bytes);
    if (!jpeg.isNull())
        return {std::move(jpeg), PhotoFormat::Jpeg};

    struct QtFormat {
        const char *name;
        PhotoFormat format;
    };
    static constexpr std::array<QtFormat, 3> others = {{
        {"png", PhotoFormat::Png},
        {"gif", PhotoFormat::Gif},
        {"bmp", PhotoFormat::Bmp},
    }};
    // The first format that gives a non-null image wins, so order decides ties.
    for (const QtFormat &f : others) {
        QImage image = readAs(bytes, f.name);
        if (!image.isNull())
            return {std::move(image), f.format};
    }
    // Empty or unreadable bytes give a null image with PhotoFormat::None.
    return {};
}

QImage ShowPhotoFromBase64(const QString &text)
{
    return DecodeImageBytes(PhotoText::Decode(text)).image;
}

QString ImageFileToBase64(const QString &path)
{
    return ContactPhoto::LoadImageFile(path).storedText();
}

QByteArray EncodePng(const QImage &image)
{
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so what the writer produced is returned.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

} // namespace PhotoCodec
