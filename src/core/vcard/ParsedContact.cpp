/*
 * Turns a parsed contact into (type name, value) pairs to store. Two parallel 22-entry arrays pair
 * each type name with the field it takes, and only non-empty values give a pair, in array order.
 * The variant with sources adds the LF-joined source lines as a last pair.
 */
#include "core/vcard/ParsedContact.h"

#include "core/model/InfoTypes.h"

namespace {

const QString &typeName(const char16_t *name)
{
    // The index that indexOf finds is used as is, so every name passed here must be one InfoTypes
    // lists.
    return InfoTypes::all()[size_t(InfoTypes::indexOf(QString::fromUtf16(name)))];
}

} // namespace

std::vector<InfoValue> MapParsedContact(const ParsedContact &c)
{
    // The names come from the store's own table, so a typo here cannot
    // invent a type.
    static const std::array<const QString *, 22> types = {
        &typeName(u"FirstName"),
        &typeName(u"MiddleName"),
        &typeName(u"LastName"),
        &typeName(u"Prefix"),
        &typeName(u"Suffix"),
        &typeName(u"Address"),
        &typeName(u"AddressWork"),
        &typeName(u"Birthday"),
        &typeName(u"Organization"),
        &typeName(u"Phone1"),
        &typeName(u"Phone2"),
        &typeName(u"Phone3"),
        &typeName(u"Email1"),
        &typeName(u"Email2"),
        &typeName(u"Email3"),
        &typeName(u"Website"),
        &typeName(u"Title"),
        &typeName(u"Role"),
        &typeName(u"Geolocation"),
        &typeName(u"Notes"),
        &typeName(u"Photo"),
        &typeName(u"OtherProperties"),
    };
    // Must keep the order of types, entry for entry; formattedName, endLine and groupCard have no
    // entry. types is built once, on the first call.
    const std::array<const QString *, 22> values = {
        &c.firstName,
        &c.middleName,
        &c.lastName,
        &c.prefix,
        &c.suffix,
        &c.address,
        &c.addressWork,
        &c.birthday,
        &c.organization,
        &c.phones[0],
        &c.phones[1],
        &c.phones[2],
        &c.emails[0],
        &c.emails[1],
        &c.emails[2],
        &c.website,
        &c.title,
        &c.role,
        &c.geolocation,
        &c.notes,
        &c.photo,
        &c.otherProperties,
    };
    std::vector<InfoValue> out;
    for (size_t i = 0; i < values.size(); ++i) {
        // An empty field gives no pair, so a contact holding only phones[1] yields the single pair
        // under Phone2.
        if (!values[i]->isEmpty())
            out.emplace_back(*types[i], *values[i]);
    }
    return out;
}

std::vector<InfoValue> MapParsedContactWithSources(const ParsedContact &c)
{
    std::vector<InfoValue> out = MapParsedContact(c);
    // SourceLines comes after every value, and only when some lines were recorded.
    if (!c.sourceLines.stored.isEmpty())
        out.emplace_back(typeName(u"SourceLines"), c.sourceLines.stored);
    return out;
}
