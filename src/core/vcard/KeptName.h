#pragma once

#include <QString>
#include <QStringList>

#include <array>

class VCardProperty;

// A card's own FN, kept when it differs from the name its name fields
// build ("Joe Due" for N:Gump;Forrest). It is kept as an FN line marked
// with a fingerprint of the five name parts it came with, and written in
// place of the built name only while the parts still match.
namespace KeptName {

// First, middle and last name joined by single spaces, as the list shows.
QString BuiltName(const QString &first, const QString &middle, const QString &last);

// A short, stable fingerprint of first, middle, last, prefix and suffix.
QString Fingerprint(const std::array<QString, 5> &parts);

// The stored line of an own FN.
QString Line(const QString &formattedName, const QString &fingerprint);

// Whether a kept property is an own FN, and the name it holds (unescaped).
bool IsOwnName(const VCardProperty &property);
QString NameOf(const VCardProperty &property);
// The fingerprint an own FN carries.
QString FingerprintOf(const VCardProperty &property);

} // namespace KeptName
