#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <string_view>

// The information types a contact can hold, one stored value each, in the
// order the details panel saves them.
namespace InfoTypes {

inline constexpr int kCount = 23;

// The names, in order.
inline constexpr std::array<std::u16string_view, kCount> kNames = {
    u"FirstName",
    u"MiddleName",
    u"LastName",
    u"Prefix",
    u"Suffix",
    u"Address",
    u"AddressWork",
    u"Organization",
    u"Phone1",
    u"Phone2",
    u"Phone3",
    u"Email1",
    u"Email2",
    u"Email3",
    u"Website",
    u"Birthday",
    u"Title",
    u"Role",
    u"Geolocation",
    u"Notes",
    u"Photo",
    // A contact's property lines that no field takes (VCardProperty).
    u"OtherProperties",
    // The lines the field values were read from (SourceLine): never
    // shown, only used to write a card back as it came.
    u"SourceLines",
};

// Positions in all() that the code names.
inline constexpr int kOtherProperties = 21;
inline constexpr int kSourceLines = 22;
static_assert(kNames[kOtherProperties] == u"OtherProperties" && kNames[kSourceLines] == u"SourceLines");

// The names as texts.
inline const std::array<QString, kCount> &all()
{
    static const std::array<QString, kCount> names = [] {
        std::array<QString, kCount> texts;
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = QString::fromUtf16(kNames[i].data(), qsizetype(kNames[i].size()));
        return texts;
    }();
    return names;
}

// The names of all() as the database stores them (UTF-8, here ASCII).
const std::array<QByteArray, kCount> &utf8Names();

// Position of a type in all(), or -1 for a name that is not one of them
// (the match is exact, case included).
int indexOf(const QString &infoType);

} // namespace InfoTypes
