#include "core/carddav/CardCodec.h"

#include "core/list/ListText.h"
#include "core/store/InfoTypes.h"
#include "core/vcard/LineList.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardParser.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardWriter.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QUuid>

namespace CardCodec {

namespace {

int keptIndex()
{
    static const int index = InfoTypes::indexOf(QStringLiteral("OtherProperties"));
    return index;
}

} // namespace

std::optional<ContactValues> Read(const QByteArray &card, QChar csvSeparator)
{
    if (!card.contains("BEGIN:VCARD") && !card.toUpper().contains("BEGIN:VCARD"))
        return std::nullopt;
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
    if (contacts.empty())
        return std::nullopt;
    ContactValues values;
    for (const InfoValue &value : MapParsedContact(contacts.front()))
        values.set(value.first, value.second);
    return values;
}

QByteArray Write(const ContactValues &values, bool vcard4)
{
    const VCardWriter writer(vcard4 ? VCardVersion::V40 : VCardVersion::V30, false);
    QString out;
    writer.AppendContact(out, DisplayName(values), values);
    return out.toUtf8();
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
    kept.prepend(QStringLiteral("UID:") + uid);
    values[keptIndex()] = KeptLines::Join(kept);
}

QString CardName(const QString &uid)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9@._-]{1,200}$"));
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
