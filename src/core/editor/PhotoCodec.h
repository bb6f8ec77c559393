#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reading contact photos: the picture formats a stored photo may hold and
// the stored text of a photo file.
namespace PhotoCodec {

enum class PhotoFormat { None, Jpeg, Png, Gif, Bmp };

struct DecodedPhoto {
    QImage image; // null when no reader accepted the bytes
    PhotoFormat format = PhotoFormat::None;
};

// Tries JPEG (libjpeg), then PNG, GIF and BMP; the first reader that accepts
// the bytes wins.
DecodedPhoto DecodeImageBytes(const QByteArray &bytes);

// The picture of a stored photo text (see PhotoText::Decode), or a null
// image when it holds none of the four formats.
QImage ShowPhotoFromBase64(const QString &text);

// Reads a JPEG file and returns the stored text of its bytes exactly as they
// are in the file. Throws PhotoError when the file cannot be read or is not a
// JPEG picture that can be shown.
QString ImageFileToBase64(const QString &path);

// The picture as PNG file bytes.
QByteArray EncodePng(const QImage &image);

} // namespace PhotoCodec
