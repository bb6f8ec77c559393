#pragma once

#include "core/vcard/HeadJoinedLines.h"
#include "core/vcard/LineList.h"
#include "core/vcard/ParsedContact.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Reads vCard text lines into contacts, in order: one at each END:VCARD
// line, and one for a card that BEGIN:VCARD opened and nothing closed (at
// the next BEGIN:VCARD or at the end of the lines). Each line is classified
// by fixed prefix and substring tests on its upper-cased form (ASCII
// letters only); the first test that holds decides. A line that begins with
// a space or a tab continues the line before it and is never examined on
// its own. Quoted-printable decoding and the equals-sign continuation apply
// only to lines that declare QUOTED-PRINTABLE. Nothing is stored or shown;
// bad input degrades, it never fails.
//
// A value is worked out only when a contact is emitted (or when a slot
// choice needs to know whether a value is empty), so lines that are
// continuations of one another cost linear time however they nest.
class ReportCounter;

class VCardParser {
public:
    // `csvSeparator` is replaced by a space in the formatted name.
    VCardParser(const LineList &lines, QChar csvSeparator);

    // Counts what is left out, dropped and replaced, per file, while
    // parsing. The counter must outlive the parser.
    void setReport(ReportCounter *report) { m_report = report; }

    // Reads on to the next contact and fills `contact` from it. False when
    // the lines are used up.
    bool next(ParsedContact &contact);

    // The number of contacts next() will give for these lines.
    static qsizetype CountRecords(const LineList &lines);
    // The same from the card bounds alone (END:VCARD lines, and cards that
    // BEGIN:VCARD opened and nothing closed), in a fraction of the time: it
    // differs only where a quoted-printable note takes in such a line.
    static qsizetype CountCardBounds(const LineList &lines);

private:
    // How a value is made from its lines and unescaped.
    enum class Kind : std::uint8_t {
        Plain, // GEO: backslashes as written
        Email, // as Plain in 2.1; unescaped as text in 3.0 and 4.0
        Birthday, // as Plain, a basic date in the extended form; VALUE=text unescaped in 3.0 and 4.0
        Url, // as Plain, with "\:" read as ":" in 3.0 and 4.0
        Phone, // as Plain, without a "tel:" prefix
        Text, // ORG, TITLE, ROLE
        FormattedName,
        Address,
        NoteQuotedPrintable, // soft breaks, then folded pieces after CR LF
        NoteFolded, // 2.1 or no version: folded pieces after CR LF
        NoteUnfolded, // 3.0 and 4.0: continuation lines joined directly
        Photo,
    };

    // The lines a value is made of: the value of `line`, the lines joined to
    // it by trailing "=" up to `chainEnd`, then the continuation lines up to
    // `tailEnd` (for NOTE and PHOTO there is no chain: chainEnd == line).
    struct ValueRef {
        qsizetype line = -1;
        qsizetype chainEnd = -1;
        qsizetype tailEnd = -1;
        bool quotedPrintable = false;
        // The line lies inside the soft breaks of an earlier value: it is
        // read as a property, but never kept as a line of its own.
        bool insideChain = false;
    };

    struct Slot {
        enum class State : std::uint8_t { Unset, Pending, Ready };
        State state = State::Unset;
        Kind kind = Kind::Plain;
        std::int8_t empty = -1; // cached emptiness of a pending value
        ValueRef ref;
        QString text;
    };

    // A TEL line: the slot its type asks for (-1: none, the first free
    // one; kNeverPlaced: a fax, pager, ... kept as a line) and its value.
    struct Phone {
        static constexpr std::int8_t kNeverPlaced = -2;
        std::int8_t wanted = -1;
        Slot value;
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
        Email1,
        SlotCount = Email1 + 3,
    };

    void reset();
    void emitContact(ParsedContact &contact, qsizetype lastLine);
    void keepLine(qsizetype i, QStringView name, QStringView params);
    void keepSlot(const Slot &slot);
    QString keptLines(const ParsedContact &c);
    QString keptLine(Slot &slot);
    void readProperty(int property, qsizetype i, unsigned words);
    void readNote(qsizetype i, unsigned words);
    void readPhone(qsizetype i, unsigned words);
    void handleAddress(qsizetype i, unsigned words);
    void fillFirstEmpty(int first, const ValueRef &ref);
    void setSlot(int index, Kind kind, const ValueRef &ref);
    void setSlot(Slot &slot, Kind kind, const ValueRef &ref);
    bool slotIsEmpty(Slot &slot);
    bool phoneIsEmpty(Slot &slot);
    const QString &slotText(Slot &slot);
    void placePhones(std::array<QString, 3> &phones);
    void resolveNames();
    QString sourceLines(const ParsedContact &c);
    void appendSourceText(QString &out, const ValueRef &ref, bool headOnly) const;
    // Whether the value's lines together exceed SourceLine::kLongLine.
    bool isLongLine(const ValueRef &ref) const;

    ValueRef chainedRef(qsizetype i, unsigned words);
    ValueRef foldedRef(qsizetype i, bool tabsToo, bool quotedPrintable);
    ValueRef quotedPrintableNoteRef(qsizetype i);
    qsizetype chainEnd(qsizetype j);
    qsizetype softBreakEnd(qsizetype j) const;
    qsizetype runEnd(qsizetype after, bool tabsToo);

    QString rawValue(const ValueRef &ref) const;
    QString foldedValue(const ValueRef &ref, bool decode) const;
    QString unfoldedValue(const ValueRef &ref) const;
    QString quotedPrintableNote(const ValueRef &ref) const;
    bool decodesToNothing(const ValueRef &ref) const;
    qsizetype semicolonBound(const ValueRef &ref);
    QString charsetOf(qsizetype line) const;
    QString decoded(const QString &raw, const ValueRef &ref) const;
    void noteFallback(qsizetype line, const QString &fallback) const;

    // The lines, heads cut by folds joined.
    HeadJoinedLines m_lines;
    const QChar m_csvSeparator;
    ReportCounter *m_report = nullptr;
    qsizetype m_pos = 0;
    bool m_countOnly = false; // CountRecords: walk the lines, build nothing
    bool m_open = false; // BEGIN:VCARD read, END:VCARD not yet
    int m_version = 0; // of the VERSION line read since the card began

    std::array<Slot, SlotCount> m_slots;
    std::vector<Phone> m_phones;
    // The lines the three phone fields and the name parts were read from.
    std::array<ValueRef, 3> m_phoneLine;
    ValueRef m_nameLine;
    // Lines no field takes, and field values a later line replaced or that
    // found no slot; kept in file order.
    std::vector<Slot> m_kept;
    std::array<QString, 5> m_nameParts; // family, given, additional, prefix, suffix
    std::vector<ValueRef> m_pendingNames;
    bool m_wholeNameEmpty = true;

    // Forward-only caches of continuation extents, so a run of lines that
    // continue one another is walked once, not once per line in it.
    qsizetype m_chainStart = -1, m_chainEnd = -1;
    qsizetype m_coveredUntil = -1; // the last line taken in by a value's soft breaks
    qsizetype m_runStart[2] = {-1, -1}, m_runEnd[2] = {-1, -1};
    // Semicolons in lines [0, k), built only when an older N line might
    // have to fill name parts a newer one lacks.
    std::vector<qsizetype> m_semicolons;
};

// All contacts of the lines, in order.
std::vector<ParsedContact> ParseVCardLines(const LineList &lines, QChar csvSeparator, ReportCounter *report = nullptr);
