/*
 * Builds the vCard text of one contact in version 2.1, 3.0 or 4.0 from its stored field values,
 * reusing the lines recorded from an imported card where a value still matches them. emitContact
 * walks a fixed line order and hands every entry to a sink as a head and a tail; the two
 * AppendContact overloads and ContactEntries differ only in the sink they pass. Each field line is
 * described by a Field, and emitSourced chooses between the source line verbatim, the source
 * line's head with a new value, or the writer's own prefix. Kept properties are written right
 * after the field line of the same name, photos last.
 */
#include "core/vcard/VCardWriter.h"

#include "core/model/InfoTypes.h"
#include "core/vcard/KeptLineWriter.h"
#include "core/vcard/KeptName.h"
#include "core/vcard/QuotedPrintable.h"
#include "core/vcard/SourceLineWriter.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardValues.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The tail of every quoted-printable prefix; emitSourced tests a prefix for it and chops its
// length off to insert parameters before it.
const QString kQpParams = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");
const QString kCrLf = QStringLiteral("\r\n");

// The index of an information type by name, as InfoTypes knows it.
int typeIndex(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

// Type indices looked up once and shared through types(). The order of `props` matters: props[i]
// is written with m_prefixes[i + 1], so props[3] (Email1) takes the fifth name of plainNames,
// "EMAIL".
struct Types {
    int first = typeIndex("FirstName");
    int middle = typeIndex("MiddleName");
    int last = typeIndex("LastName");
    int prefix = typeIndex("Prefix");
    int suffix = typeIndex("Suffix");
    int notes = typeIndex("Notes");
    int photo = typeIndex("Photo");
    int organization = typeIndex("Organization");
    int title = typeIndex("Title");
    int role = typeIndex("Role");
    int other = typeIndex("OtherProperties");
    int sources = typeIndex("SourceLines");
    int address = typeIndex("Address");
    int addressWork = typeIndex("AddressWork");
    // The values of the property lines after FN, in file order.
    std::array<int, 14> props = {
        typeIndex("Phone1"),
        typeIndex("Phone2"),
        typeIndex("Phone3"),
        typeIndex("Email1"),
        typeIndex("Email2"),
        typeIndex("Email3"),
        typeIndex("Organization"),
        typeIndex("Address"),
        typeIndex("AddressWork"),
        typeIndex("Birthday"),
        typeIndex("Website"),
        typeIndex("Title"),
        typeIndex("Role"),
        typeIndex("Geolocation"),
    };
};

// A function-local static, built on the first call; C++ makes that initialization thread-safe.
const Types &types()
{
    static const Types t;
    return t;
}

// Property names after N, in file order: FN, then the lines of `props`.
// The TEL, EMAIL and ADR parameters depend on the version; the others do
// not. 3.0 and 4.0 have no bare type words.
std::array<QString, 15> plainNames(VCardVersion version)
{
    // 2.1 writes bare type words ("TEL;CELL"), the others TYPE= parameters ("TEL;TYPE=CELL").
    const bool v21 = version == VCardVersion::V21;
    const bool v40 = version == VCardVersion::V40;
    const QString email = v40 ? QStringLiteral("EMAIL;TYPE=OTHER;TYPE=INTERNET") : QStringLiteral("EMAIL");
    return {
        QStringLiteral("FN"),
        v21 ? QStringLiteral("TEL;CELL") : QStringLiteral("TEL;TYPE=CELL"),
        v21 ? QStringLiteral("TEL;HOME") : QStringLiteral("TEL;TYPE=HOME"),
        v21 ? QStringLiteral("TEL;WORK") : QStringLiteral("TEL;TYPE=WORK"),
        email,
        email,
        email,
        QStringLiteral("ORG"),
        v21 ? QStringLiteral("ADR;HOME") : QStringLiteral("ADR;TYPE=HOME"),
        v21 ? QStringLiteral("ADR;WORK") : QStringLiteral("ADR;TYPE=WORK"),
        QStringLiteral("BDAY"),
        QStringLiteral("URL"),
        QStringLiteral("TITLE"),
        QStringLiteral("ROLE"),
        QStringLiteral("GEO"),
    };
}

// The property name of a one-value field among `props`; nullptr for TEL
// and EMAIL, whose lines fill slots in order.
const char16_t *singleFieldName(int type)
{
    // Birthday, Website and Geolocation have no named member in Types, so they are matched through
    // props[9], props[10] and props[13].
    const Types &t = types();
    if (type == t.organization)
        return u"ORG";
    if (type == t.address || type == t.addressWork)
        return u"ADR";
    if (type == t.title)
        return u"TITLE";
    if (type == t.role)
        return u"ROLE";
    if (type == t.props[9])
        return u"BDAY";
    if (type == t.props[10])
        return u"URL";
    if (type == t.props[13])
        return u"GEO";
    return nullptr;
}

// Any code above 0x7E counts as non-ASCII; control characters below 0x20 pass as ASCII.
bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// A component of a structured value as the field holds it once read.
QString componentRead(QStringView raw, bool address)
{
    // Repeats the import's reading of one component, so that componentsValue compares a raw
    // component with the stored one on equal terms.
    const QString text = raw.toString();
    if (address)
        return CleanImportedValue(UnescapeAddress(text, true));
    return CleanImportedValue(TrimControl(SemicolonsToSpaces(UnescapeText(text, u" ", true))));
}

// A structured value over the components of its source line: a component
// the field still holds as read is written as the line had it (a ","
// list stays a list, a "\n" a line break), the others escaped anew.
QString componentsValue(QStringView raw, const QStringList &stored, bool address)
{
    // Loops over the stored parts: raw parts beyond stored.size() are dropped, and stored parts
    // with no raw counterpart are escaped anew. Example: raw "Doe;John,Jack" with stored {"Doe",
    // "John,Jack"} is written unchanged, since both components read back equal; stored {"Doe",
    // "Jon"} gives "Doe;Jon" with "Jon" escaped.
    const QList<QStringView> parts = SourceLineWriter::rawComponents(raw);
    QString out;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (i > 0)
            out += u';';
        if (i < parts.size() && componentRead(parts[i], address) == stored[i])
            out += parts[i];
        else
            out += VCardEscape::text(VCardEscape::oneLine(stored[i]));
    }
    return out;
}

// The stored parts, where a part still reads as its source line had it
// taking back the line breaks that storing flattened. Empty when no such
// part holds a break: the stored parts are then the whole story.
QStringList partsWithLineBreaks(const SourceLineWriter::Line &line, const QStringList &stored, bool address)
{
    // A source part is used only when it holds a line break and, once its breaks become spaces and
    // it is cleaned, equals the stored part; the loop stops at the shorter list.
    const QStringList source = SourceLineWriter::partsWithLineBreaks(line, address);
    QStringList parts = stored;
    bool breaks = false;
    for (qsizetype i = 0; i < parts.size() && i < source.size(); ++i) {
        if (!source[i].contains(u'\n') || CleanImportedValue(LineBreaksToSpaces(source[i])) != stored[i])
            continue;
        parts[i] = source[i];
        breaks = true;
    }
    return breaks ? parts : QStringList();
}

} // namespace

// Quoted-printable is forced off for 4.0, and escaping is on for 3.0 and 4.0. The prefixes are
// built once, e.g. 3.0 plain gives "TEL;TYPE=CELL:", while 2.1 with quoted-printable gives
// "TEL;CELL;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:".
VCardWriter::VCardWriter(VCardVersion version, bool quotedPrintable)
    : m_version(version), m_qp(quotedPrintable && version != VCardVersion::V40), m_escape(version != VCardVersion::V21)
{
    const auto names = plainNames(version);
    for (size_t i = 0; i < names.size(); ++i)
        m_prefixes[i] = names[i] + (m_qp ? kQpParams : QStringLiteral(":"));
}

VCardVersion VCardWriter::VersionForSelector(const QString &formatName)
{
    if (formatName == QLatin1String("VCF4.0"))
        return VCardVersion::V40;
    if (formatName == QLatin1String("VCF3.0"))
        return VCardVersion::V30;
    return VCardVersion::V21;
}

QString VCardWriter::textValue(const QString &value) const
{
    // Line breaks are flattened before escaping; quoted-printable encoding comes last, over the
    // escaped text.
    const QString line = VCardEscape::oneLine(value);
    const QString text = m_escape ? VCardEscape::text(line) : VCardEscape::doubledBackslashes(line);
    return m_qp ? encodeQuotedPrintable(text) : text;
}

QString VCardWriter::structuredValue(const QString &value) const
{
    const QString line = VCardEscape::oneLine(value);
    const QString text = m_escape ? VCardEscape::structured(line) : VCardEscape::doubledBackslashes(line);
    return m_qp ? encodeQuotedPrintable(text) : text;
}

// `qp` is in and out: it arrives as the prefix says and may be raised here, so the caller's head
// then gets the quoted-printable parameters.
QString VCardWriter::partsValue(const QStringList &parts, bool &qp) const
{
    QString text;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += u';';
        // Without escaping (2.1), every break is first made CR LF, which the quoted-printable
        // encoding below then carries.
        text += m_escape ? VCardEscape::text(parts[i]) : VCardEscape::doubledBackslashes(LineBreaksToCrLf(parts[i]));
    }
    // 2.1 holds a line break only quoted-printable.
    if (!m_escape && text.contains(u'\n'))
        qp = true;
    return qp ? encodeQuotedPrintable(text) : text;
}

// No escaping at all: the value only loses its line breaks and is encoded when quoted-printable.
QString VCardWriter::plainValue(const QString &value) const
{
    const QString text = VCardEscape::oneLine(value);
    return m_qp ? encodeQuotedPrintable(text) : text;
}

std::vector<VCardProperty> VCardWriter::keptProperties(const QString &stored)
{
    std::vector<VCardProperty> kept;
    // An empty stored text gives no kept lines without calling Split.
    if (stored.isEmpty())
        return kept;
    const QStringList lines = KeptLines::Split(stored);
    kept.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        kept.push_back(VCardProperty::FromLine(line));
    return kept;
}

// Every own-name line is removed, matching or not; the first whose fingerprint equals the name
// fields gives the name. The fingerprint is computed only once such a line is found.
QString VCardWriter::takeOwnName(std::vector<VCardProperty> &kept, const ContactValues &values)
{
    const Types &t = types();
    QString own;
    QString fingerprint;
    for (auto it = kept.begin(); it != kept.end();) {
        if (!KeptName::IsOwnName(*it)) {
            ++it;
            continue;
        }
        if (fingerprint.isNull())
            fingerprint = KeptName::Fingerprint(
                {values[t.first], values[t.middle], values[t.last], values[t.prefix], values[t.suffix]});
        if (own.isNull() && KeptName::FingerprintOf(*it) == fingerprint)
            own = KeptName::NameOf(*it);
        it = kept.erase(it);
    }
    return own;
}

// Example: "1980-03-22" gives "19800322", "--03-22" gives "--0322"; a value already in a basic
// form such as "19800322T1200Z" is returned as it is; anything else gives a null text, which
// emitField writes as text.
QString VCardWriter::BirthdayDate40(const QString &value)
{
    static const QRegularExpression extended(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression monthDay(QStringLiteral("^--(\\d{2})-(\\d{2})$"));
    static const QRegularExpression basic(QStringLiteral(
        "^(\\d{8}(T\\d{2}(\\d{2}(\\d{2})?)?(Z|[+-]\\d{2}(\\d{2})?)?)?|\\d{4}(-\\d{2})?|--\\d{4}|--\\d{2}|---\\d{2})$"));
    if (const QRegularExpressionMatch m = extended.match(value); m.hasMatch())
        return m.captured(1) + m.captured(2) + m.captured(3);
    if (const QRegularExpressionMatch m = monthDay.match(value); m.hasMatch())
        return QStringLiteral("--") + m.captured(1) + m.captured(2);
    if (basic.match(value).hasMatch())
        return value;
    return QString();
}

QString VCardWriter::takeLabel(std::vector<VCardProperty> &kept, bool work) const
{
    // 4.0 has no LABEL property: a delivery label is the LABEL parameter
    // of the address it belongs to.
    if (m_version != VCardVersion::V40)
        return QString();
    // A LABEL fits when it has this address's type, or neither HOME nor WORK; the first fitting
    // one in kept order is taken.
    const auto fits = [work](const VCardProperty &p) {
        return p.is(u"LABEL") && (p.hasType(work ? u"WORK" : u"HOME") || !(p.hasType(u"WORK") || p.hasType(u"HOME")));
    };
    const auto it = std::find_if(kept.begin(), kept.end(), fits);
    if (it == kept.end())
        return QString();
    // A parameter value holds no line break, no double quote: RFC 6868
    // writes them "^n" and "^'"; a backslash escape stays as written.
    QString text = UnescapeText(it->value, u"\n", true);
    // "^" is doubled first, so the "^n" and "^'" added after it are not doubled again: "a^b", a
    // break, "c" gives "a^^b^nc".
    text.replace(u'^', QLatin1String("^^")).replace(u'\n', QLatin1String("^n")).replace(u'"', QLatin1String("^'"));
    // Removed from the kept lines so it is not written a second time as a line of its own.
    kept.erase(it);
    return QStringLiteral(";LABEL=\"") + text + u'"';
}

// `head` comes without its colon; a head that already names a CHARSET keeps it.
QString VCardWriter::withCharset(const QString &head, const QString &value) const
{
    // 2.1 assumes ASCII: 8-bit text says which charset it is in.
    if (m_version == VCardVersion::V21 && !isAscii(value)
        && !head.contains(QLatin1String(";CHARSET="), Qt::CaseInsensitive))
        return head + QStringLiteral(";CHARSET=UTF-8:");
    return head + u':';
}

template <typename Sink>
void VCardWriter::emitSourced(Sink &&entry, SourceLineWriter &sources, const Field &field) const
{
    // Taking a match consumes it, so a second field with the same value cannot find the same line.
    const SourceLineWriter::Match match = sources.take(field.name, field.key);
    // Extra parameters (a 4.0 LABEL) rule out the verbatim copy, which would lose them.
    if (field.extraParams.isEmpty() && sources.verbatim(match)) {
        // A quoted-printable value gets its soft breaks back: 2.1 lines are
        // never folded otherwise.
        const QStringView text = match.line->text;
        if (SourceLineWriter::isQuotedPrintable(*match.line)) {
            // Where the value starts in the line: the head is copied as it was, and the value is
            // rewrapped with soft breaks.
            const qsizetype start = text.size() - SourceLineWriter::rawValue(*match.line).size();
            entry(text.first(start), QuotedPrintableWrap(text.sliced(start)));
        } else {
            entry(text, QStringView());
        }
        return;
    }
    // Taken from the field's prefix, not from m_qp, and partsValue may still raise it.
    bool qp = field.prefix.endsWith(kQpParams);
    QString value = ownValue(field);
    const QString valueText = field.textValue ? QStringLiteral(";VALUE=text") : QString();
    if (!match.line) {
        // Without a source line the own prefix loses its colon or quoted-printable tail to take
        // the parameters: 4.0 "BDAY:" gives "BDAY;VALUE=text:".
        const QString head = field.prefix.chopped(qp ? kQpParams.size() : 1) + valueText + field.extraParams;
        entry(qp ? head + kQpParams : withCharset(head, value), value);
        return;
    }
    const SourceLineWriter::Line &line = *match.line;
    // When no case below applies, `text` stays null and the writer's own value is kept.
    if (sources.rawValueFits(line)) {
        const QStringView raw = SourceLineWriter::rawValue(line);
        QString text;
        if (field.structured)
            text = componentsValue(raw, field.stored->split(u';'), field.address);
        else if (!field.components.isEmpty())
            text = componentsValue(raw, field.components, field.address);
        else if (match.unchanged)
            text = raw.toString();
        if (!text.isNull())
            value = m_qp ? encodeQuotedPrintable(text) : text;
    } else if (field.structured) {
        if (const QStringList parts = partsWithLineBreaks(line, field.stored->split(u';'), field.address);
            !parts.isEmpty())
            value = partsValue(parts, qp);
    }
    // A 4.0 TEL line read with a URI value needs the "tel:" scheme that a stored number lacks.
    if (m_version == VCardVersion::V40 && SourceLineWriter::isUriValue(line) && field.name.startsWith(u"Phone")
        && !value.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        value.prepend(QLatin1String("tel:"));
    // The source line's group and parameters, then the writer's own additions.
    const QString head = sources.head(line, field.textValue) + valueText + field.extraParams;
    entry(qp ? head + kQpParams : withCharset(head, value), value);
}

QString VCardWriter::ownValue(const Field &field) const
{
    // A `form` takes precedence; a name instead joins its components, each escaped as text.
    if (field.form)
        return (this->*field.form)(*field.stored);
    if (!field.nameParts)
        return field.value;
    QString value;
    for (qsizetype i = 0; i < field.components.size(); ++i) {
        if (i > 0)
            value += QLatin1Char(';');
        value += textValue(field.components[i]);
    }
    return value;
}

template <typename Sink>
void VCardWriter::emitContact(Sink &&entry, const QString &fullName, const ContactValues &values) const
{
    const Types &t = types();
    entry(QStringLiteral("BEGIN:VCARD"), QString());
    switch (m_version) {
    case VCardVersion::V21:
        entry(QStringLiteral("VERSION:2.1"), QString());
        break;
    case VCardVersion::V30:
        entry(QStringLiteral("VERSION:3.0"), QString());
        break;
    case VCardVersion::None: // a writer is always made for a version; 4.0 is the default
    case VCardVersion::V40:
        entry(QStringLiteral("VERSION:4.0"), QString());
        break;
    }

    // The lines recorded for this contact, searched by each field in turn.
    SourceLineWriter sources(m_version, values[t.sources]);
    Field name;
    name.name = u"Name";
    // The name's key is built only when there are lines to find.
    const QString nameKey = sources.isEmpty()
        ? QString()
        : SourceLine::NameKey(values[t.first], values[t.middle], values[t.last], values[t.prefix], values[t.suffix]);
    name.key = nameKey;
    name.components = {values[t.last], values[t.first], values[t.middle], values[t.prefix], values[t.suffix]};
    name.nameParts = true;
    name.prefix = m_qp ? QStringLiteral("N") + kQpParams : QStringLiteral("N:");
    emitSourced(entry, sources, name);

    // Own FN lines leave `kept` here, before any kept line is written, so a kept FN cannot repeat
    // the formatted name.
    std::vector<VCardProperty> kept = keptProperties(values[t.other]);
    const QString ownName = takeOwnName(kept, values);
    const QString &formattedName = ownName.isNull() ? fullName : ownName;
    const KeptLineWriter keptWriter(m_version, m_qp);
    // A reader takes the first of several lines of a one-value field, so a
    // kept line of the same name goes right after the field's own line:
    // the file then reads back into the same field and kept lines.
    const auto keptAfter = [&](QStringView name) {
        // Every kept line of that name is written and removed; an empty entry is dropped but still
        // removed.
        for (auto it = kept.begin(); it != kept.end();) {
            if (!it->is(name)) {
                ++it;
                continue;
            }
            if (const QString e = keptWriter.Entry(std::move(*it)); !e.isEmpty())
                entry(e, QString());
            it = kept.erase(it);
        }
    };
    using Form = QString (VCardWriter::*)(const QString &) const;
    const auto simple = [&](QStringView fieldName, const QString &stored, const QString &prefix, Form form) {
        Field field;
        field.name = fieldName;
        field.key = stored;
        field.prefix = prefix;
        field.form = form;
        field.stored = &stored;
        return field;
    };
    // `i` indexes `props`; the prefix is at i + 1 because m_prefixes[0] is FN.
    const auto emitField = [&](int type, size_t i, const QString &value) {
        const QString &typeName = InfoTypes::all()[size_t(type)];
        const bool email = type == t.props[3] || type == t.props[4] || type == t.props[5];
        // A 4.0 birthday that is no date is written as escaped text with VALUE=text; a date is
        // written plain.
        if (type == t.props[9] && m_version == VCardVersion::V40) {
            const QString date = BirthdayDate40(value);
            Field field = simple(typeName, value, m_prefixes[i + 1], nullptr);
            field.value = date.isNull() ? textValue(value) : plainValue(date);
            field.textValue = date.isNull();
            emitSourced(entry, sources, field);
        } else if (type == t.title || type == t.role || (email && m_escape)) {
            emitSourced(entry, sources, simple(typeName, value, m_prefixes[i + 1], &VCardWriter::textValue));
        } else if (type == t.organization || type == t.address || type == t.addressWork) {
            Field field = simple(typeName, value, m_prefixes[i + 1], &VCardWriter::structuredValue);
            field.structured = true;
            field.address = type != t.organization;
            if (field.address)
                field.extraParams = takeLabel(kept, type == t.addressWork);
            emitSourced(entry, sources, field);
        } else {
            emitSourced(entry, sources, simple(typeName, value, m_prefixes[i + 1], &VCardWriter::plainValue));
        }
    };
    // An empty formatted name writes no FN, but kept FN lines are still written.
    if (!formattedName.isEmpty())
        emitSourced(entry, sources, simple(u"FN", formattedName, m_prefixes[0], &VCardWriter::textValue));
    keptAfter(u"FN");
    // keptAfter runs for each one-value field even when its value is empty and writes no line.
    for (size_t i = 0; i < t.props.size(); ++i) {
        const int type = t.props[i];
        if (const QString &value = values[type]; !value.isEmpty())
            emitField(type, i, value);
        // Kept addresses follow both address fields, so neither slot is
        // taken by a kept line on reading.
        if (const char16_t *name = singleFieldName(type); name && type != t.address)
            keptAfter(name);
    }

    // An empty head means there is no note to write.
    const auto [notePrefix, noteValue] = noteEntry(values[t.notes]);
    if (!notePrefix.isEmpty()) {
        Field note = simple(u"Notes", values[t.notes], notePrefix, nullptr);
        note.value = noteValue;
        emitSourced(entry, sources, note);
    }
    keptAfter(u"NOTE");
    // Kept photos follow the field's photo, which is written last.
    std::vector<VCardProperty> keptPhotos;
    // The remaining kept lines are written in kept order, photos set aside; the moved-from entries
    // are discarded when `kept` is replaced below.
    for (VCardProperty &line : kept) {
        if (line.is(u"PHOTO")) {
            keptPhotos.push_back(std::move(line));
            continue;
        }
        if (const QString e = keptWriter.Entry(std::move(line)); !e.isEmpty())
            entry(e, QString());
    }

    const QString &photo = values[t.photo];
    if (!photo.isEmpty()) {
        const SourceLineWriter::Match match = sources.take(u"Photo", photo);
        const bool own = sources.verbatim(match);
        // The source line's head is reused only when it matches verbatim; otherwise the head is
        // made for the version and the image type.
        entry(PhotoEntry(own ? match.line->text : QStringView(PhotoPrefix(m_version, photo)), photo), QStringView());
    }
    // Only the kept photos are left, so keptAfter writes them after the field's photo.
    kept = std::move(keptPhotos);
    keptAfter(u"PHOTO");
    entry(QStringLiteral("END:VCARD"), QString());
}

void VCardWriter::AppendContact(QString &out, const QString &fullName, const ContactValues &values) const
{
    emitContact(
        [&out](QStringView head, QStringView tail) {
            out += head;
            out += tail;
            out += kCrLf;
        },
        fullName, values);
}

void VCardWriter::AppendContact(
    QString &out, const QString &fullName, const ContactValues &values, const Spill &spill) const
{
    // A failed write is the caller's to report; the rest of the card is
    // still built, but never written.
    bool writing = true;
    emitContact(
        [&](QStringView head, QStringView tail) {
            // A tail of at least 1048576 characters goes to `spill` instead. Once `spill` has
            // returned false, the && short-circuits and it is not called again.
            if (spill && tail.size() >= kSpillChars) {
                writing = writing && spill(out, head, tail);
                return;
            }
            out += head;
            out += tail;
            out += kCrLf;
        },
        fullName, values);
}

QStringList VCardWriter::ContactEntries(const QString &fullName, const ContactValues &values) const
{
    QStringList entries;
    emitContact(
        [&entries](QStringView head, QStringView tail) {
            QString entry;
            entry.reserve(head.size() + tail.size());
            entry += head;
            entry += tail;
            entries.append(std::move(entry));
        },
        fullName, values);
    return entries;
}
