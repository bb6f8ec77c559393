/*
 * Writes and reads a SourceLine's stored form "FIELD;VERSION;FINGERPRINT:LINE". It takes value
 * fingerprints, both 16 hex digits of a 64-bit FNV-1a hash and the older 12-digit SHA-1 prefix,
 * and joins the five name parts into the key the name's fingerprint is taken of. SourceLines
 * handles LF-joined sets of such lines: Parse drops pieces that do not read back, Join writes
 * them, and Union merges two sets.
 */
#include "core/vcard/SourceLine.h"

#include <QCryptographicHash>
#include <QStringList>

#include <cstdint>

QString SourceLine::ToStored() const
{
    QString out;
    // Leaves room for the three separators and a short version number.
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
    // The first colon ends the meta part, so the field and fingerprint can hold no colon while the
    // line may hold any.
    const qsizetype colon = stored.indexOf(u':');
    if (colon < 0)
        return false;
    const QStringView meta = stored.first(colon);
    const qsizetype a = meta.indexOf(u';');
    const qsizetype b = a < 0 ? -1 : meta.indexOf(u';', a + 1);
    // Needs a non-empty field and a second semicolon. For example, "Phone2;30;ab12:TEL:1" gives
    // field Phone2, version 30, fingerprint ab12 and line TEL:1; an empty fingerprint is accepted.
    if (a <= 0 || b < 0)
        return false;
    bool ok = false;
    const int version = meta.sliced(a + 1, b - a - 1).toInt(&ok);
    // Any version other than 0, 21, 30 or 40 rejects the text.
    if (!ok || (version != 0 && version != 21 && version != 30 && version != 40))
        return false;
    out.field = meta.first(a);
    out.version = version;
    out.fingerprint = meta.sliced(b + 1);
    out.line = stored.sliced(colon + 1);
    // Nothing after the colon rejects the text, even though out's other parts are already set.
    return !out.line.isEmpty();
}

bool SourceLine::FromStored(QStringView stored, SourceLine &out)
{
    // Parses into views first, so a rejected text copies nothing.
    View view;
    if (!FromStored(stored, view))
        return false;
    out.field = view.field.toString();
    out.version = view.version;
    out.fingerprint = view.fingerprint.toString();
    out.line = view.line.toString();
    return true;
}

void SourceLine::FingerprintDigits(QStringView value, char16_t (&digits)[16])
{
    // The hash runs over UTF-16 units, not bytes: each unit is XORed in whole before the multiply.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const QChar c : value) {
        hash ^= c.unicode();
        hash *= 0x100000001b3ULL;
    }
    // Digits are filled from the right, one nibble each, so the string reads as the hash in
    // hexadecimal, most significant digit first.
    for (int k = 15; k >= 0; --k, hash >>= 4)
        digits[k] = u"0123456789abcdef"[hash & 0xF];
}

QString SourceLine::Fingerprint(QStringView value)
{
    char16_t digits[16];
    FingerprintDigits(value, digits);
    return QString(reinterpret_cast<const QChar *>(digits), 16);
}

QString SourceLine::LegacyFingerprint(QStringView value)
{
    // The bytes hashed are the value's UTF-16 units as held in memory.
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(value.utf16()), value.size() * qsizetype(sizeof(char16_t))),
        QCryptographicHash::Sha1);
    // toHex gives lower-case digits, and the first 12 are the digest's leading 6 bytes.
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
    // Empty pieces from doubled or trailing LFs are skipped, and a piece that FromStored rejects
    // is dropped.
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
    // Equal inputs, or one empty input, return without splitting.
    if (b.isEmpty() || a == b)
        return a;
    if (a.isEmpty())
        return b;
    QStringList lines = a.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : b.split(u'\n', Qt::SkipEmptyParts)) {
        // A line of b is added only if it is not already present, so repeats within b collapse
        // while repeats already in a stay.
        if (!lines.contains(line))
            lines.append(line);
    }
    return lines.join(u'\n');
}

} // namespace SourceLines
