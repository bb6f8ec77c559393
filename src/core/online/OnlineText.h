#pragma once

#include <QString>

#include <cstdint>

// Small text helpers of the online features: reading the server's tagged
// reply lines, and the reversible scrambler for the stored download address.
namespace OnlineText {

// The text between "<tag>" and "</tag>" (tag in lower case) when the line
// begins with the one and ends with the other, compared exactly; else empty.
QString ExtractTagValue(const QString &line, const QString &tag);

// The key the update check scrambles its stored download address with.
inline constexpr std::uint16_t kUpdateUrlKey = 0x5A3C;

// Scrambles the UTF-8 bytes of the text with the key; the result is two
// upper-case hexadecimal digits per byte.
QString ScrambleText(const QString &text, std::uint16_t key);
// The reverse. A trailing odd digit is ignored; a pair that is not
// hexadecimal gives an empty text.
QString UnscrambleText(const QString &text, std::uint16_t key);

} // namespace OnlineText
