#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The information types a contact can hold, one stored value each, in the
// order the details panel saves them.
namespace InfoTypes {

inline constexpr int kCount = 23;

inline const std::array<QString, kCount> &all()
{
    static const std::array<QString, kCount> names = {
        QStringLiteral("FirstName"),
        QStringLiteral("MiddleName"),
        QStringLiteral("LastName"),
        QStringLiteral("Prefix"),
        QStringLiteral("Suffix"),
        QStringLiteral("Address"),
        QStringLiteral("AddressWork"),
        QStringLiteral("Organization"),
        QStringLiteral("Phone1"),
        QStringLiteral("Phone2"),
        QStringLiteral("Phone3"),
        QStringLiteral("Email1"),
        QStringLiteral("Email2"),
        QStringLiteral("Email3"),
        QStringLiteral("Website"),
        QStringLiteral("Birthday"),
        QStringLiteral("Title"),
        QStringLiteral("Role"),
        QStringLiteral("Geolocation"),
        QStringLiteral("Notes"),
        QStringLiteral("Photo"),
        // A contact's property lines that no field takes (VCardProperty).
        QStringLiteral("OtherProperties"),
        // The lines the field values were read from (SourceLine): never
        // shown, only used to write a card back as it came.
        QStringLiteral("SourceLines"),
    };
    return names;
}

// The names of all() as the database stores them (UTF-8, here ASCII).
const std::array<QByteArray, kCount> &utf8Names();

// Position of a type in all(), or -1 for a name that is not one of them
// (the match is exact, case included).
int indexOf(const QString &infoType);

} // namespace InfoTypes
