/*
 * Converts one contact to and from a server card by way of the vCard reader and writer. Read()
 * detects the encoding, parses the lines and keeps only the first contact. Write() produces a
 * folded card. Given the server's last card, it also swaps in that card's spelling of every line
 * matching one of ours by name and value. The other helpers work on the contact's values: the
 * version its source lines name, a comparison that skips those lines, and the UID among the kept
 * lines.
 */
#include "core/carddav/CardCodec.h"

#include "core/model/InfoTypes.h"
#include "core/text/ListText.h"
#include "core/vcard/LineFolder.h"
#include "core/vcard/LineList.h"
#include "core/vcard/SourceLine.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardWriter.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QUuid>

#include <map>
#include <vector>

namespace CardCodec {

namespace {

int keptIndex()
{
    static const int index = InfoTypes::kOtherProperties;
    return index;
}

// A card's logical lines: each with its raw text (folds and line end
// included) and its unfolded form.
struct CardLine {
    QString raw;
    QString text;
};

// Splits on LF and drops a trailing CR. A line starting with a blank continues the one before: the
// raw form gains the whole piece, and the text gains it minus its first character. Empty pieces,
// such as the one after the final LF, are dropped.
std::vector<CardLine> cardLines(const QString &card)
{
    std::vector<CardLine> lines;
    for (const QString &piece : card.split(QLatin1Char('\n'))) {
        QString text = piece;
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        if (!lines.empty() && VCardLine::startsWithBlank(text, true)) {
            lines.back().raw += piece + QLatin1Char('\n');
            lines.back().text += text.mid(1);
        } else if (!text.isEmpty()) {
            lines.push_back({piece + QLatin1Char('\n'), text});
        }
    }
    return lines;
}

int versionOfCard(const std::vector<CardLine> &lines)
{
    // The first line that names a version decides; the result is 0 when none does.
    for (const CardLine &line : lines) {
        if (const int version = VCardLine::versionOf(line.text))
            return version;
    }
    return 0;
}

// "NAME:value" with the group and parameters left out, the name in capitals.
QString bareLine(const QString &line)
{
    const VCardLine::Head head = VCardLine::headOf(line);
    if (head.colon < 0)
        return {};
    // "item1.TEL;TYPE=WORK:123" gives "TEL:123", so lines differing only in group or parameters
    // compare equal.
    return head.name.toString().toUpper() + line.mid(head.colon);
}

} // namespace

std::optional<ContactValues> Read(const QByteArray &card, QChar csvSeparator)
{
    // The case-sensitive test avoids making an uppercase copy when the usual spelling is present.
    if (!card.contains("BEGIN:VCARD") && !card.toUpper().contains("BEGIN:VCARD"))
        return std::nullopt;
    // Copied because QBuffer works on a modifiable array.
    QByteArray bytes = card;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    LineList lines;
    try {
        AppendTextLinesDetected(buffer, lines, QStringLiteral("card"));
    } catch (const TextFileError &) {
        return std::nullopt;
    }
    const std::vector<ParsedContact> contacts = ParseVCardLines(lines, csvSeparator);
    // Only the first contact of the card is used.
    if (contacts.empty())
        return std::nullopt;
    ContactValues values;
    for (const InfoValue &value : MapParsedContactWithSources(contacts.front()))
        values.set(value.first, value.second);
    return values;
}

QByteArray Write(const ContactValues &values, bool vcard4)
{
    const VCardWriter writer(vcard4 ? VCardVersion::V40 : VCardVersion::V30, false);
    QString out;
    writer.AppendContact(out, DisplayName(values), values);
    // Folded as a file export is: servers and their other clients expect
    // lines of at most 75 octets.
    return LineFolder::Folded(out).toUtf8();
}

QByteArray Write(const ContactValues &values, bool vcard4, const QByteArray &base)
{
    const QByteArray written = Write(values, vcard4);
    const std::vector<CardLine> ours = cardLines(QString::fromUtf8(written));
    const std::vector<CardLine> theirs = cardLines(QString::fromUtf8(base));
    // Without a base, or when the two versions differ, our own card is returned unchanged.
    if (theirs.empty() || versionOfCard(ours) != versionOfCard(theirs))
        return written;
    std::multimap<QString, const CardLine *> byBare;
    for (const CardLine &line : theirs)
        byBare.emplace(bareLine(line.text), &line);
    QString out;
    for (const CardLine &line : ours) {
        const QString bare = bareLine(line.text);
        // A line without a colon has an empty bare form and is never matched.
        const auto match = bare.isEmpty() ? byBare.end() : byBare.find(bare);
        if (match == byBare.end()) {
            out += line.raw;
            continue;
        }
        // Their folds stay; the line ends become ours.
        QString raw = match->second->raw;
        // CR LF first becomes LF, then every LF becomes CR LF, so both kinds of line end come out
        // as a single CR LF.
        raw.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        out += raw;
        byBare.erase(match); // each of their lines stands for one of ours
    }
    // Their lines that matched none of ours are left out of the result.
    return out.toUtf8();
}

bool IsVersion4(const ContactValues &values, bool bookDefault)
{
    static const int sources = InfoTypes::kSourceLines;
    for (const SourceLine &line : SourceLines::Parse(values[sources])) {
        // Lines from 2.1 are passed over, so a card read only from 2.1 gets bookDefault.
        if (line.version == 40 || line.version == 30)
            return line.version == 40;
    }
    return bookDefault;
}

bool SameValues(const ContactValues &a, const ContactValues &b)
{
    static const int sources = InfoTypes::kSourceLines;
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        // Every field except the source lines is compared.
        if (i != sources && a[i] != b[i])
            return false;
    }
    return true;
}

QString Uid(const ContactValues &values)
{
    for (const QString &line : KeptLines::Split(values[keptIndex()])) {
        const VCardProperty property = VCardProperty::FromLine(line);
        if (property.is(u"UID"))
            return property.value.trimmed();
    }
    return {};
}

void EnsureUid(ContactValues &values, const QString &uid)
{
    if (!Uid(values).isEmpty())
        return;
    QStringList kept = KeptLines::Split(values[keptIndex()]);
    // Prepended, so the UID line comes before the other kept lines.
    kept.prepend(QStringLiteral("UID:") + uid);
    values[keptIndex()] = KeptLines::Join(kept);
}

QString CardName(const QString &uid)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9@._-]{1,200}$"));
    // The UID must be 1 to 200 characters from the set. "." and ".." are refused because they name
    // folders in a path. "abc-1" gives "abc-1.vcf", while "a/b" gets a random UUID name.
    if (safe.match(uid).hasMatch() && uid != QLatin1String(".") && uid != QLatin1String(".."))
        return uid + QStringLiteral(".vcf");
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".vcf");
}

QString DisplayName(const ContactValues &values)
{
    return ListText::BuildFullName(values.value(QStringLiteral("FirstName")),
        values.value(QStringLiteral("MiddleName")), values.value(QStringLiteral("LastName")));
}

} // namespace CardCodec
