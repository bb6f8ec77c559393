/*
 * Builds and reads the FN line that holds a card's own formatted name, marked with a parameter
 * that carries a fingerprint of the name parts.
 */
#include "core/vcard/KeptName.h"

#include "core/text/ListText.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardValues.h"

#include <QCryptographicHash>

namespace KeptName {

namespace {

const QString kParam = QStringLiteral("X-CARDWRIGHT-N");

} // namespace

QString BuiltName(const QString &first, const QString &middle, const QString &last)
{
    return ListText::BuildFullName(first, middle, last);
}

QString Fingerprint(const std::array<QString, 5> &parts)
{
    // SHA-1 over each part's UTF-8, each part followed by a 0x1F separator, so ("ab", "") and
    // ("a", "b") hash differently; only the first 8 hex digits are kept.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &part : parts) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\x1F", 1));
    }
    return QString::fromLatin1(hash.result().toHex().left(8));
}

QString Line(const QString &formattedName, const QString &fingerprint)
{
    // Gives "FN;X-CARDWRIGHT-N=<fingerprint>:<escaped name>".
    return QStringLiteral("FN;") + kParam + u'=' + fingerprint + u':' + VCardEscape::text(formattedName);
}

bool IsOwnName(const VCardProperty &property)
{
    // A plain FN without the marker parameter is not an own name.
    return property.is(u"FN") && property.hasParam(kParam);
}

QString NameOf(const VCardProperty &property)
{
    return UnescapeText(property.value, u" ", true);
}

QString FingerprintOf(const VCardProperty &property)
{
    return property.param(kParam);
}

} // namespace KeptName
