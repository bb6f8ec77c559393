#include "core/merge/ContactFacts.h"

#include "core/list/ListText.h"
#include "core/merge/DuplicateKeys.h"
#include "core/vcard/VCardLine.h"
#include "core/vcard/VCardProperty.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

void addKey(QVarLengthArray<ContactFacts::Key, 3> &keys, QString key, const QString &shown)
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

// Calls `take(name, line)` for each kept line, without splitting the
// stored text into a list: most contacts' lines are of no interest here.
template <typename Take> void forEachKeptLine(const QString &stored, Take take)
{
    const QStringView text(stored);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.sliced(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            take(nameOf(line), line);
        start = end + 1;
    }
}

} // namespace

QString ContactFacts::Token() const
{
    // A card's UID names it across programs; without one, its name and
    // first number or address, which an export and import keep.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!uid.isEmpty()) {
        hash.addData(QByteArrayView("U\x1F", 2));
        hash.addData(uid.toUtf8());
    } else {
        hash.addData(QByteArrayView("N\x1F", 2));
        hash.addData(nameKey.toUtf8());
        hash.addData(QByteArrayView("\x1F", 1));
        const auto &first = !phones.empty() ? phones : emails;
        if (!first.empty())
            hash.addData(first.front().key.toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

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
    forEachKeptLine(keptLines, [&f](QStringView name, QStringView line) {
        if (named(name, u"TEL")) {
            const VCardProperty p = VCardProperty::FromLine(line);
            if (!p.hasType(u"FAX"))
                addKey(f.phones, DuplicateKeys::PhoneKey(p.value), p.value);
        } else if (named(name, u"EMAIL")) {
            const QString value = VCardLine::valueOf(line).toString();
            addKey(f.emails, DuplicateKeys::EmailKey(value), value);
        } else if (named(name, u"UID")) {
            if (f.uid.isEmpty())
                f.uid = VCardLine::valueOf(line).trimmed().toString();
        } else if (named(name, NotDuplicateMark::kName)) {
            f.notDuplicateOf.append(VCardLine::valueOf(line).trimmed().toString());
        }
    });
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
    if (a.notDuplicateOf.isEmpty() && b.notDuplicateOf.isEmpty())
        return false;
    return (!a.notDuplicateOf.isEmpty() && a.notDuplicateOf.contains(b.Token()))
        || (!b.notDuplicateOf.isEmpty() && b.notDuplicateOf.contains(a.Token()));
}

namespace NotDuplicateMark {

QString Line(const QString &token)
{
    return QString::fromUtf16(kName) + u':' + token;
}

} // namespace NotDuplicateMark
