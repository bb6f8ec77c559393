#include "core/vcard/VCardParser.h"

#include "core/vcard/ReportCounter.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardValues.h"

#include <algorithm>

using namespace VCardLine;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

enum class Property {
    Ignored,
    Begin,
    End,
    FormattedName,
    Name,
    Email,
    Website,
    Photo,
    Note,
    Organization,
    Title,
    Role,
    Geolocation,
    Revision,
    Birthday,
    Address,
    Phone,
};

// A line is a field's property only when its name (group prefix removed)
// equals the field's name, in any ASCII letter case. BEGIN and END count
// only as the whole lines BEGIN:VCARD and END:VCARD.
Property classify(QStringView line, QStringView name)
{
    static constexpr struct {
        const char16_t *name;
        Property property;
    } kNames[] = {{u"FN", Property::FormattedName}, {u"N", Property::Name}, {u"EMAIL", Property::Email},
        {u"URL", Property::Website}, {u"PHOTO", Property::Photo}, {u"NOTE", Property::Note},
        {u"ORG", Property::Organization}, {u"TITLE", Property::Title}, {u"ROLE", Property::Role},
        {u"GEO", Property::Geolocation}, {u"REV", Property::Revision}, {u"BDAY", Property::Birthday},
        {u"ADR", Property::Address}, {u"TEL", Property::Phone}};
    if (name.size() > 5)
        return Property::Ignored;
    if (equalsUpper(line, u"BEGIN:VCARD"))
        return Property::Begin;
    if (equalsUpper(line, u"END:VCARD"))
        return Property::End;
    for (const auto &entry : kNames) {
        if (equalsUpper(name, entry.name))
            return entry.property;
    }
    return Property::Ignored;
}

// BEGIN:VCARD or END:VCARD, in any letter case.
bool mayStartCard(QStringView line)
{
    return line.size() == 9 || line.size() == 11;
}

// A quick test that holds for every line whose name part contains
// "QUOTED-PRINTABLE" (ASCII letters in any case): Unicode case folding
// matches all that ASCII folding does.
bool mayBeQuotedPrintable(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    return colon >= 16 && line.left(colon).contains(u"QUOTED-PRINTABLE", Qt::CaseInsensitive);
}

// A photo given by its address (VALUE=URI or URL, or a web address as the
// value) holds no image to store.
bool isLinkedPhoto(const Head &head, QStringView line)
{
    bool linked = false;
    forEachParam(head.params, [&linked](QStringView name, QStringView value) {
        if (equalsUpper(name, u"VALUE") && (equalsUpper(value, u"URI") || equalsUpper(value, u"URL")))
            linked = true;
    });
    const QStringView value = TrimControl(line.mid(head.colon + 1));
    return linked || startsWithUpper(value, u"HTTP:") || startsWithUpper(value, u"HTTPS:");
}

// Lines of the card's frame that the writer makes anew.
bool isStructural(QStringView name)
{
    for (QStringView word : {u"BEGIN", u"END", u"VERSION", u"PRODID", u"REV"}) {
        if (equalsUpper(name, word))
            return true;
    }
    return false;
}

// A birthday as stored: a text birthday (VALUE=text) unescaped in 3.0 and
// 4.0; a date in the basic form ("19800322", "--0322") in the extended
// form, so a date is stored one way whichever version wrote it.
QString birthdayText(const QString &raw, QStringView params, bool escapes)
{
    bool text = false;
    forEachParam(params, [&text](QStringView name, QStringView value) {
        if (equalsUpper(name, u"VALUE") && equalsUpper(value, u"TEXT"))
            text = true;
    });
    if (text)
        return escapes ? UnescapeText(raw, u" ", true) : raw;
    const auto digits = [&raw](qsizetype from) {
        for (qsizetype i = from; i < raw.size(); ++i) {
            if (!raw[i].isDigit() || raw[i].unicode() > u'9')
                return false;
        }
        return true;
    };
    if (raw.size() == 8 && digits(0))
        return raw.first(4) + u'-' + raw.sliced(4, 2) + u'-' + raw.sliced(6);
    if (raw.size() == 6 && raw.startsWith(QLatin1String("--")) && digits(2))
        return raw.first(4) + u'-' + raw.sliced(4);
    return raw;
}

// A phone value written as a "tel:" address loses that prefix.
QString withoutTelPrefix(const QString &text)
{
    const QStringView v = TrimControl(text);
    if (!startsWithUpper(v, u"TEL:"))
        return text;
    return v.mid(4).toString();
}

} // namespace

VCardParser::VCardParser(const LineList &lines, QChar csvSeparator) : m_lines(lines), m_csvSeparator(csvSeparator)
{
}

qsizetype VCardParser::CountRecords(const LineList &lines)
{
    VCardParser parser(lines, u',');
    parser.m_countOnly = true;
    ParsedContact unused;
    qsizetype count = 0;
    while (parser.next(unused))
        ++count;
    return count;
}

qsizetype VCardParser::CountCardBounds(const LineList &lines)
{
    qsizetype count = 0;
    bool open = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        if (equalsUpper(line, u"BEGIN:VCARD")) {
            count += open ? 1 : 0;
            open = true;
        } else if (equalsUpper(line, u"END:VCARD")) {
            ++count;
            open = false;
        }
    }
    return count + (open ? 1 : 0);
}

bool VCardParser::next(ParsedContact &contact)
{
    const qsizetype n = m_lines.size();
    while (m_pos < n) {
        const qsizetype i = m_pos++;
        const QStringView line = m_lines.at(i);
        if (startsWithBlank(line, true))
            continue; // continues the line before: that property took it in
        if (m_countOnly && !mayStartCard(line) && !mayBeQuotedPrintable(line))
            continue; // counting needs only card bounds and the lines notes take
        const Head head = headOf(line);
        auto property = head.colon < 0 ? Property::Ignored : classify(line, head.name);
        if (property == Property::Photo && isLinkedPhoto(head, line))
            property = Property::Ignored;
        const unsigned words = property == Property::Ignored ? 0u : typeWords(head.params);
        switch (property) {
        case Property::Begin:
            if (m_open) {
                // The card before was never closed: keep it, then read this
                // line again to start the next one.
                m_pos = i;
                m_open = false;
                emitContact(contact, i - 1);
                return true;
            }
            reset();
            m_open = true;
            break;
        case Property::End:
            m_open = false;
            emitContact(contact, i);
            return true;
        case Property::Note:
            readNote(i, words);
            break;
        case Property::Ignored:
            if (const int version = versionOf(line))
                m_version = version;
            else if (i > m_chainStart && i <= m_chainEnd)
                break; // soft-break lines belong to the value before
            else if (head.colon > 0 && !head.name.isEmpty()) {
                if (!m_countOnly && !isStructural(head.name))
                    keepLine(i, head.name, head.params);
            } else if (m_report)
                m_report->unclassified(i, line);
            break;
        case Property::Revision:
            break; // read and discarded: nothing depends on it
        default:
            if (!m_countOnly)
                readProperty(int(property), i, words);
            break;
        }
    }
    if (m_open) {
        m_open = false;
        emitContact(contact, n - 1);
        return true;
    }
    return false;
}

void VCardParser::readProperty(int property, qsizetype i, unsigned words)
{
    switch (Property(property)) {
    case Property::FormattedName:
        setSlot(FormattedName, Kind::FormattedName, chainedRef(i, words));
        break;
    case Property::Name:
        m_pendingNames.push_back(chainedRef(i, words));
        break;
    case Property::Email:
        fillFirstEmpty(Email1, chainedRef(i, words));
        break;
    case Property::Website:
        setSlot(Website, Kind::Url, chainedRef(i, words));
        break;
    case Property::Photo:
        setSlot(Photo, Kind::Photo, foldedRef(i, false, words & QuotedPrintable));
        break;
    case Property::Organization:
        setSlot(Organization, Kind::Text, chainedRef(i, words));
        break;
    case Property::Title:
        setSlot(Title, Kind::Text, chainedRef(i, words));
        break;
    case Property::Role:
        setSlot(Role, Kind::Text, chainedRef(i, words));
        break;
    case Property::Geolocation:
        setSlot(Geolocation, Kind::Plain, chainedRef(i, words));
        break;
    case Property::Birthday:
        setSlot(Birthday, Kind::Birthday, chainedRef(i, words));
        break;
    case Property::Address:
        handleAddress(i, words);
        break;
    case Property::Phone:
        readPhone(i, words);
        break;
    default:
        break;
    }
}

// How a note continues is decided when its line is read: quoted-printable
// notes by their soft breaks, plain ones by the card's version so far. The
// lines a quoted-printable note takes in are note text, never properties.
void VCardParser::readNote(qsizetype i, unsigned words)
{
    if (words & QuotedPrintable) {
        const ValueRef ref = quotedPrintableNoteRef(i);
        m_pos = ref.tailEnd + 1;
        if (!m_countOnly)
            setSlot(Notes, Kind::NoteQuotedPrintable, ref);
        return;
    }
    if (m_countOnly)
        return;
    if (m_version == 30 || m_version == 40)
        setSlot(Notes, Kind::NoteUnfolded, foldedRef(i, true, false));
    else
        setSlot(Notes, Kind::NoteFolded, foldedRef(i, false, false));
}

// A FAX or PAGER number asks for no slot; otherwise CELL or MOBILE asks for
// the first, HOME for the second, WORK for the third. Slots are given out
// when the card ends (placePhones).
void VCardParser::readPhone(qsizetype i, unsigned words)
{
    Phone phone;
    if (words & (TypeFax | TypePager | TypeIsdn | TypeModem | TypeBbs))
        phone.wanted = Phone::kNeverPlaced;
    else {
        if (words & TypeCell)
            phone.wanted = 0;
        else if (words & TypeHome)
            phone.wanted = 1;
        else if (words & TypeWork)
            phone.wanted = 2;
    }
    setSlot(phone.value, Kind::Phone, chainedRef(i, words));
    m_phones.push_back(std::move(phone));
}

void VCardParser::reset()
{
    for (Slot &slot : m_slots) {
        if (slot.state != Slot::State::Unset)
            slot = Slot();
    }
    m_phones.clear();
    m_phoneLine.fill(ValueRef());
    m_nameLine = ValueRef();
    m_kept.clear();
    m_coveredUntil = -1;
    for (QString &part : m_nameParts)
        part.clear();
    m_pendingNames.clear();
    m_wholeNameEmpty = true;
    m_version = 0;
}

void VCardParser::handleAddress(qsizetype i, unsigned words)
{
    const ValueRef ref = chainedRef(i, words);
    if (words & TypeHome)
        setSlot(Address, Kind::Address, ref);
    else if (words & TypeWork)
        setSlot(AddressWork, Kind::Address, ref);
    else if (slotIsEmpty(m_slots[Address]))
        setSlot(Address, Kind::Address, ref);
    else
        setSlot(AddressWork, Kind::Address, ref);
}

void VCardParser::fillFirstEmpty(int first, const ValueRef &ref)
{
    for (int k = first; k < first + 3; ++k) {
        if (slotIsEmpty(m_slots[size_t(k)])) {
            setSlot(k, Kind::Email, ref);
            return;
        }
    }
    if (!ref.insideChain && !decodesToNothing(ref)) {
        Slot overflow;
        setSlot(overflow, Kind::Plain, ref);
        keepSlot(overflow);
    }
}

void VCardParser::setSlot(int index, Kind kind, const ValueRef &ref)
{
    static constexpr const char16_t *kNames[SlotCount] = {u"FN", u"URL", u"ORG", u"TITLE", u"ROLE", u"GEO", u"BDAY",
        u"ADR", u"ADR", u"NOTE", u"PHOTO", u"EMAIL", u"EMAIL", u"EMAIL"};
    Slot &slot = m_slots[size_t(index)];
    if (slot.state != Slot::State::Unset && !slotIsEmpty(slot)) {
        // The first value stays in the field, as other readers show it; a
        // later one of the same field is kept as a line after it.
        if (decodesToNothing(ref))
            return;
        if (m_report)
            m_report->replaced(ref.line, kNames[index]);
        if (!m_countOnly) {
            Slot later;
            setSlot(later, kind, ref);
            keepSlot(later);
        }
        return;
    }
    setSlot(slot, kind, ref);
}

void VCardParser::setSlot(Slot &slot, Kind kind, const ValueRef &ref)
{
    slot.state = Slot::State::Pending;
    slot.kind = kind;
    slot.ref = ref;
    slot.empty = -1;
    slot.text.clear();
}

bool VCardParser::slotIsEmpty(Slot &slot)
{
    switch (slot.state) {
    case Slot::State::Unset:
        return true;
    case Slot::State::Ready:
        return slot.text.isEmpty();
    case Slot::State::Pending:
        break;
    }
    if (slot.empty < 0)
        slot.empty = decodesToNothing(slot.ref) ? 1 : 0;
    return slot.empty == 1;
}

// A number is empty when its value is, or when it holds nothing but the
// "tel:" prefix; only such values are worked out here.
bool VCardParser::phoneIsEmpty(Slot &slot)
{
    if (slotIsEmpty(slot))
        return true;
    if (slot.state == Slot::State::Pending
        && !startsWithUpper(TrimControl(valueOf(m_lines.at(slot.ref.line))), u"TEL:"))
        return false;
    return slotText(slot).isEmpty();
}

const QString &VCardParser::slotText(Slot &slot)
{
    if (slot.state != Slot::State::Pending)
        return slot.text;
    const ValueRef &ref = slot.ref;
    // 3.0 and 4.0 writers escape a colon too ("http\://" from some
    // address books); 2.1 has no such escape.
    const bool colons = m_version == 30 || m_version == 40;
    switch (slot.kind) {
    case Kind::Plain:
        slot.text = decoded(rawValue(ref), ref);
        break;
    case Kind::Email:
        slot.text = decoded(rawValue(ref), ref);
        if (colons)
            slot.text = UnescapeText(slot.text, u" ", true);
        break;
    case Kind::Birthday:
        slot.text = birthdayText(decoded(rawValue(ref), ref), headOf(m_lines.at(ref.line)).params, colons);
        break;
    case Kind::Url:
        slot.text = decoded(rawValue(ref), ref);
        if (colons)
            slot.text.replace(QLatin1String("\\:"), QLatin1String(":"));
        break;
    case Kind::Phone:
        slot.text = withoutTelPrefix(decoded(rawValue(ref), ref));
        break;
    case Kind::Text:
        slot.text = UnescapeText(decoded(rawValue(ref), ref), u" ", colons);
        break;
    case Kind::FormattedName:
        slot.text = UnescapeText(decoded(rawValue(ref), ref), u" ", colons);
        slot.text.replace(m_csvSeparator, u' ');
        slot.text.replace(u';', u' ');
        break;
    case Kind::Address:
        slot.text = UnescapeAddress(decoded(rawValue(ref), ref), colons);
        break;
    case Kind::NoteQuotedPrintable:
        slot.text = UnescapeText(quotedPrintableNote(ref), kCrLf, colons);
        break;
    case Kind::NoteFolded:
        slot.text = UnescapeText(foldedValue(ref, false), kCrLf, colons);
        break;
    case Kind::NoteUnfolded:
        slot.text = UnescapeText(unfoldedValue(ref), kCrLf, colons);
        break;
    case Kind::Photo:
        slot.text = PhotoFromDataUri(foldedValue(ref, ref.quotedPrintable));
        break;
    }
    slot.state = Slot::State::Ready;
    return slot.text;
}

// Numbers that ask for a slot take it while it is empty, in file order;
// then the untyped ones take the first empty slot in file order. The rest
// (fax and the like, a typed number whose slot is taken, numbers past the
// slots) are kept as lines. Untyped numbers thus fill the slots in file
// order.
void VCardParser::placePhones(std::array<QString, 3> &phones)
{
    std::array<bool, 3> filled {};
    std::vector<bool> placed(m_phones.size());
    for (size_t k = 0; k < m_phones.size(); ++k) {
        Phone &phone = m_phones[k];
        if (phone.wanted < 0 || filled[size_t(phone.wanted)] || phoneIsEmpty(phone.value))
            continue;
        phones[size_t(phone.wanted)] = CleanImportedValue(slotText(phone.value));
        filled[size_t(phone.wanted)] = true;
        m_phoneLine[size_t(phone.wanted)] = phone.value.ref;
        placed[k] = true;
    }
    for (size_t k = 0; k < m_phones.size(); ++k) {
        const auto open = std::find(filled.begin(), filled.end(), false);
        if (open == filled.end())
            break;
        if (placed[k] || m_phones[k].wanted != -1 || phoneIsEmpty(m_phones[k].value))
            continue;
        phones[size_t(open - filled.begin())] = CleanImportedValue(slotText(m_phones[k].value));
        m_phoneLine[size_t(open - filled.begin())] = m_phones[k].value.ref;
        *open = true;
        placed[k] = true;
    }
    for (size_t k = 0; k < m_phones.size(); ++k) {
        if (!placed[k] && !m_phones[k].value.ref.insideChain && !phoneIsEmpty(m_phones[k].value))
            keepSlot(m_phones[k].value);
    }
}

// The working set is emptied after every card, so a card without
// BEGIN:VCARD never inherits another contact's values.
void VCardParser::emitContact(ParsedContact &c, qsizetype lastLine)
{
    c.endLine.index = lastLine;
    if (m_countOnly) {
        reset();
        return;
    }
    resolveNames();
    const QString formattedName = TrimControl(slotText(m_slots[FormattedName])).toString();
    if (m_wholeNameEmpty)
        m_nameParts[1] = formattedName;

    c.formattedName = CleanImportedValue(formattedName);
    c.lastName = CleanImportedValue(m_nameParts[0]);
    c.firstName = CleanImportedValue(m_nameParts[1]);
    c.middleName = CleanImportedValue(m_nameParts[2]);
    c.prefix = CleanImportedValue(m_nameParts[3]);
    c.suffix = CleanImportedValue(m_nameParts[4]);
    c.website = CleanImportedValue(slotText(m_slots[Website]));
    c.organization = CleanImportedValue(slotText(m_slots[Organization]));
    c.title = CleanImportedValue(slotText(m_slots[Title]));
    c.role = CleanImportedValue(slotText(m_slots[Role]));
    c.geolocation = CleanImportedValue(slotText(m_slots[Geolocation]));
    c.birthday = CleanImportedValue(slotText(m_slots[Birthday]));
    c.address = CleanImportedValue(slotText(m_slots[Address]));
    c.addressWork = CleanImportedValue(slotText(m_slots[AddressWork]));
    c.notes = CleanImportedValue(slotText(m_slots[Notes]));
    c.photo = CleanImportedValue(slotText(m_slots[Photo]));
    c.phones = {};
    placePhones(c.phones);
    for (size_t k = 0; k < 3; ++k)
        c.emails[k] = CleanImportedValue(slotText(m_slots[Email1 + k]));
    c.otherProperties = keptLines(c);
    c.sourceLines.stored = sourceLines(c);
    reset();
}

// The N lines since the card began, newest first, give the name parts; a
// part the newest line lacks comes from an older line that has it.
void VCardParser::resolveNames()
{
    if (m_pendingNames.empty())
        return;
    std::array<bool, 5> open;
    open.fill(true);
    size_t firstOpen = 0;
    for (auto it = m_pendingNames.rbegin(); it != m_pendingNames.rend() && firstOpen < open.size(); ++it) {
        const bool newest = it == m_pendingNames.rbegin();
        if (!newest && semicolonBound(*it) < qsizetype(firstOpen))
            continue;
        const QString raw = rawValue(*it);
        if (newest) {
            m_wholeNameEmpty = IsBlank(raw);
            // Parts that older N lines fill in are on no one line.
            if (m_pendingNames.size() == 1)
                m_nameLine = *it;
        }
        const std::vector<QString> parts = splitNameParts(raw, open.size());
        for (size_t k = firstOpen; k < parts.size(); ++k) {
            if (!open[k])
                continue;
            const QString part = UnescapeText(decoded(parts[k], *it), u" ", m_version == 30 || m_version == 40);
            m_nameParts[k] = TrimControl(SemicolonsToSpaces(part)).toString();
            open[k] = false;
        }
        while (firstOpen < open.size() && !open[firstOpen])
            ++firstOpen;
    }
    m_pendingNames.clear();
}

std::vector<ParsedContact> ParseVCardLines(const LineList &lines, QChar csvSeparator, ReportCounter *report)
{
    std::vector<ParsedContact> contacts;
    VCardParser parser(lines, csvSeparator);
    parser.setReport(report);
    ParsedContact contact;
    while (parser.next(contact))
        contacts.push_back(contact);
    return contacts;
}
