#include "core/merge/ContactFacts.h"

#include "core/list/ListText.h"
#include "core/merge/DuplicateKeys.h"
#include "core/vcard/VCardProperty.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

void addKey(std::vector<ContactFacts::Key> &keys, QString key, const QString &shown)
{
    if (key.isEmpty())
        return;
    const bool known = std::any_of(keys.begin(), keys.end(), [&key](const auto &k) { return k.key == key; });
    if (!known)
        keys.push_back({std::move(key), shown.trimmed()});
}

// The property name of a kept line without its group, found without
// parsing the whole line: most kept lines are of no interest here.
QStringView nameOf(QStringView line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != u':' && line[end] != u';')
        ++end;
    QStringView name = line.first(end);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.sliced(dot + 1);
    return name;
}

bool named(QStringView name, QStringView upper)
{
    return name.compare(upper, Qt::CaseInsensitive) == 0;
}

QString tokenOf(const QString &uid, const ContactFacts &facts)
{
    // A card's UID names it across programs; without one, its name and
    // first number or address, which an export and import keep.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!uid.isEmpty()) {
        hash.addData(QByteArrayView("U\x1F", 2));
        hash.addData(uid.toUtf8());
    } else {
        hash.addData(QByteArrayView("N\x1F", 2));
        hash.addData(facts.nameKey.toUtf8());
        hash.addData(QByteArrayView("\x1F", 1));
        const auto &first = !facts.phones.empty() ? facts.phones : facts.emails;
        if (!first.empty())
            hash.addData(first.front().key.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

ContactFacts ContactFacts::From(int contactNo, const QString &fullName, const std::array<QString, 3> &phones,
    const std::array<QString, 3> &emails, const QString &keptLines)
{
    ContactFacts f;
    f.contactNo = contactNo;
    f.fullName = fullName;
    f.nameKey = DuplicateKeys::NameKey(fullName);
    for (const QString &phone : phones)
        addKey(f.phones, DuplicateKeys::PhoneKey(phone), phone);
    for (const QString &email : emails)
        addKey(f.emails, DuplicateKeys::EmailKey(email), email);
    QString uid;
    for (const QString &line : KeptLines::Split(keptLines)) {
        const QStringView name = nameOf(line);
        if (named(name, u"TEL")) {
            const VCardProperty p = VCardProperty::FromLine(line);
            if (!p.hasType(u"FAX"))
                addKey(f.phones, DuplicateKeys::PhoneKey(p.value), p.value);
        } else if (named(name, u"EMAIL")) {
            const VCardProperty p = VCardProperty::FromLine(line);
            addKey(f.emails, DuplicateKeys::EmailKey(p.value), p.value);
        } else if (named(name, u"UID")) {
            if (uid.isEmpty())
                uid = VCardProperty::FromLine(line).value.trimmed();
        } else if (named(name, NotDuplicateMark::kName)) {
            f.notDuplicateOf.append(VCardProperty::FromLine(line).value.trimmed());
        }
    }
    f.token = tokenOf(uid, f);
    return f;
}

ContactFacts ContactFacts::From(int contactNo, const ContactValues &values)
{
    const auto at = [&values](const char *type) { return values.value(QString::fromLatin1(type)); };
    return From(contactNo, ListText::BuildFullName(at("FirstName"), at("MiddleName"), at("LastName")),
        {at("Phone1"), at("Phone2"), at("Phone3")}, {at("Email1"), at("Email2"), at("Email3")}, at("OtherProperties"));
}

bool ContactFacts::Marked(const ContactFacts &a, const ContactFacts &b)
{
    return a.notDuplicateOf.contains(b.token) || b.notDuplicateOf.contains(a.token);
}

namespace NotDuplicateMark {

QString Line(const QString &token)
{
    return QString::fromUtf16(kName) + u':' + token;
}

} // namespace NotDuplicateMark
