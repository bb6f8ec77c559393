#include "core/vcard/SourceLine.h"

#include <QCryptographicHash>
#include <QStringList>

QString SourceLine::ToStored() const
{
    QString out;
    out.reserve(field.size() + fingerprint.size() + line.size() + 8);
    out += field;
    out += u';';
    out += QString::number(version);
    out += u';';
    out += fingerprint;
    out += u':';
    out += line;
    return out;
}

bool SourceLine::FromStored(QStringView stored, View &out)
{
    const qsizetype colon = stored.indexOf(u':');
    if (colon < 0)
        return false;
    const QStringView meta = stored.first(colon);
    const qsizetype a = meta.indexOf(u';');
    const qsizetype b = a < 0 ? -1 : meta.indexOf(u';', a + 1);
    if (a <= 0 || b < 0)
        return false;
    bool ok = false;
    const int version = meta.sliced(a + 1, b - a - 1).toInt(&ok);
    if (!ok || (version != 0 && version != 21 && version != 30 && version != 40))
        return false;
    out.field = meta.first(a);
    out.version = version;
    out.fingerprint = meta.sliced(b + 1);
    out.line = stored.sliced(colon + 1);
    return !out.line.isEmpty();
}

bool SourceLine::FromStored(QStringView stored, SourceLine &out)
{
    View view;
    if (!FromStored(stored, view))
        return false;
    out.field = view.field.toString();
    out.version = view.version;
    out.fingerprint = view.fingerprint.toString();
    out.line = view.line.toString();
    return true;
}

std::uint64_t SourceLine::FingerprintHash(QStringView value)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const QChar c : value) {
        hash ^= c.unicode();
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

QString SourceLine::Fingerprint(QStringView value)
{
    std::uint64_t hash = FingerprintHash(value);
    QString out(16, Qt::Uninitialized);
    QChar *digit = out.data() + 16;
    for (int k = 0; k < 16; ++k, hash >>= 4)
        *--digit = QLatin1Char("0123456789abcdef"[hash & 0xF]);
    return out;
}

bool SourceLine::HashOfFingerprint(QStringView fingerprint, std::uint64_t &hash)
{
    if (fingerprint.size() != 16)
        return false;
    hash = 0;
    for (const QChar c : fingerprint) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            hash = hash << 4 | std::uint64_t(u - u'0');
        else if (u >= u'a' && u <= u'f')
            hash = hash << 4 | std::uint64_t(u - u'a' + 10);
        else
            return false;
    }
    return true;
}

QString SourceLine::LegacyFingerprint(QStringView value)
{
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(value.utf16()), value.size() * qsizetype(sizeof(char16_t))),
        QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex().left(12));
}

QString SourceLine::NameKey(
    const QString &first, const QString &middle, const QString &last, const QString &prefix, const QString &suffix)
{
    // A separator no stored part holds keeps "ab"+"c" apart from "a"+"bc".
    const QChar unit(0x1F);
    return first + unit + middle + unit + last + unit + prefix + unit + suffix;
}

QString SourceLine::NameFingerprint(
    const QString &first, const QString &middle, const QString &last, const QString &prefix, const QString &suffix)
{
    return Fingerprint(NameKey(first, middle, last, prefix, suffix));
}

namespace SourceLines {

std::vector<SourceLine> Parse(const QString &stored)
{
    std::vector<SourceLine> lines;
    if (stored.isEmpty())
        return lines;
    for (QStringView piece : QStringView(stored).split(u'\n', Qt::SkipEmptyParts)) {
        SourceLine line;
        if (SourceLine::FromStored(piece, line))
            lines.push_back(std::move(line));
    }
    return lines;
}

QString Join(const std::vector<SourceLine> &lines)
{
    QStringList out;
    out.reserve(qsizetype(lines.size()));
    for (const SourceLine &line : lines)
        out.append(line.ToStored());
    return out.join(u'\n');
}

QString Union(const QString &a, const QString &b)
{
    if (b.isEmpty() || a == b)
        return a;
    if (a.isEmpty())
        return b;
    QStringList lines = a.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : b.split(u'\n', Qt::SkipEmptyParts)) {
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines.join(u'\n');
}

} // namespace SourceLines
