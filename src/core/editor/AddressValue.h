#pragma once

#include <QString>

#include <array>

// The stored form of a postal address: the seven ADR components joined by
// ";" (no escaping, no trailing separator; a component holds no ";"), and the flattened text shown for
// it.
namespace AddressValue {

inline constexpr int kComponentCount = 7;
using Components = std::array<QString, kComponentCount>;

// Component positions in the stored value.
enum Component {
    PostOfficeBox = 0,
    ExtendedAddress,
    StreetAddress,
    City,
    StateOrProvince,
    PostalCode,
    CountryName,
};

// The English caption of each component's box (a key for Translate), by
// position in the stored value.
inline constexpr std::array<const char *, kComponentCount> kLabels = {
    "Post Office Box",
    "Extended Address",
    "Street Address",
    "City",
    "State or Province",
    "Postal Code",
    "Country Name",
};

// The order of the editing boxes on screen, top to bottom, as positions in
// the stored value.
inline constexpr std::array<Component, kComponentCount> kScreenOrder = {
    StreetAddress,
    ExtendedAddress,
    PostOfficeBox,
    City,
    StateOrProvince,
    PostalCode,
    CountryName,
};

// The text shown for a stored value: every ";" becomes a space, then the
// ends are trimmed (inner runs of spaces stay).
QString Flatten(const QString &stored);

// The stored value split at every ";", empty pieces kept, into the seven
// components; missing ones are empty, pieces after the seventh are dropped.
Components Split(const QString &stored);

// The seven components joined by ";" (untrimmed), a ";" inside a component
// written as ",": always six separators, so seven empty components give
// ";;;;;;".
QString Join(const Components &components);

} // namespace AddressValue
