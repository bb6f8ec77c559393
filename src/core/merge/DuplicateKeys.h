#pragma once

#include <QString>
#include <QStringView>

// The comparison forms that decide whether two contacts are the same
// person. Every key is the same in every locale (the C locale included):
// case is folded by Unicode's own table, never the locale's. An empty key
// matches nothing.
namespace DuplicateKeys {

// A full name case folded, accents removed (NFKD without the combining
// marks), punctuation removed, blanks collapsed and the words sorted, so
// "Doe, John" and "john  DOE" give the same key.
QString NameKey(QStringView fullName);

// An e-mail address trimmed and case folded. Empty for a value that is no
// address (no "@", or nothing on either side of it) and for the shared
// role addresses (info@, admin@, office@, support@, noreply@, sales@),
// which many unrelated contacts carry.
QString EmailKey(QStringView address);

// The digits of a phone number (any script's digits), the last eight of
// them, or all of them when there are six or seven. Empty for fewer than
// six digits: short numbers are too common to name one person. Country
// code, trunk zero and punctuation fall away with the leading digits.
QString PhoneKey(QStringView number);

} // namespace DuplicateKeys
