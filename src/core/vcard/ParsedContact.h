#pragma once

#include <QString>

#include <array>
#include <utility>
#include <vector>

// One contact read from a vCard, as the parser hands it on.
struct ParsedContact {
    QString formattedName; // FN: only a fall-back for the first name
    QString firstName;
    QString middleName;
    QString lastName;
    QString prefix;
    QString suffix;
    QString address;
    QString addressWork;
    QString birthday;
    QString organization;
    std::array<QString, 3> phones;
    std::array<QString, 3> emails;
    QString website;
    QString title;
    QString role;
    QString geolocation;
    QString notes;
    QString photo;
    // The property lines no field took, in their stored form (see
    // VCardProperty), LF-joined.
    QString otherProperties;
    // The lines the field values came from (SourceLine), LF-joined. They
    // say how the card was written, not what it holds, so two contacts of
    // the same values compare equal whatever lines they came from.
    struct Sources {
        QString stored;
        bool operator==(const Sources &) const { return true; }
    };
    Sources sourceLines;
    // Where the card ended in the lines read: tells which file it came from.
    // Not part of the contact, so two contacts compare by their values.
    struct SourceLine {
        qsizetype index = -1;
        bool operator==(const SourceLine &) const { return true; }
    };
    SourceLine endLine;
    // A group card's stored form (GroupImport::StoredCard), taken while the
    // lines read are still held; empty for any other card. Not part of the
    // contact's values.
    struct GroupCardText {
        QString stored;
        bool operator==(const GroupCardText &) const { return true; }
    };
    GroupCardText groupCard;

    bool operator==(const ParsedContact &) const = default;
};

// An information type and the value to store under it.
using InfoValue = std::pair<QString, QString>;

// The values to store for a contact, in storing order (FirstName,
// MiddleName, LastName, Prefix, Suffix, Address, AddressWork, Birthday,
// Organization, Phone1-3, Email1-3, Website, Title, Role, Geolocation,
// Notes, Photo, OtherProperties), empty values left out.
std::vector<InfoValue> MapParsedContact(const ParsedContact &contact);
// The same, then the lines the values came from (SourceLines): what an
// import stores, so a card written back keeps its lines' form.
std::vector<InfoValue> MapParsedContactWithSources(const ParsedContact &contact);
