#include "core/vcard/VCardWriter.h"

#include "core/store/InfoTypes.h"
#include "core/text/TextLines.h"
#include "core/vcard/QuotedPrintable.h"
#include "core/vcard/VCardValues.h"

namespace {

const QString kQpParams = QStringLiteral(";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:");
const QString kPhotoPrefix = QStringLiteral("PHOTO;ENCODING=BASE64;JPEG:");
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
// The TEL and EMAIL parameters depend on the version; the others do not.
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
        QStringLiteral("ADR;HOME"),
        QStringLiteral("ADR;WORK"),
        QStringLiteral("BDAY"),
        QStringLiteral("URL"),
        QStringLiteral("TITLE"),
        QStringLiteral("ROLE"),
        QStringLiteral("GEO"),
    };
}

// Text values (FN, the N parts, ORG, TITLE, ROLE, NOTE) are read back with
// backslash escapes, so a backslash is written as two.
QString escapeBackslashes(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;
    QString out = text;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return out;
}

// A one-line value: a line break inside it would end the property (or the
// card) early, so each becomes a space.
QString oneLine(const QString &text, bool escaped)
{
    const QString line = LineBreaksToSpaces(text);
    return escaped ? escapeBackslashes(line) : line;
}

bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

VCardWriter::VCardWriter(VCardVersion version, bool quotedPrintable)
    : m_version(version), m_qp(quotedPrintable && version != VCardVersion::V40)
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

QString VCardWriter::PhotoEntry(const QString &photo)
{
    // A blank last line is kept here, unlike the notes; the final trim
    // removes it anyway when it holds nothing but blanks.
    const QStringList lines = SplitLines(photo);
    QString entry;
    entry.reserve(photo.size() + kPhotoPrefix.size() + lines.size() * 3);
    entry += kPhotoPrefix;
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
        const QString text = oneLine(*part, true);
        n += m_qp ? QuotedPrintableYap(text) : text;
    }
    entry(m_qp ? QStringLiteral("N") + kQpParams : QStringLiteral("N:"), n);

    auto property = [&](const QString &prefix, const QString &value, bool escaped) {
        if (value.isEmpty())
            return;
        const QString text = oneLine(value, escaped);
        entry(prefix, m_qp ? QuotedPrintableYap(text) : text);
    };
    property(m_prefixes[0], fullName, true);
    for (size_t i = 0; i < t.props.size(); ++i) {
        const int type = t.props[i];
        property(m_prefixes[i + 1], values[type], type == t.organization || type == t.title || type == t.role);
    }

    QStringList notes = NoteLines(values[t.notes]);
    for (QString &line : notes)
        line = escapeBackslashes(line);
    // 4.0, and 3.0 without quoted-printable: one line with "\n" breaks;
    // a 3.0 reader would glue folded lines together.
    if (m_version == VCardVersion::V40 || (m_version == VCardVersion::V30 && !m_qp)) {
        if (!notes.isEmpty())
            entry(QStringLiteral("NOTE:"), notes.join(QLatin1String("\\n")));
    } else {
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const QString line = m_qp ? QuotedPrintableYap(notes[i]) : notes[i];
            if (i == 0)
                entry(m_qp ? QStringLiteral("NOTE") + kQpParams : QStringLiteral("NOTE:"), line);
            else
                entry(QStringLiteral(" "), line);
        }
    }

    if (!values[t.photo].isEmpty())
        entry(PhotoEntry(values[t.photo]), QString());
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
