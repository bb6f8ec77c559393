/*
 * Builds one contact from a duplicate group and reports where the group's single-value fields
 * disagree. Merge starts from a copy of the first contact and lets Slots fold in the other
 * contacts' phones, e-mails and kept lines. For each choice field it then sets the chosen
 * contact's value, and turns every other distinct compared value into a kept line through KeptSet.
 * Notes and source lines are combined last. compared() is the one notion of equality shared by
 * Conflicts, HasValue, mostComplete and the kept-line step.
 */
#include "core/merge/MergePlan.h"

#include "core/merge/DuplicateKeys.h"
#include "core/merge/PhoneNumbers.h"
#include "core/model/InfoTypes.h"
#include "core/vcard/SourceLine.h"
#include "core/vcard/VCardEscape.h"
#include "core/vcard/VCardProperty.h"
#include "core/vcard/VCardValues.h"
#include "core/vcard/VCardWriter.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace MergePlan {

namespace {

// The index is used directly to index ContactValues with no check, so each name passed here must
// be a stored type.
int typeIndex(const char *name)
{
    return InfoTypes::indexOf(QString::fromLatin1(name));
}

struct FieldInfo {
    Field field;
    const char *caption;
    const char *type; // the stored type; the name has five
};

// infoOf indexes this table by the enum's value, so the rows must stay in Field's order; a row out
// of place would give another field's caption and type.
constexpr FieldInfo kFields[] = {
    {Field::Name, "Name", nullptr},
    {Field::Organization, "Organization", "Organization"},
    {Field::Address, "Address (Home)", "Address"},
    {Field::AddressWork, "Address (Work)", "AddressWork"},
    {Field::Website, "Web Site", "Website"},
    {Field::Birthday, "Birthday", "Birthday"},
    {Field::Title, "Title", "Title"},
    {Field::Role, "Role", "Role"},
    {Field::Geolocation, "Geolocation", "Geolocation"},
    {Field::Photo, "Photo", "Photo"},
};

const FieldInfo &infoOf(Field field)
{
    return kFields[size_t(field)];
}

// Last, first, middle, prefix, suffix: the order of the N property.
const std::array<int, 5> &nameTypes()
{
    // Built once on first use; keptLine writes the N line's parts in this order.
    static const std::array<int, 5> types = {typeIndex("LastName"), typeIndex("FirstName"), typeIndex("MiddleName"),
        typeIndex("Prefix"), typeIndex("Suffix")};
    return types;
}

// The value as written, name parts joined; empty when it holds none.
QString written(const ContactValues &values, Field field)
{
    if (field == Field::Name) {
        QStringList parts;
        bool any = false;
        // Blank parts are appended too, so each part keeps its position and moving text from one
        // part to another changes the joined value.
        for (int type : nameTypes()) {
            parts.append(values[type].trimmed());
            any = any || !parts.last().isEmpty();
        }
        // A name whose five parts are all blank is empty rather than four separators, so HasValue
        // finds no name.
        return any ? parts.join(u'\x1F') : QString();
    }
    QString value = values.value(QString::fromLatin1(infoOf(field).type));
    if (field == Field::Photo)
        return value.removeIf([](QChar c) { return c.unicode() <= 32; });
    return value.trimmed();
}

// The form two values of a field are compared in: values that differ only
// in case, accents or blanks are one value; a photo's base64 only without
// its blanks.
QString compared(const ContactValues &values, Field field)
{
    const QString value = written(values, field);
    // A photo is not folded, since case in base64 is part of the data.
    if (field == Field::Photo || value.isEmpty())
        return value;
    return DuplicateKeys::Folded(value);
}

// The kept line that holds a value the merged contact does not keep in
// the field, in the form a vCard 3.0 writer gives the field.
QString keptLine(const ContactValues &values, Field field)
{
    const QString value = VCardEscape::oneLine(values.value(QString::fromLatin1(infoOf(field).type)));
    switch (field) {
    case Field::Name: {
        QStringList parts;
        for (int type : nameTypes())
            parts.append(VCardEscape::text(VCardEscape::oneLine(values[type])));
        // Each part is escaped on its own before joining with ";", the N property's part
        // separator.
        return QStringLiteral("N:") + parts.join(u';');
    }
    case Field::Organization:
        return QStringLiteral("ORG:") + VCardEscape::structured(value);
    case Field::Address:
        return QStringLiteral("ADR;TYPE=HOME:") + VCardEscape::structured(value);
    case Field::AddressWork:
        return QStringLiteral("ADR;TYPE=WORK:") + VCardEscape::structured(value);
    case Field::Website:
        return QStringLiteral("URL:") + value;
    case Field::Birthday:
        return QStringLiteral("BDAY:") + value;
    case Field::Title:
        return QStringLiteral("TITLE:") + VCardEscape::text(value);
    case Field::Role:
        return QStringLiteral("ROLE:") + VCardEscape::text(value);
    case Field::Geolocation:
        return QStringLiteral("GEO:") + value;
    case Field::Photo:
        // The image type is taken from the raw stored value; the data comes from written(), which
        // has already dropped its blanks.
        return QStringLiteral("PHOTO;ENCODING=b;TYPE=") + VCardWriter::PhotoImageType(value) + u':'
            + written(values, Field::Photo);
    }
    return QString();
}

// Copies the stored value as it is, not its compared form; a name moves as all five parts, so
// parts from different contacts never mix.
void setField(ContactValues &target, const ContactValues &source, Field field)
{
    if (field == Field::Name) {
        for (int type : nameTypes())
            target[type] = source[type];
        return;
    }
    const int type = typeIndex(infoOf(field).type);
    target[type] = source[type];
}

// The kept lines being built, identical lines once.
class KeptSet {
public:
    void add(const QString &line)
    {
        // First-added order is kept, and an empty line adds nothing.
        if (!line.isEmpty() && !m_seen.contains(line)) {
            m_seen.insert(line);
            m_lines.append(line);
        }
    }
    QString joined() const { return KeptLines::Join(m_lines); }

private:
    QStringList m_lines;
    QSet<QString> m_seen;
};

// Phones and e-mails taken once by their key; a value without a key (a
// short number, a text that is no address) by its trimmed text.
QString phoneKey(PhoneNumbers &numbers, const QString &value)
{
    const QString key = numbers.Key(value);
    return key.isEmpty() ? QStringLiteral("=") + value.trimmed() : key;
}

// A number written with its country code says more than its national form.
bool international(const QString &value)
{
    // Only the written prefix counts: "+49 30 1234567" and "0049 30 1234567" are international,
    // "030 1234567" is not.
    const QString trimmed = value.trimmed();
    return trimmed.startsWith(u'+') || trimmed.startsWith(QLatin1String("00"));
}

QString emailKey(const QString &value)
{
    const QString key = DuplicateKeys::EmailKey(value);
    return key.isEmpty() ? QStringLiteral("=") + value.trimmed().toCaseFolded() : key;
}

// The phone and e-mail slots of the merged contact and the keys it holds.
class Slots {
public:
    // Only references are held, so merged and kept must outlive the Slots; every change goes
    // straight into them.
    explicit Slots(ContactValues &merged, KeptSet &kept) : m_merged(merged), m_kept(kept) { }

    // The survivor's numbers and addresses, slots and kept lines alike.
    void know(const ContactValues &survivor)
    {
        // Must run before any add call, so copies of the survivor's own values are dropped. Only a
        // number first seen in a slot gets a slot entry; a repeat within the survivor keeps the
        // earlier slot.
        for (int i = 0; i < 3; ++i) {
            const QString key = phoneKey(m_numbers, survivor[kPhone + i]);
            if (remember(m_phones, key, survivor[kPhone + i]))
                m_phoneSlot.insert(key, i);
            remember(m_emails, emailKey(survivor[kEmail + i]), survivor[kEmail + i]);
        }
        for (const QString &line : KeptLines::Split(survivor[kOther])) {
            const VCardProperty p = VCardProperty::FromLine(line);
            if (isPhoneLine(p))
                remember(m_phones, phoneKey(m_numbers, p.value), p.value);
            else if (p.is(u"EMAIL"))
                remember(m_emails, emailKey(p.value), p.value);
        }
    }

    void addPhone(int slot, const QString &value)
    {
        const QString key = phoneKey(m_numbers, value);
        if (!remember(m_phones, key, value)) {
            // The same number: its form with the country code is kept.
            const int held = m_phoneSlot.value(key, -1);
            // held is -1 for a number known only from a kept line, and that number's text stays as
            // it is.
            if (held >= 0 && international(value) && !international(m_merged[kPhone + held]))
                m_merged[kPhone + held] = value;
            return;
        }
        // Indexed by slot, so slot must be 0 to 2, matching the cell, home and work phone slots.
        static const char *const kTypes[] = {"CELL", "HOME", "WORK"};
        // A number goes only to its own slot. When that slot is taken it becomes a kept TEL line
        // of that slot's type, even if another phone slot is free. For example, a different
        // second-slot number, with the merged second slot filled, becomes "TEL;TYPE=HOME:…".
        if (m_merged[kPhone + slot].trimmed().isEmpty()) {
            m_merged[kPhone + slot] = value;
            m_phoneSlot.insert(key, slot);
        } else
            m_kept.add(QStringLiteral("TEL;TYPE=") + QLatin1String(kTypes[slot]) + u':' + VCardEscape::oneLine(value));
    }

    void addEmail(const QString &value)
    {
        if (!remember(m_emails, emailKey(value), value))
            return;
        // Unlike phones, an e-mail takes the first free slot of the three and falls back to a kept
        // EMAIL line only when all are full.
        for (int i = 0; i < 3; ++i) {
            if (m_merged[kEmail + i].trimmed().isEmpty()) {
                m_merged[kEmail + i] = value;
                return;
            }
        }
        m_kept.add(QStringLiteral("EMAIL:") + VCardEscape::oneLine(value));
    }

    // A kept line of another contact: phones and e-mails the merged
    // contact already holds are left out.
    void addLine(const QString &line)
    {
        const VCardProperty p = VCardProperty::FromLine(line);
        if (isPhoneLine(p) && !remember(m_phones, phoneKey(m_numbers, p.value), p.value))
            return;
        if (p.is(u"EMAIL") && !remember(m_emails, emailKey(p.value), p.value))
            return;
        // Lines other than TEL and EMAIL are always passed on; KeptSet then drops only exact
        // repeats.
        m_kept.add(line);
    }

    static inline const int kPhone = InfoTypes::indexOf(QStringLiteral("Phone1"));
    static inline const int kEmail = InfoTypes::indexOf(QStringLiteral("Email1"));
    static inline const int kOther = InfoTypes::kOtherProperties;

private:
    // A fax number never counts as a held phone, so a fax line is never dropped for repeating a
    // number.
    static bool isPhoneLine(const VCardProperty &p) { return p.is(u"TEL") && !p.hasType(u"FAX"); }

    // False when the key was known already (or the value is empty).
    static bool remember(QSet<QString> &keys, const QString &key, const QString &value)
    {
        // Blank values are refused before their key is checked, so the "=" key a blank phone gives
        // is never stored and never blocks a later value.
        if (value.trimmed().isEmpty() || keys.contains(key))
            return false;
        keys.insert(key);
        return true;
    }

    ContactValues &m_merged;
    KeptSet &m_kept;
    // Note is never called on it, so its keys come from Key alone.
    PhoneNumbers m_numbers;
    QSet<QString> m_phones;
    // Only numbers held in a slot are entered, which is what lets addPhone replace a slot's text
    // with its international form.
    QHash<QString, int> m_phoneSlot; // key -> the phone slot that holds it
    QSet<QString> m_emails;
};

// Of the contacts whose value is the chosen one's, the one that writes it
// most completely ("José" rather than "jose"); the chosen one on a tie.
size_t mostComplete(const std::vector<ContactValues> &contacts, Field field, size_t chosen)
{
    if (field == Field::Photo)
        return chosen;
    const QString value = compared(contacts[chosen], field);
    int best = DuplicateKeys::Completeness(written(contacts[chosen], field));
    for (size_t k = 0; k < contacts.size(); ++k) {
        // Only contacts with the same compared value compete, so the chosen value stays and only
        // its spelling may change. Scores must be strictly higher, so "jose" gives way to "José"
        // but not to another "jose".
        if (k == chosen || compared(contacts[k], field) != value)
            continue;
        if (const int score = DuplicateKeys::Completeness(written(contacts[k], field)); score > best) {
            best = score;
            chosen = k;
        }
    }
    return chosen;
}

QString joinedNotes(const std::vector<ContactValues> &contacts)
{
    const int notes = typeIndex("Notes");
    QStringList texts;
    QSet<QString> seen;
    for (const ContactValues &c : contacts) {
        // Notes are deduplicated by trimmed text in contact order. The first is kept as written,
        // later ones trimmed, and two or more are joined by CRLF CRLF. With no notes the result is
        // an empty string.
        const QString trimmed = c[notes].trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        texts.append(texts.isEmpty() ? c[notes] : trimmed);
    }
    return texts.size() == 1 ? texts.first() : texts.join(QStringLiteral("\r\n\r\n"));
}

} // namespace

const std::vector<Field> &ChoiceFields()
{
    // Built once from kFields, so the review and Conflicts share one order.
    static const std::vector<Field> fields = [] {
        std::vector<Field> out;
        for (const FieldInfo &info : kFields)
            out.push_back(info.field);
        return out;
    }();
    return fields;
}

QString Caption(Field field)
{
    return QString::fromLatin1(infoOf(field).caption);
}

bool HasValue(const ContactValues &values, Field field)
{
    // Blank name parts, or a photo made only of blanks and control characters, count as no value.
    return !compared(values, field).isEmpty();
}

QString ShownValue(const ContactValues &values, Field field)
{
    if (field == Field::Name) {
        QStringList parts;
        // Shown order puts the prefix first and the last name fourth, unlike nameTypes' N order.
        // Blank parts are skipped, so no double spaces appear.
        for (const char *type : {"Prefix", "FirstName", "MiddleName", "LastName", "Suffix"}) {
            const QString part = values.value(QString::fromLatin1(type)).trimmed();
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(u' ');
    }
    if (field == Field::Address || field == Field::AddressWork)
        return SemicolonsToSpaces(values.value(QString::fromLatin1(infoOf(field).type))).trimmed();
    if (field == Field::Photo)
        return HasValue(values, field) ? QStringLiteral("(photo)") : QString();
    return values.value(QString::fromLatin1(infoOf(field).type)).trimmed();
}

std::vector<Field> Conflicts(const std::vector<ContactValues> &contacts)
{
    std::vector<Field> out;
    // Blank values are skipped, so one contact with a value and the rest blank is no conflict.
    // "Acme" and "ACME " fold to one value; "Acme" and "Acme Inc" conflict and add the field once.
    for (Field field : ChoiceFields()) {
        QString first;
        for (const ContactValues &c : contacts) {
            const QString value = compared(c, field);
            if (value.isEmpty())
                continue;
            if (first.isEmpty()) {
                first = value;
            } else if (value != first) {
                out.push_back(field);
                break;
            }
        }
    }
    return out;
}

ContactValues Merge(const std::vector<ContactValues> &contacts, const Choices &choices)
{
    if (contacts.empty())
        return {};
    // The first contact is the base, so every type not set below keeps the survivor's value.
    ContactValues merged = contacts.front();
    KeptSet kept;
    // The survivor's kept lines are added first, so they lead the list and an identical line from
    // another contact is dropped.
    for (const QString &line : KeptLines::Split(merged[Slots::kOther]))
        kept.add(line);
    Slots filled(merged, kept);
    filled.know(contacts.front());
    for (size_t k = 1; k < contacts.size(); ++k) {
        const ContactValues &c = contacts[k];
        // Contacts are handled in order, so an earlier contact wins a free slot.
        for (int i = 0; i < 3; ++i)
            filled.addPhone(i, c[Slots::kPhone + i]);
        for (int i = 0; i < 3; ++i)
            filled.addEmail(c[Slots::kEmail + i]);
        for (const QString &line : KeptLines::Split(c[Slots::kOther]))
            filled.addLine(line);
    }

    for (Field field : ChoiceFields()) {
        // contacts.size() marks "none chosen". An out-of-range choice, or a choice of a contact
        // with no value, leaves the marker in place for the loop below.
        size_t chosen = contacts.size();
        if (const auto it = choices.find(field);
            it != choices.end() && it->second < contacts.size() && HasValue(contacts[it->second], field))
            chosen = it->second;
        for (size_t k = 0; k < contacts.size() && chosen == contacts.size(); ++k) {
            if (HasValue(contacts[k], field))
                chosen = k;
        }
        // No contact has the field, so the survivor's own text, blank in compared form, stays as
        // it was.
        if (chosen == contacts.size())
            continue;
        chosen = mostComplete(contacts, field, chosen);
        setField(merged, contacts[chosen], field);
        // The chosen value is held first, so only values differing from it become kept lines, each
        // once, taken from the first contact holding it. For example, birthdays "1980-01-02",
        // "1980-01-02" and "1981-05-05", with the first chosen, give one "BDAY:1981-05-05" line.
        QSet<QString> held {compared(contacts[chosen], field)};
        for (const ContactValues &c : contacts) {
            const QString value = compared(c, field);
            if (value.isEmpty() || held.contains(value))
                continue;
            held.insert(value);
            kept.add(keptLine(c, field));
        }
    }
    // Notes are replaced even for a single contact; that case yields the trimmed text's owner as
    // written.
    merged[typeIndex("Notes")] = joinedNotes(contacts);
    // Written only after the field step, which adds its own lines to kept.
    merged[Slots::kOther] = kept.joined();
    // Every value keeps the line it was read from, whichever contact it
    // came from.
    static const int kSources = typeIndex("SourceLines");
    // Starts from the survivor's source lines, already in merged, and adds each other contact's in
    // order.
    for (size_t k = 1; k < contacts.size(); ++k)
        merged[kSources] = SourceLines::Union(merged[kSources], contacts[k][kSources]);
    return merged;
}

} // namespace MergePlan
