#pragma once

#include <QByteArray>
#include <QString>

// The ANSI code page used wherever a file carries no other encoding. The
// five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) stand for
// the control characters of the same number, in both directions, so every
// byte survives a round trip.
namespace Windows1252 {

QString decode(const QByteArray &bytes);

// Each character the code page cannot hold becomes one '?' per UTF-16 code
// unit.
QByteArray encode(const QString &text);

} // namespace Windows1252
