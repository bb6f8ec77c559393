#include "core/vcard/VCardWriter.h"

#include "core/store/InfoTypes.h"
#include "core/text/TextLines.h"
#include "core/vcard/KeptLineWriter.h"
#include "core/vcard/KeptName.h"
#include "core/vcard/QuotedPrintable.h"
#include "core/vcard/VCardEscape.h"

namespace {

const QString kQpParams = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");
const QString kCrLf = QStringLiteral("\r\n");

int typeIndex(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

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

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

// The property name of a one-value field among `props`; nullptr for TEL
// and EMAIL, whose lines fill slots in order.
const char16_t *singleFieldName(int type)
{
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

} // namespace

VCardWriter::VCardWriter(VCardVersion version, bool quotedPrintable)
    : m_version(version), m_qp(quotedPrintable && version != VCardVersion::V40), m_escape(version != VCardVersion::V21)
{
    const auto names = plainNames(version);
    for (size_t i = 0; i < names.size(); ++i)
        m_prefixes[i] = names[i] + (m_qp ? kQpParams : QStringLiteral(":"));
}

VCardVersion VCardWriter::VersionForSelector(const QString &hangiFormat)
{
    if (hangiFormat == QLatin1String("VCF4.0"))
        return VCardVersion::V40;
    if (hangiFormat == QLatin1String("VCF3.0"))
        return VCardVersion::V30;
    return VCardVersion::V21;
}

QStringList VCardWriter::NoteLines(const QString &notes)
{
    QStringList lines = SplitLines(notes);
    if (!lines.isEmpty() && isBlank(lines.constLast()))
        lines.removeLast();
    return lines;
}

QString VCardWriter::PhotoImageType(QStringView photo)
{
    QByteArray head;
    for (const QChar c : photo) {
        if (c.unicode() > 32)
            head.append(char(c.unicode() & 0x7F));
        if (head.size() == 12)
            break;
    }
    const QByteArray bytes = QByteArray::fromBase64(head);
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("PNG");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral("GIF");
    return QStringLiteral("JPEG");
}

QString VCardWriter::PhotoPrefix(VCardVersion version, QStringView photo)
{
    const QString type = PhotoImageType(photo);
    switch (version) {
    case VCardVersion::V21:
        return QStringLiteral("PHOTO;ENCODING=BASE64;") + type + u':';
    case VCardVersion::V30:
        return QStringLiteral("PHOTO;ENCODING=b;TYPE=") + type + u':';
    case VCardVersion::None:
    case VCardVersion::V40:
        break;
    }
    return QStringLiteral("PHOTO:data:image/") + type.toLower() + QStringLiteral(";base64,");
}

QString VCardWriter::PhotoEntry(const QString &prefix, const QString &photo)
{
    // A blank last line is kept here, unlike the notes; the final trim
    // removes it anyway when it holds nothing but blanks.
    const QStringList lines = SplitLines(photo);
    QString entry;
    entry.reserve(photo.size() + prefix.size() + lines.size() * 3);
    entry += prefix;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && !lines[i].isEmpty())
            entry += QLatin1Char(' ');
        entry += lines[i];
        entry += kCrLf;
    }
    qsizetype end = entry.size();
    while (end > 0 && entry[end - 1].unicode() <= 32)
        --end;
    entry.truncate(end);
    return entry;
}

QString VCardWriter::textValue(const QString &value) const
{
    const QString line = VCardEscape::oneLine(value);
    const QString text = m_escape ? VCardEscape::text(line) : VCardEscape::doubledBackslashes(line);
    return m_qp ? QuotedPrintableYap(text) : text;
}

QString VCardWriter::structuredValue(const QString &value) const
{
    const QString line = VCardEscape::oneLine(value);
    const QString text = m_escape ? VCardEscape::structured(line) : VCardEscape::doubledBackslashes(line);
    return m_qp ? QuotedPrintableYap(text) : text;
}

QString VCardWriter::plainValue(const QString &value) const
{
    const QString text = VCardEscape::oneLine(value);
    return m_qp ? QuotedPrintableYap(text) : text;
}

std::vector<VCardProperty> VCardWriter::keptProperties(const QString &stored)
{
    std::vector<VCardProperty> kept;
    if (stored.isEmpty())
        return kept;
    const QStringList lines = KeptLines::Split(stored);
    kept.reserve(size_t(lines.size()));
    for (const QString &line : lines)
        kept.push_back(VCardProperty::FromLine(line));
    return kept;
}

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

template <typename Sink> void VCardWriter::emitNote(Sink &&entry, const QString &notes) const
{
    const QStringList lines = NoteLines(notes);
    if (lines.isEmpty())
        return;
    const QString text = lines.join(kCrLf);
    if (m_escape && !m_qp) {
        entry(QStringLiteral("NOTE:"), VCardEscape::text(text));
        return;
    }
    // Readers unfold continuation lines, so a line break is written as
    // "=0D=0A" inside one quoted-printable value; 2.1 has no other way to
    // hold one.
    const QString escaped = m_escape ? VCardEscape::text(text, true) : VCardEscape::doubledBackslashes(text);
    if (m_qp || lines.size() > 1)
        entry(QStringLiteral("NOTE") + kQpParams, QuotedPrintableYap(escaped));
    else
        entry(QStringLiteral("NOTE:"), escaped);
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

    const QString *nameParts[]
        = {&values[t.last], &values[t.first], &values[t.middle], &values[t.prefix], &values[t.suffix]};
    QString n;
    for (const QString *part : nameParts) {
        if (part != nameParts[0])
            n += QLatin1Char(';');
        n += textValue(*part);
    }
    entry(m_qp ? QStringLiteral("N") + kQpParams : QStringLiteral("N:"), n);

    const auto property = [&](const QString &prefix, const QString &value) {
        if (!value.isEmpty())
            entry(prefix, value);
    };
    std::vector<VCardProperty> kept = keptProperties(values[t.other]);
    const QString ownName = takeOwnName(kept, values);
    const QString &formattedName = ownName.isNull() ? fullName : ownName;
    const KeptLineWriter keptWriter(m_version, m_qp);
    // A reader takes the last of several lines of a one-value field, so a
    // kept line of the same name goes right before the field's own line:
    // the file then reads back into the same field and kept lines.
    const auto keptBefore = [&](QStringView name) {
        for (auto it = kept.begin(); it != kept.end();) {
            if (!it->is(name)) {
                ++it;
                continue;
            }
            entry(keptWriter.Entry(std::move(*it)), QString());
            it = kept.erase(it);
        }
    };
    keptBefore(u"FN");
    if (!formattedName.isEmpty())
        property(m_prefixes[0], textValue(formattedName));
    for (size_t i = 0; i < t.props.size(); ++i) {
        const int type = t.props[i];
        if (const char16_t *name = singleFieldName(type))
            keptBefore(name);
        const QString &value = values[type];
        if (value.isEmpty())
            continue;
        if (type == t.title || type == t.role)
            property(m_prefixes[i + 1], textValue(value));
        else if (type == t.organization || type == t.address || type == t.addressWork)
            property(m_prefixes[i + 1], structuredValue(value));
        else
            property(m_prefixes[i + 1], plainValue(value));
    }

    keptBefore(u"NOTE");
    emitNote(entry, values[t.notes]);
    for (VCardProperty &line : kept)
        entry(keptWriter.Entry(std::move(line)), QString());

    const QString &photo = values[t.photo];
    if (!photo.isEmpty())
        entry(PhotoEntry(PhotoPrefix(m_version, photo), photo), QString());
    entry(QStringLiteral("END:VCARD"), QString());
}

void VCardWriter::AppendContact(QString &out, const QString &fullName, const ContactValues &values) const
{
    emitContact(
        [&out](const QString &head, const QString &tail) {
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
        [&entries](const QString &head, const QString &tail) { entries.append(head + tail); }, fullName, values);
    return entries;
}
