#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG reading through libjpeg. Every libjpeg error, and data that ends
// before the picture does, is a failure returned to the caller; the process
// never ends on bad data.
namespace JpegCodec {

// Pictures with more pixels than this are refused before anything is
// allocated for them.
inline constexpr qint64 kMaxSourcePixels = 100'000'000;
// Larger pictures are decoded at 1/2, 1/4 or 1/8 of their size (libjpeg's
// own scaling) so that the decoded picture stays below this.
inline constexpr qint64 kMaxDecodedPixels = 16'777'216;

// The decoded picture, or a null image with `error` (when given) saying why.
// Grey, RGB and CMYK/YCCK pictures are read.
QImage Decode(const QByteArray &bytes, QString *error = nullptr);

} // namespace JpegCodec
