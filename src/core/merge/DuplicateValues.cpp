/*
 * Decides whether every value one contact holds is also held by another. Held gathers the kept
 * contact's phone keys, e-mail keys and remaining kept lines once. IsCopy then walks every type of
 * the copy and looks up each non-blank value. Phones and e-mails are looked up in those sets,
 * whichever slot or line they came from. Name parts are compared with the same part ignoring case,
 * and everything else with the same field as written. HoldsMore gives IsCopy a fresh PhoneNumbers
 * of its own.
 */
#include "core/merge/DuplicateValues.h"

#include "core/merge/PhoneNumbers.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/VCardProperty.h"

#include <QSet>
#include <QStringList>

namespace DuplicateValues {

namespace {

QString phoneKey(PhoneNumbers &numbers, const QString &value)
{
    const QString key = numbers.Key(value);
    // A number without a key is marked with "=" before its trimmed text, so "12 34" becomes "=12
    // 34" and equals only another keyless value trimmed to the same text.
    return key.isEmpty() ? u'=' + value.trimmed() : key;
}

QString emailKey(const QString &value)
{
    // Any non-blank text gets a key here; an e-mail matches only when it is equal after trimming
    // and case folding.
    return value.trimmed().toCaseFolded();
}

bool isPhoneLine(const VCardProperty &p)
{
    // Every TEL line counts as a phone here, fax lines included.
    return p.is(u"TEL");
}

// The phone and e-mail keys a contact holds, slots and kept lines alike,
// and its other kept lines as written.
struct Held {
    QSet<QString> phones;
    QSet<QString> emails;
    QSet<QString> lines;

    Held(const ContactValues &values, PhoneNumbers &numbers)
    {
        const auto &types = InfoTypes::all();
        for (int i = 0; i < InfoTypes::kCount; ++i) {
            const QString &type = types[size_t(i)];
            if (values[i].trimmed().isEmpty())
                continue;
            // Slots are sorted by type name alone. Slot types other than phones and e-mails are
            // not stored, since IsCopy compares them directly with the kept contact's same field.
            if (type.startsWith(QLatin1String("Phone")))
                phones.insert(phoneKey(numbers, values[i]));
            else if (type.startsWith(QLatin1String("Email")))
                emails.insert(emailKey(values[i]));
        }
        // Kept lines are parsed so that a TEL or EMAIL line matches a slot value with the same
        // key. Any other line is stored as written, so it only matches an identical line.
        for (const QString &line : KeptLines::Split(values[kOther])) {
            const VCardProperty p = VCardProperty::FromLine(line);
            if (isPhoneLine(p))
                phones.insert(phoneKey(numbers, p.value));
            else if (p.is(u"EMAIL"))
                emails.insert(emailKey(p.value));
            else
                lines.insert(line);
        }
    }

    static inline const int kOther = InfoTypes::kOtherProperties;
};

bool isNamePart(const QString &type)
{
    for (const char *part : {"FirstName", "MiddleName", "LastName", "Prefix", "Suffix"}) {
        if (type == QLatin1String(part))
            return true;
    }
    return false;
}

} // namespace

bool IsCopy(const ContactValues &copy, const ContactValues &kept, PhoneNumbers &numbers)
{
    const Held held(kept, numbers);
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const QString &type = types[size_t(i)];
        const QString value = copy[i].trimmed();
        // The lines values were read from hold no value of their own.
        if (value.isEmpty() || type == QLatin1String("SourceLines"))
            continue;
        // The kept-lines slot is checked line by line; a single line the kept contact lacks makes
        // the contact no copy.
        if (i == Held::kOther) {
            for (const QString &line : KeptLines::Split(copy[i])) {
                const VCardProperty p = VCardProperty::FromLine(line);
                const bool found = isPhoneLine(p) ? held.phones.contains(phoneKey(numbers, p.value))
                    : p.is(u"EMAIL")              ? held.emails.contains(emailKey(p.value))
                                                  : held.lines.contains(line);
                if (!found)
                    return false;
            }
        } else if (type.startsWith(QLatin1String("Phone"))) {
            if (!held.phones.contains(phoneKey(numbers, value)))
                return false;
        } else if (type.startsWith(QLatin1String("Email"))) {
            if (!held.emails.contains(emailKey(value)))
                return false;
        } else if (isNamePart(type)) {
            // "DOE" against "Doe" passes; "Doé" against "Doe" fails, because case-insensitive
            // comparison does not remove accents.
            if (value.compare(kept[i].trimmed(), Qt::CaseInsensitive) != 0)
                return false;
        } else if (value != kept[i].trimmed()) {
            return false;
        }
    }
    // Reached only when every non-blank value was found, so a contact with no values at all is a
    // copy of any contact.
    return true;
}

bool HoldsMore(const ContactValues &removed, const ContactValues &keeper)
{
    PhoneNumbers numbers;
    return !IsCopy(removed, keeper, numbers);
}

} // namespace DuplicateValues
