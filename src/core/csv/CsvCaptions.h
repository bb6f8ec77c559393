#pragma once

#include <QStringView>

// What a column caption of a CSV header line means: the captions the export
// writes in its own layouts, and the native captions that other address
// books write in theirs. Captions are compared trimmed and ignoring case.
class CsvCaptions {
public:
    struct Target {
        enum Kind : unsigned char {
            None, // not a known caption
            FullName, // the display name; first name only when there is none
            Value, // index: an information type
            Phone, // index: slot 0..2, or -1 for the first empty one
            Email, // index: slot 0..2
            AddressPart, // index: component of the stored address; address: the group
            AddressFormatted, // the whole address, or its street; address: the group
            AddressType, // "Home" or "Work" picks the slot of a numbered group
            BirthPart, // index: 0 year, 1 month, 2 day
            Groups, // group names: " ::: "-separated (Google) or ";"-separated
        };
        Kind kind = None;
        int index = -1;
        int address = -1; // kHome, kWork, or kNumbered + N for a numbered address N

        bool known() const { return kind != None; }
    };

    // Address groups: the home and work addresses, and numbered addresses
    // whose slot each row's type picks.
    static constexpr int kHome = 0;
    static constexpr int kWork = 1;
    static constexpr int kNumbered = 2;

    // Components of the stored address form, in order.
    enum Component { PoBox, Extended, Street, City, Region, PostalCode, Country, kComponents };

    // The meaning under the export's own layouts.
    static Target Own(QStringView caption);
    // The meaning under other programs' layouts.
    static Target Native(QStringView caption);
};
