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

bool SourceLine::FromStored(QStringView stored, SourceLine &out)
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
    out.field = meta.first(a).toString();
    out.version = version;
    out.fingerprint = meta.sliced(b + 1).toString();
    out.line = stored.sliced(colon + 1).toString();
    return !out.line.isEmpty();
}

QString SourceLine::Fingerprint(QStringView value)
{
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(value.utf16()), value.size() * qsizetype(sizeof(char16_t))),
        QCryptographicHash::Sha1);
    return QString::fromLatin1(hash.toHex().left(12));
}

QString SourceLine::NameFingerprint(
    const QString &first, const QString &middle, const QString &last, const QString &prefix, const QString &suffix)
{
    // A separator no stored part holds keeps "ab"+"c" apart from "a"+"bc".
    const QChar unit(0x1F);
    return Fingerprint(QString(first + unit + middle + unit + last + unit + prefix + unit + suffix));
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
