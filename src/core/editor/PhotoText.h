#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The stored form of a contact photo: Base64 text of an image file's bytes.
namespace PhotoText {

// Standard Base64 with "=" padding, CR LF between lines of 76 characters
// (none after the last line).
QString Encode(const QByteArray &bytes);

// The bytes a stored photo text stands for. Every character outside the
// Base64 alphabet (line breaks, spaces, "=") is skipped and missing padding
// is accepted. A "data:...;base64," value is decoded from what follows its
// comma.
QByteArray Decode(QStringView text);

} // namespace PhotoText
