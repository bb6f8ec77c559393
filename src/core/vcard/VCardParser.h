#pragma once

#include "core/vcard/LineList.h"
#include "core/vcard/ParsedContact.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Reads vCard text lines into contacts, one per END:VCARD line, in order.
// The parser is line-oriented and version-agnostic: each line is
// classified by fixed prefix and substring tests on its upper-cased form
// (ASCII letters only), the first test that holds decides, and every line
// is examined once even when an earlier value took it as a continuation.
// Nothing is stored or shown; bad input degrades, it never fails.
//
// A value is worked out only when a contact is emitted (or when a slot
// choice needs to know whether a value is empty), so lines that are
// continuations of one another cost linear time however they nest.
class VCardParser {
public:
    // `csvSeparator` is replaced by a space in the formatted name.
    VCardParser(const LineList &lines, QChar csvSeparator);

    // Reads on to the next END:VCARD line and fills `contact` from it.
    // False when the lines are used up.
    bool next(ParsedContact &contact);

    // The number of contacts next() will give for these lines.
    static qsizetype CountRecords(const LineList &lines);

private:
    enum class Kind : std::uint8_t { Plain, FormattedName, Note, Photo };

    // The lines a value is made of: the value of `line`, the lines joined to
    // it by trailing "=" up to `chainEnd`, then the folded lines up to
    // `tailEnd` (for NOTE and PHOTO there is no chain: chainEnd == line).
    struct ValueRef {
        qsizetype line = -1;
        qsizetype chainEnd = -1;
        qsizetype tailEnd = -1;
    };

    struct Slot {
        enum class State : std::uint8_t { Unset, Pending, Ready };
        State state = State::Unset;
        Kind kind = Kind::Plain;
        std::int8_t empty = -1; // cached emptiness of a pending value
        ValueRef ref;
        QString text;
    };

    enum SlotIndex {
        FormattedName,
        Website,
        Organization,
        Title,
        Role,
        Geolocation,
        Birthday,
        Address,
        AddressWork,
        Notes,
        Photo,
        Phone1,
        Email1 = Phone1 + 3,
        SlotCount = Email1 + 3,
    };

    void reset();
    void emitContact(ParsedContact &contact);
    void handleAddress(qsizetype i, unsigned words);
    void fillFirstEmpty(int first, const ValueRef &ref);
    void setSlot(int index, Kind kind, const ValueRef &ref);
    bool slotIsEmpty(Slot &slot);
    const QString &slotText(Slot &slot);
    void resolveNames();

    ValueRef chainedRef(qsizetype i);
    ValueRef foldedRef(qsizetype i);
    qsizetype chainEnd(qsizetype j);
    qsizetype runEnd(qsizetype after, bool tabsToo);

    QString rawValue(const ValueRef &ref) const;
    QString foldedValue(const ValueRef &ref) const;
    bool decodesToNothing(const ValueRef &ref) const;
    qsizetype semicolonBound(const ValueRef &ref);
    QString charsetOf(qsizetype line) const;
    QString decoded(const QString &raw, qsizetype line) const;

    const LineList &m_lines;
    const QChar m_csvSeparator;
    qsizetype m_pos = 0;

    std::array<Slot, SlotCount> m_slots;
    std::array<QString, 5> m_nameParts; // family, given, additional, prefix, suffix
    std::vector<ValueRef> m_pendingNames;
    bool m_wholeNameEmpty = true;

    // Forward-only caches of continuation extents, so a run of lines that
    // continue one another is walked once, not once per line in it.
    qsizetype m_chainStart = -1, m_chainEnd = -1;
    qsizetype m_runStart[2] = {-1, -1}, m_runEnd[2] = {-1, -1};
    // Semicolons in lines [0, k), built only when an older N line might
    // have to fill name parts a newer one lacks.
    std::vector<qsizetype> m_semicolons;
};

// All contacts of the lines, in order.
std::vector<ParsedContact> ParseVCardLines(const LineList &lines, QChar csvSeparator);
