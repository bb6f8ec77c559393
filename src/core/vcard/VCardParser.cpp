#include "core/vcard/VCardParser.h"

#include "core/report/ReportCounter.h"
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
        setSlot(Birthday, Kind::Plain, chainedRef(i, words));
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
            setSlot(k, Kind::Plain, ref);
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
        if (m_report)
            m_report->replaced(slot.ref.line, kNames[index]);
        if (!m_countOnly)
            keepSlot(slot);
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
        placed[k] = true;
    }
    for (size_t k = 0; k < m_phones.size(); ++k) {
        const auto open = std::find(filled.begin(), filled.end(), false);
        if (open == filled.end())
            break;
        if (placed[k] || m_phones[k].wanted != -1 || phoneIsEmpty(m_phones[k].value))
            continue;
        phones[size_t(open - filled.begin())] = CleanImportedValue(slotText(m_phones[k].value));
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
        if (newest)
            m_wholeNameEmpty = IsBlank(raw);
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

// Only a quoted-printable line continues on the next by a trailing "=";
// then lines that begin with a space or a tab are unfolded onto it.
VCardParser::ValueRef VCardParser::chainedRef(qsizetype i, unsigned words)
{
    const QStringView line = m_lines.at(i);
    const bool quotedPrintable = words & QuotedPrintable;
    ValueRef ref {i, i, i, quotedPrintable};
    ref.insideChain = i <= m_coveredUntil;
    if (quotedPrintable && line.endsWith(u'=') && line.indexOf(u':') >= 0) {
        ref.chainEnd = chainEnd(i);
        m_coveredUntil = std::max(m_coveredUntil, ref.chainEnd);
    }
    ref.tailEnd = runEnd(ref.chainEnd, true);
    return ref;
}

VCardParser::ValueRef VCardParser::foldedRef(qsizetype i, bool tabsToo, bool quotedPrintable)
{
    return ValueRef {i, i, runEnd(i, tabsToo), quotedPrintable};
}

// A quoted-printable note: its line and the lines its soft breaks take in,
// then each folded piece (a line that begins with a space) with the lines
// its own soft breaks take in.
VCardParser::ValueRef VCardParser::quotedPrintableNoteRef(qsizetype i)
{
    qsizetype k = softBreakEnd(i);
    while (k + 1 < m_lines.size() && startsWithBlank(m_lines.at(k + 1), false))
        k = softBreakEnd(k + 1);
    return ValueRef {i, i, k, true};
}

// The last line joined to line j by trailing "=": each line ending in "="
// takes the next one unless that is missing or blank.
qsizetype VCardParser::chainEnd(qsizetype j)
{
    if (j >= m_chainStart && j <= m_chainEnd)
        return m_chainEnd;
    const qsizetype k = softBreakEnd(j);
    m_chainStart = j;
    m_chainEnd = k;
    return k;
}

qsizetype VCardParser::softBreakEnd(qsizetype j) const
{
    qsizetype k = j;
    while (k + 1 < m_lines.size() && m_lines.at(k).endsWith(u'=') && !IsBlank(m_lines.at(k + 1)))
        ++k;
    return k;
}

// The last of the lines after `after` that begin with a space (or a tab).
qsizetype VCardParser::runEnd(qsizetype after, bool tabsToo)
{
    const int c = tabsToo ? 1 : 0;
    if (after + 1 >= m_runStart[c] && after + 1 <= m_runEnd[c])
        return m_runEnd[c];
    qsizetype m = after;
    while (m + 1 < m_lines.size() && startsWithBlank(m_lines.at(m + 1), tabsToo))
        ++m;
    if (m > after) {
        m_runStart[c] = after + 1;
        m_runEnd[c] = m;
    }
    return m;
}

QString VCardParser::rawValue(const ValueRef &ref) const
{
    QStringView first = valueOf(m_lines.at(ref.line));
    if (ref.chainEnd == ref.line && ref.tailEnd == ref.line)
        return first.toString();
    QString raw;
    if (ref.chainEnd > ref.line)
        first.chop(1);
    raw.append(first);
    for (qsizetype k = ref.line + 1; k <= ref.chainEnd; ++k) {
        QStringView piece = m_lines.at(k);
        if (k < ref.chainEnd)
            piece.chop(1);
        raw.append(piece);
    }
    for (qsizetype k = ref.chainEnd + 1; k <= ref.tailEnd; ++k)
        raw.append(m_lines.at(k).mid(1));
    return raw;
}

// The value of the first line, then each folded piece after CR LF; with
// `decode`, every piece decoded by itself in the first line's charset.
QString VCardParser::foldedValue(const ValueRef &ref, bool decode) const
{
    const QString charset = decode ? charsetOf(ref.line) : QString();
    QString fallback;
    const auto piece = [&](QStringView text) {
        return decode ? DecodeQuotedPrintableValue(text, charset, m_report ? &fallback : nullptr) : text.toString();
    };
    QString text = piece(valueOf(m_lines.at(ref.line)));
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        text.append(kCrLf);
        text.append(piece(m_lines.at(k).mid(1)));
    }
    noteFallback(ref.line, fallback);
    return text;
}

// The value of the first line with each continuation line appended less
// its first character: line breaks come only from "\n".
QString VCardParser::unfoldedValue(const ValueRef &ref) const
{
    QString text = valueOf(m_lines.at(ref.line)).toString();
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k)
        text.append(m_lines.at(k).mid(1));
    return text;
}

// Each piece joins its soft breaks (the "=" goes, the next line comes
// unchanged, even when it begins with a space) and is decoded by itself;
// pieces are joined by CR LF, and every line break decoded is CR LF.
QString VCardParser::quotedPrintableNote(const ValueRef &ref) const
{
    const QString charset = charsetOf(ref.line);
    QString fallback;
    QString text;
    qsizetype j = ref.line;
    while (j <= ref.tailEnd) {
        QString raw = (j == ref.line ? valueOf(m_lines.at(j)) : m_lines.at(j).mid(1)).toString();
        qsizetype k = j;
        while (k < ref.tailEnd && m_lines.at(k).endsWith(u'=') && !IsBlank(m_lines.at(k + 1))) {
            raw.chop(1);
            raw.append(m_lines.at(k + 1));
            ++k;
        }
        if (j > ref.line)
            text.append(kCrLf);
        text.append(DecodeQuotedPrintableNote(raw, charset, m_report ? &fallback : nullptr));
        j = k + 1;
    }
    noteFallback(ref.line, fallback);
    return LineBreaksToCrLf(text);
}

// Whether a value comes out as the empty text. Scanning stops at the first
// character that must survive, which is never further than the next
// property line, so repeated checks stay linear.
bool VCardParser::decodesToNothing(const ValueRef &ref) const
{
    QStringView first = valueOf(m_lines.at(ref.line));
    if (!ref.quotedPrintable) {
        if (!first.isEmpty())
            return false;
        for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
            if (m_lines.at(k).size() > 1)
                return false;
        }
        return true;
    }
    const auto survives = [](QStringView piece) {
        return std::any_of(piece.begin(), piece.end(), [](QChar c) { return !mayVanish(c); });
    };
    if (ref.chainEnd > ref.line)
        first.chop(1);
    if (survives(first))
        return false;
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        QStringView piece = k <= ref.chainEnd ? m_lines.at(k) : m_lines.at(k).mid(1);
        if (k < ref.chainEnd)
            piece.chop(1);
        if (survives(piece))
            return false;
    }
    return DecodeQuotedPrintableValue(rawValue(ref)).isEmpty();
}

// An upper bound of the ";" in a value: its part count is at most one more.
qsizetype VCardParser::semicolonBound(const ValueRef &ref)
{
    const qsizetype own = valueOf(m_lines.at(ref.line)).count(u';');
    if (ref.tailEnd - ref.line <= 64) {
        qsizetype count = own;
        for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k)
            count += m_lines.at(k).count(u';');
        return count;
    }
    if (m_semicolons.empty()) {
        m_semicolons.reserve(size_t(m_lines.size()) + 1);
        m_semicolons.push_back(0);
        for (qsizetype k = 0; k < m_lines.size(); ++k)
            m_semicolons.push_back(m_semicolons.back() + m_lines.at(k).count(u';'));
    }
    return own + m_semicolons[size_t(ref.tailEnd + 1)] - m_semicolons[size_t(ref.line + 1)];
}

// The CHARSET= parameter of a line: the first one in the part before the
// colon, up to the next ";".
QString VCardParser::charsetOf(qsizetype line) const
{
    const QStringView text = m_lines.at(line);
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return QString();
    QString name(colon, Qt::Uninitialized);
    for (qsizetype k = 0; k < colon; ++k)
        name[k] = QChar(asciiUpper(text[k].unicode()));
    const qsizetype at = name.indexOf(QLatin1String("CHARSET="));
    if (at < 0)
        return QString();
    const qsizetype start = at + 8;
    const qsizetype end = name.indexOf(u';', start);
    return name.mid(start, end < 0 ? -1 : end - start);
}

// A value of a line that declares quoted-printable, decoded in its line's
// charset; a decoded line break becomes a space, so no one-line value holds
// a control character. Other values stay exactly as written.
QString VCardParser::decoded(const QString &raw, const ValueRef &ref) const
{
    if (!ref.quotedPrintable || !raw.contains(u'='))
        return raw;
    QString fallback;
    QString text
        = LineBreaksToSpaces(DecodeQuotedPrintableValue(raw, charsetOf(ref.line), m_report ? &fallback : nullptr));
    noteFallback(ref.line, fallback);
    return text;
}

void VCardParser::noteFallback(qsizetype line, const QString &fallback) const
{
    if (m_report && !fallback.isEmpty())
        m_report->fallback(line, fallback);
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
