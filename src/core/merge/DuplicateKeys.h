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
// them, or all of them when there are six or seven; empty for fewer than
// six. Not a comparison key (PhoneNumbers compares numbers): it names a
// contact in the "not a duplicate" marks, which must stay what they were
// when they were written.
QString PhoneTail(QStringView number);

// A value as two values of a field are compared: case folded, accents
// removed, blanks collapsed and trimmed. "Café  de Flore" and "cafe de
// flore" are one value.
QString Folded(QStringView text);

// How complete the written form of a value is: its capitals and accents
// counted. Of two values with one folded form the merge keeps the more
// complete one.
int Completeness(QStringView text);

} // namespace DuplicateKeys
