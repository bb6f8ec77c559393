/*
 * Turns one contact's name, three phone slots, three e-mail slots and stored extra vCard lines
 * into ContactFacts, and compares two such facts. Every From overload ends in the six-argument
 * one. That overload keys the slots, then walks the kept lines one at a time through
 * forEachKeptLine and nameOf. From those lines it adds TEL values that are not faxes, EMAIL
 * values, the first UID and every not-duplicate mark. NotePhones walks the same phones with the
 * same fax rule, so a shared PhoneNumbers can be fed before From keys them. Token and Marked read
 * the finished facts.
 */
#include "core/merge/ContactFacts.h"

#include "core/merge/DuplicateKeys.h"
#include "core/merge/PhoneNumbers.h"
#include "core/text/ListText.h"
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
    // Stops at the first ':' or ';', so neither the parameters nor the value reach the name.
    while (end < line.size() && line[end] != u':' && line[end] != u';')
        ++end;
    QStringView name = line.first(end);
    // Removes a group prefix: "item1.TEL;TYPE=CELL:555" gives "item1.TEL", then "TEL".
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0)
        name = name.sliced(dot + 1);
    return name;
}

bool named(QStringView name, QStringView upper)
{
    // Property names are matched regardless of case, so "tel" and "Tel" count as TEL.
    return name.compare(upper, Qt::CaseInsensitive) == 0;
}

// Calls `take(name, line)` for each kept line, without splitting the
// stored text into a list: most contacts' lines are of no interest here.
template <typename Take> void forEachKeptLine(const QString &stored, Take take)
{
    const QStringView text(stored);
    qsizetype start = 0;
    while (start < text.size()) {
        // A last line without a newline runs to the end of the text. Setting start past it then
        // ends the loop.
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.sliced(start, end - start);
        // Handles CRLF text, so a value never ends in a stray carriage return.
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
    // A UID alone decides the token. Changing which fields are hashed would change every token,
    // and marks already stored would stop naming anyone.
    if (!uid.isEmpty()) {
        hash.addData(QByteArrayView("U\x1F", 2));
        hash.addData(uid.toUtf8());
    } else {
        hash.addData(QByteArrayView("N\x1F", 2));
        hash.addData(nameKey.toUtf8());
        hash.addData(QByteArrayView("\x1F", 1));
        // The phone by its last digits, as marks were always written.
        if (!phones.empty())
            hash.addData(DuplicateKeys::PhoneTail(phones.front().shown).toUtf8());
        else if (!emails.empty())
            hash.addData(emails.front().key.toUtf8());
    }
    // Keeps the first 16 hex digits of the SHA-1, which is 64 bits.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

ContactFacts ContactFacts::From(int contactNo, const QString &fullName, const std::array<QString, 3> &phones,
    const std::array<QString, 3> &emails, const QString &keptLines, PhoneNumbers &numbers)
{
    ContactFacts f;
    f.contactNo = contactNo;
    f.fullName = fullName;
    f.nameKey = DuplicateKeys::NameKey(fullName);
    for (const QString &phone : phones)
        addKey(f.phones, numbers.Key(phone), phone);
    for (const QString &email : emails)
        addKey(f.emails, DuplicateKeys::EmailKey(email), email);
    forEachKeptLine(keptLines, [&f, &numbers](QStringView name, QStringView line) {
        // Fax numbers are skipped here and in NotePhones alike, so the numbers noted and the
        // numbers keyed are the same set.
        if (named(name, u"TEL")) {
            const VCardProperty p = VCardProperty::FromLine(line);
            if (!p.hasType(u"FAX"))
                addKey(f.phones, numbers.Key(p.value), p.value);
        } else if (named(name, u"EMAIL")) {
            const QString value = VCardLine::valueOf(line).toString();
            addKey(f.emails, DuplicateKeys::EmailKey(value), value);
        } else if (named(name, u"UID")) {
            // Only the first UID line counts; later ones are ignored.
            if (f.uid.isEmpty())
                f.uid = VCardLine::valueOf(line).trimmed().toString();
        } else if (named(name, NotDuplicateMark::kName)) {
            // Every mark line is kept, repeats included.
            f.notDuplicateOf.append(VCardLine::valueOf(line).trimmed().toString());
        }
    });
    return f;
}

void ContactFacts::NotePhones(PhoneNumbers &numbers, const std::array<QString, 3> &phones, const QString &keptLines)
{
    for (const QString &phone : phones)
        numbers.Note(phone);
    forEachKeptLine(keptLines, [&numbers](QStringView name, QStringView line) {
        if (named(name, u"TEL")) {
            const VCardProperty p = VCardProperty::FromLine(line);
            if (!p.hasType(u"FAX"))
                numbers.Note(p.value);
        }
    });
}

namespace {

// Reads the fields type + "1" to type + "3", for example "Phone1" to "Phone3", into the three
// slots.
std::array<QString, 3> valuesOf(const ContactValues &values, const char *type)
{
    std::array<QString, 3> out;
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = values.value(QString::fromLatin1(type) + QString::number(i + 1));
    return out;
}

} // namespace

ContactFacts ContactFacts::From(int contactNo, const ContactValues &values, PhoneNumbers &numbers)
{
    const auto at = [&values](const char *type) { return values.value(QString::fromLatin1(type)); };
    return From(contactNo, ListText::BuildFullName(at("FirstName"), at("MiddleName"), at("LastName")),
        valuesOf(values, "Phone"), valuesOf(values, "Email"), at("OtherProperties"), numbers);
}

ContactFacts ContactFacts::From(int contactNo, const ContactValues &values)
{
    // A fresh PhoneNumbers with nothing noted beforehand, so phones are keyed as the header
    // describes for the case without `numbers`.
    PhoneNumbers numbers;
    return From(contactNo, values, numbers);
}

ContactFacts ContactFacts::From(int contactNo, const QString &fullName, const std::array<QString, 3> &phones,
    const std::array<QString, 3> &emails, const QString &keptLines)
{
    PhoneNumbers numbers;
    return From(contactNo, fullName, phones, emails, keptLines, numbers);
}

int ContactFacts::SharedKinds(const ContactFacts &a, const ContactFacts &b)
{
    const auto shareOne = [](const QVarLengthArray<Key, 3> &x, const QVarLengthArray<Key, 3> &y) {
        return std::any_of(x.begin(), x.end(), [&y](const Key &k) {
            return std::any_of(y.begin(), y.end(), [&k](const Key &l) { return l.key == k.key; });
        });
    };
    // An empty name key never matches, so two nameless contacts do not share a name. The result
    // runs from 0 to 3.
    return int(!a.nameKey.isEmpty() && a.nameKey == b.nameKey) + int(shareOne(a.emails, b.emails))
        + int(shareOne(a.phones, b.phones));
}

bool ContactFacts::Marked(const ContactFacts &a, const ContactFacts &b)
{
    // Returns early, so no Token is hashed when neither contact carries marks. Each Token call
    // hashes again.
    if (a.notDuplicateOf.isEmpty() && b.notDuplicateOf.isEmpty())
        return false;
    return (!a.notDuplicateOf.isEmpty() && a.notDuplicateOf.contains(b.Token()))
        || (!b.notDuplicateOf.isEmpty() && b.notDuplicateOf.contains(a.Token()));
}

namespace NotDuplicateMark {

QString Line(const QString &token)
{
    // Gives "kName:token", which From reads back through named and VCardLine::valueOf.
    return QString::fromUtf16(kName) + u':' + token;
}

} // namespace NotDuplicateMark
