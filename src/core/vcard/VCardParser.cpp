#include "core/vcard/VCardParser.h"

#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardValues.h"

#include <algorithm>

using namespace VCardLine;

VCardParser::VCardParser(const LineList &lines, QChar csvSeparator) : m_lines(lines), m_csvSeparator(csvSeparator)
{
}

qsizetype VCardParser::CountRecords(const LineList &lines)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (equalsUpper(lines.at(i), u"END:VCARD"))
            ++count;
    }
    return count;
}

bool VCardParser::next(ParsedContact &contact)
{
    const qsizetype n = m_lines.size();
    while (m_pos < n) {
        const qsizetype i = m_pos++;
        const QStringView line = m_lines.at(i);
        if (equalsUpper(line, u"BEGIN:VCARD")) {
            reset();
            continue;
        }
        if (startsWithUpper(line, u"FN;") || startsWithUpper(line, u"FN:")) {
            setSlot(FormattedName, Kind::FormattedName, chainedRef(i));
            continue;
        }
        if (startsWithUpper(line, u"N;") || startsWithUpper(line, u"N:")) {
            m_pendingNames.push_back(chainedRef(i));
            continue;
        }
        const unsigned words = nameWords(line);
        if (words & WordEmail)
            fillFirstEmpty(Email1, chainedRef(i));
        else if (containsUrlMarker(line))
            setSlot(Website, Kind::Plain, chainedRef(i));
        else if (words & WordPhoto)
            setSlot(Photo, Kind::Photo, foldedRef(i));
        else if (words & WordNote)
            setSlot(Notes, Kind::Note, foldedRef(i));
        else if (words & WordOrg)
            setSlot(Organization, Kind::Plain, chainedRef(i));
        else if (words & WordTitle)
            setSlot(Title, Kind::Plain, chainedRef(i));
        else if (words & WordRole)
            setSlot(Role, Kind::Plain, chainedRef(i));
        else if (words & WordGeo)
            setSlot(Geolocation, Kind::Plain, chainedRef(i));
        else if (words & WordRev)
            continue; // read and discarded: nothing depends on it
        else if (words & WordBday)
            setSlot(Birthday, Kind::Plain, chainedRef(i));
        else if (words & WordAdr)
            handleAddress(i, words);
        else if (words & WordTel)
            fillFirstEmpty(Phone1, chainedRef(i));
        else if (equalsUpper(line, u"END:VCARD")) {
            emitContact(contact);
            return true;
        }
    }
    return false;
}

void VCardParser::reset()
{
    for (Slot &slot : m_slots) {
        if (slot.state != Slot::State::Unset)
            slot = Slot();
    }
    for (QString &part : m_nameParts)
        part.clear();
    m_pendingNames.clear();
    m_wholeNameEmpty = true;
}

void VCardParser::handleAddress(qsizetype i, unsigned words)
{
    if (words & WordXAbAdr)
        return;
    const ValueRef ref = chainedRef(i);
    if (words & WordHome)
        setSlot(Address, Kind::Plain, ref);
    else if (words & WordWork)
        setSlot(AddressWork, Kind::Plain, ref);
    else if (slotIsEmpty(m_slots[Address]))
        setSlot(Address, Kind::Plain, ref);
    else
        setSlot(AddressWork, Kind::Plain, ref);
}

void VCardParser::fillFirstEmpty(int first, const ValueRef &ref)
{
    for (int k = first; k < first + 3; ++k) {
        if (slotIsEmpty(m_slots[size_t(k)])) {
            setSlot(k, Kind::Plain, ref);
            return;
        }
    }
}

void VCardParser::setSlot(int index, Kind kind, const ValueRef &ref)
{
    Slot &slot = m_slots[size_t(index)];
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

const QString &VCardParser::slotText(Slot &slot)
{
    if (slot.state != Slot::State::Pending)
        return slot.text;
    switch (slot.kind) {
    case Kind::Plain:
        slot.text = decoded(rawValue(slot.ref), slot.ref.line);
        break;
    case Kind::FormattedName:
        slot.text = decoded(rawValue(slot.ref), slot.ref.line);
        slot.text.replace(m_csvSeparator, u' ');
        slot.text.replace(u';', u' ');
        break;
    case Kind::Note:
        slot.text = foldedValue(slot.ref);
        if (slot.text.contains(u'\\')) {
            slot.text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
            slot.text.replace(QLatin1String("\\N"), QLatin1String("\r\n"));
        }
        break;
    case Kind::Photo:
        slot.text = foldedValue(slot.ref);
        break;
    }
    slot.state = Slot::State::Ready;
    return slot.text;
}

void VCardParser::emitContact(ParsedContact &c)
{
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
    for (size_t k = 0; k < 3; ++k) {
        c.phones[k] = CleanImportedValue(slotText(m_slots[Phone1 + k]));
        c.emails[k] = CleanImportedValue(slotText(m_slots[Email1 + k]));
    }
}

// The N lines since the last contact, newest first, give the name parts; a
// part the newest line lacks comes from an older line that has it, else
// it keeps the value it had.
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
            m_nameParts[k] = TrimControl(SemicolonsToSpaces(decoded(parts[k], it->line))).toString();
            open[k] = false;
        }
        while (firstOpen < open.size() && !open[firstOpen])
            ++firstOpen;
    }
    m_pendingNames.clear();
}

VCardParser::ValueRef VCardParser::chainedRef(qsizetype i)
{
    const QStringView line = m_lines.at(i);
    ValueRef ref {i, i, i};
    if (line.endsWith(u'=') && line.indexOf(u':') >= 0)
        ref.chainEnd = chainEnd(i);
    ref.tailEnd = runEnd(ref.chainEnd, true);
    return ref;
}

VCardParser::ValueRef VCardParser::foldedRef(qsizetype i)
{
    return ValueRef {i, i, runEnd(i, false)};
}

// The last line joined to line j by trailing "=": each line ending in "="
// takes the next one unless that is missing or blank.
qsizetype VCardParser::chainEnd(qsizetype j)
{
    if (j >= m_chainStart && j <= m_chainEnd)
        return m_chainEnd;
    qsizetype k = j;
    while (k + 1 < m_lines.size() && m_lines.at(k).endsWith(u'=') && !IsBlank(m_lines.at(k + 1)))
        ++k;
    m_chainStart = j;
    m_chainEnd = k;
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

QString VCardParser::foldedValue(const ValueRef &ref) const
{
    QString text = decoded(valueOf(m_lines.at(ref.line)).toString(), ref.line);
    for (qsizetype k = ref.line + 1; k <= ref.tailEnd; ++k) {
        text.append(QLatin1String("\r\n"));
        text.append(decoded(m_lines.at(k).mid(1).toString(), ref.line));
    }
    return text;
}

// Whether a plain value decodes to the empty text. Scanning stops at the
// first character that must survive decoding, which is never further than
// the next property line, so repeated checks stay linear.
bool VCardParser::decodesToNothing(const ValueRef &ref) const
{
    const auto survives = [](QStringView piece) {
        return std::any_of(piece.begin(), piece.end(), [](QChar c) { return !mayVanish(c); });
    };
    QStringView first = valueOf(m_lines.at(ref.line));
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

// Quoted-printable decoding in the charset of the value's own line.
QString VCardParser::decoded(const QString &raw, qsizetype line) const
{
    if (!raw.contains(u'='))
        return raw;
    return DecodeQuotedPrintableValue(raw, charsetOf(line));
}

std::vector<ParsedContact> ParseVCardLines(const LineList &lines, QChar csvSeparator)
{
    std::vector<ParsedContact> contacts;
    VCardParser parser(lines, csvSeparator);
    ParsedContact contact;
    while (parser.next(contact))
        contacts.push_back(contact);
    return contacts;
}
