#pragma once

#include "core/model/ContactValues.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

// One contact as a server card, through the program's own vCard reader and
// writer: every property without a field travels as a kept line.
namespace CardCodec {

// The contact of a card's bytes (UTF-8, or any encoding a vCard file may
// use); none when they hold no vCard.
std::optional<ContactValues> Read(const QByteArray &card, QChar csvSeparator);

// The card of a contact in vCard 3.0, or 4.0, with CR LF line ends.
QByteArray Write(const ContactValues &values, bool vcard4);
// The same, written over the card the server last sent (`base`): a line
// that `base` holds with the same name and value is written as `base`
// wrote it, with its group and parameters (TYPE=WORK, item1., PREF), which
// the contact's fields have no room for. Only for a base of the same
// version.
QByteArray Write(const ContactValues &values, bool vcard4, const QByteArray &base);

// Whether the contact's card is written in vCard 4.0: the version of the
// card its values were read from, so a card goes back to the server in the
// version it came in; `bookDefault` for a contact typed here or read from
// a 2.1 file (CardDAV knows no 2.1).
bool IsVersion4(const ContactValues &values, bool bookDefault);

// Whether two contacts hold the same values; the lines the values were
// read from (which say only how a card was written) are not compared.
bool SameValues(const ContactValues &a, const ContactValues &b);

// The value of the contact's UID kept line; empty when it has none.
QString Uid(const ContactValues &values);
// Adds a UID kept line; a contact that has one keeps it.
void EnsureUid(ContactValues &values, const QString &uid);

// A card's file name on the server: "UID.vcf", or a fresh random name when
// the UID holds characters a path should not.
QString CardName(const QString &uid);

// The name the list shows for the contact.
QString DisplayName(const ContactValues &values);

} // namespace CardCodec
