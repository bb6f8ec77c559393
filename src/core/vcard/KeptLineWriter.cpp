#include "core/vcard/KeptLineWriter.h"

#include "core/vcard/QuotedPrintable.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The media type's kind for a property whose base64 value has only a type
// word, such as PHOTO;ENCODING=b;TYPE=PNG.
QString mediaKind(const VCardProperty &property)
{
    if (property.is(u"PHOTO") || property.is(u"LOGO"))
        return QStringLiteral("image/");
    if (property.is(u"SOUND"))
        return QStringLiteral("audio/");
    return QStringLiteral("application/");
}

// "data:MEDIATYPE;base64,DATA" split into media type and data; false for
// any other value.
bool splitDataUri(const QString &value, QString &mediaType, QString &data)
{
    if (!value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const qsizetype comma = value.indexOf(u',');
    if (comma < 0)
        return false;
    QStringView meta = QStringView(value).sliced(5, comma - 5);
    if (!meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return false;
    meta.chop(7);
    // Only a plain "type/subtype" (with any parameters after it) can become
    // an image type parameter; any other value is written as it stands.
    static const QRegularExpression plain(
        QStringLiteral("^([A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*)?(;|$)"));
    if (!plain.match(meta).hasMatch())
        return false;
    mediaType = meta.toString();
    data = value.sliced(comma + 1);
    return true;
}

// A stored value with its "\n" escapes as line breaks (CR LF); every
// other escape stays as written.
QString withLineBreaks(const QString &value, bool &hasBreak)
{
    hasBreak = false;
    if (!value.contains(u'\\'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == u'n' || next == u'N') {
                out += kCrLf;
                hasBreak = true;
            } else {
                out += c;
                out += next;
            }
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7E)
            return false;
    }
    return true;
}

QString folded(const QString &head, const QString &data)
{
    constexpr qsizetype kWidth = 76;
    QString entry = head;
    entry.reserve(head.size() + data.size() + data.size() / kWidth * 3 + 4);
    for (qsizetype at = 0; at < data.size(); at += kWidth) {
        if (at > 0)
            entry += kCrLf + u' ';
        entry += QStringView(data).mid(at, kWidth);
    }
    return entry;
}

// Whether a TYPE value can be written as 2.1 bare words: a word holding
// ";", ":" or "=", or a quote left open, would become parameters of its own.
bool fitsBareWords(QStringView value)
{
    return value.count(u'"') % 2 == 0 && !value.contains(u';') && !value.contains(u':') && !value.contains(u'=');
}

// The head "group.NAME;PARAMS:" with TYPE values as 2.1 bare words.
QString head21(const VCardProperty &property)
{
    QString head = property.group.isEmpty() ? property.name : property.group + u'.' + property.name;
    for (const VCardProperty::Param &param : property.params) {
        if (param.name == u"TYPE" && fitsBareWords(param.value)) {
            QString words = param.value;
            words.remove(u'"');
            for (const QString &word : words.split(u',', Qt::SkipEmptyParts))
                head += u';' + word;
        } else
            head += u';' + param.name + u'=' + param.value;
    }
    return head;
}

QString headOf(const VCardProperty &property)
{
    VCardProperty bare = property;
    bare.value.clear();
    QString head = bare.ToLine();
    head.chop(1); // the colon
    return head;
}

// The head with `added` parameters: after the others, or right after the
// name when the others leave a double quote open, so that a reader, which
// takes everything after an open quote as its value, still finds them.
QString withParams(const QString &head, QStringView added)
{
    if (head.count(u'"') % 2 == 0)
        return head + added.toString();
    const qsizetype semicolon = head.indexOf(u';');
    QString out = head;
    out.insert(semicolon < 0 ? head.size() : semicolon, added);
    return out;
}

} // namespace

KeptLineWriter::KeptLineWriter(VCardVersion version, bool quotedPrintable)
    : m_version(version), m_qp(quotedPrintable && version != VCardVersion::V40)
{
}

bool KeptLineWriter::Defined(const VCardProperty &property, VCardVersion version)
{
    // Properties of one version only: elsewhere they would make the card
    // invalid (a KIND or MEMBER in a 3.0 card, a PROFILE in 4.0).
    if (property.is(u"KIND") || property.is(u"MEMBER") || property.is(u"CLIENTPIDMAP") || property.is(u"XML"))
        return version == VCardVersion::V40;
    if (property.is(u"PROFILE"))
        return version == VCardVersion::V30;
    if (property.is(u"LABEL"))
        return version != VCardVersion::V40;
    return true;
}

QString KeptLineWriter::Entry(VCardProperty property) const
{
    if (!Defined(property, m_version))
        return QString();
    QString mediaType;
    QString data;
    if (property.isBase64()) {
        data = property.value;
        const QString type = property.param(u"TYPE");
        mediaType = type.isEmpty() ? QString() : mediaKind(property) + type.toLower();
        property.removeParams(u"ENCODING");
        property.removeParams(u"TYPE"); // the image type, now in the media type
        return binaryEntry(property, mediaType, data);
    }
    if (splitDataUri(property.value, mediaType, data))
        return binaryEntry(property, mediaType, data);
    return textEntry(property);
}

QString KeptLineWriter::binaryEntry(VCardProperty &property, const QString &mediaType, const QString &data) const
{
    const QString subtype = mediaType.section(u';', 0, 0).section(u'/', 1).toUpper();
    switch (m_version) {
    case VCardVersion::V21:
    case VCardVersion::V30: {
        property.removeParams(u"TYPE");
        property.params.insert(property.params.begin(),
            {QStringLiteral("ENCODING"),
                m_version == VCardVersion::V21 ? QStringLiteral("BASE64") : QStringLiteral("b")});
        if (!subtype.isEmpty() && m_version == VCardVersion::V30)
            property.params.push_back({QStringLiteral("TYPE"), subtype});
        if (m_version == VCardVersion::V21) {
            // 2.1 readers take the image type from TYPE=, never bare.
            property.removeParams(u"TYPE");
            const QString head
                = head21(property) + (subtype.isEmpty() ? QString() : QStringLiteral(";TYPE=") + subtype);
            return folded(head + u':', data);
        }
        return folded(headOf(property) + u':', data);
    }
    case VCardVersion::None:
    case VCardVersion::V40:
        break;
    }
    const QString type = mediaType.isEmpty() ? QStringLiteral("application/octet-stream") : mediaType;
    return folded(headOf(property) + QStringLiteral(":data:") + type + QStringLiteral(";base64,"), data);
}

QString KeptLineWriter::textEntry(VCardProperty &property) const
{
    if (m_version != VCardVersion::V21)
        return property.ToLine();
    bool hasBreak = false;
    const QString text = withLineBreaks(property.value, hasBreak);
    const QString head = head21(property);
    // A value under an encoding of its own, which this program leaves
    // undecoded, is written as it was read: a second ENCODING would make
    // a reader take the first.
    const bool ownEncoding = property.hasParam(u"ENCODING");
    if (hasBreak || (m_qp && !ownEncoding && !isAscii(text)))
        return withParams(head, u";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE") + u':' + encodeQuotedPrintable(text);
    // 2.1 assumes ASCII: 8-bit text says which charset it is in.
    if (!isAscii(text) && !property.hasParam(u"CHARSET"))
        return withParams(head, u";CHARSET=UTF-8") + u':' + text;
    return head + u':' + text;
}
