#pragma once

#include <QString>
#include <QStringView>

// The text forms an all-fields search compares: accents, case and runs of
// blanks do not count, and phone numbers compare by their digits.
namespace SearchFold {

// Case-folded, compatibility-decomposed (NFKD) without combining marks,
// each run of blanks one space, no blanks at the ends: "  José  GARCÍA"
// becomes "jose garcia", "ß" becomes "ss".
QString Fold(QStringView text);
// The ASCII digits of the text, in order.
QString Digits(QStringView text);
// Whether the text reads as (part of) a phone number: at least one digit
// and otherwise only blanks and + - ( ) . / characters.
bool IsPhoneLike(QStringView text);

} // namespace SearchFold
