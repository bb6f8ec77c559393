/*
 * Tests MergePlan, which merges several contacts into one, field by field, and lists the fields
 * where the user must choose. Each Merge case gives contacts, optional choices of which contact's
 * value wins a field, the fields expected in the result and the exact kept lines. Values that
 * lose, or do not fit a slot, are carried over as vCard kept lines in OtherProperties. Phone
 * numbers are compared under a French default locale, so a number with and without its country
 * code counts as one.
 */
#include "core/merge/MergePlan.h"

#include "core/vcard/VCardProperty.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

// Numbers without a country code are read as numbers of the default
// locale's territory.
struct DefaultLocale {
    // before is a member, so it is built from the default locale then in force before this body
    // replaces the default; the destructor restores it so later tests see the old default.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(before); }
    QLocale before;
};

using Values = std::initializer_list<std::pair<const char *, const char *>>;

// Builds a contact from field/value pairs; values are read as UTF-8 so accented test data
// survives.
ContactValues contact(Values values)
{
    ContactValues c;
    for (const auto &[type, value] : values)
        c.set(QString::fromLatin1(type), QString::fromUtf8(value));
    return c;
}

} // namespace

TEST(MergePlan, MergesFieldByFieldKeepingEveryOtherValue)
{
    // Under this default, 06 12 34 56 78 and +33 6 12 34 56 78 compare equal.
    const DefaultLocale france(QLocale(QLocale::French, QLocale::France));
    using F = MergePlan::Field;
    // A choice names a field and the index of the contact whose value wins; with no choice, the
    // first contact's value wins. For example, a number whose Phone1 slot the first contact
    // already fills is kept as TEL;TYPE=CELL. A different name is kept as an N line, family name
    // first, with its comma escaped. Notes are joined with a blank line between them, and a repeat
    // that differs only by a trailing space is dropped.
    const struct Case {
        const char *what;
        std::vector<ContactValues> contacts;
        MergePlan::Choices choices;
        Values expected; // fields of the merged contact, besides the kept lines
        QStringList kept; // the merged contact's kept lines
    } cases[] = {
        {"a differing birthday: the first by default",
            {contact({{"Birthday", "1980-01-02"}}), contact({{"Birthday", "1980-02-01"}})}, {},
            {{"Birthday", "1980-01-02"}}, {"BDAY:1980-02-01"}},
        {"a differing birthday: the chosen one",
            {contact({{"Birthday", "1980-01-02"}}), contact({{"Birthday", "1980-02-01"}})}, {{F::Birthday, 1}},
            {{"Birthday", "1980-02-01"}}, {"BDAY:1980-01-02"}},
        {"a value only a later contact has",
            {contact({{"FirstName", "Ann"}}), contact({{"Title", "CEO"}, {"Role", "Boss; owner"}})}, {},
            {{"FirstName", "Ann"}, {"Title", "CEO"}, {"Role", "Boss; owner"}}, {}},
        {"equal values differing in blanks only",
            {contact({{"Organization", "Acme"}}), contact({{"Organization", " Acme "}})}, {},
            {{"Organization", "Acme"}}, {}},
        {"a differing name, kept as N",
            {contact({{"FirstName", "John"}, {"LastName", "Doe"}}),
                contact({{"FirstName", "Doe,"}, {"LastName", "John"}})},
            {}, {{"FirstName", "John"}, {"LastName", "Doe"}}, {"N:John;Doe\\,;;;"}},
        {"equal numbers once, new ones in their own free slot",
            {contact({{"Phone1", "+33 6 12 34 56 78"}}),
                contact({{"Phone1", "06 12 34 56 78"}, {"Phone2", "01 11 11 11 11"}})},
            {}, {{"Phone1", "+33 6 12 34 56 78"}, {"Phone2", "01 11 11 11 11"}, {"Phone3", ""}}, {}},
        {"a number whose slot is taken",
            {contact({{"Phone1", "111111"}, {"Phone2", "222222"}}), contact({{"Phone1", "333333"}})}, {},
            {{"Phone1", "111111"}, {"Phone2", "222222"}, {"Phone3", ""}}, {"TEL;TYPE=CELL:333333"}},
        {"a number the first holds as a kept line",
            {contact({{"OtherProperties", "TEL;TYPE=VOICE:+33 5 55 01 00 42"}}),
                contact({{"Phone3", "05 55 01 00 42"}})},
            {}, {{"Phone3", ""}}, {"TEL;TYPE=VOICE:+33 5 55 01 00 42"}},
        {"one number in two forms: the one with the country code",
            {contact({{"Phone1", "06-12-34-56-78"}}), contact({{"Phone2", "+33 6 12 34 56 78"}})}, {},
            {{"Phone1", "+33 6 12 34 56 78"}, {"Phone2", ""}}, {}},
        {"the same name in case and accents: the more complete form",
            {contact({{"FirstName", "jose"}, {"LastName", "garcia"}, {"Organization", "ACME"}}),
                contact({{"FirstName", "José"}, {"LastName", "García"}, {"Organization", "acme"}})},
            {}, {{"FirstName", "José"}, {"LastName", "García"}, {"Organization", "ACME"}}, {}},
        {"equal forms: the first contact's",
            {contact({{"Title", "Head of sales"}}), contact({{"Title", "head  of Sales"}})}, {},
            {{"Title", "Head of sales"}}, {}},
        {"e-mails fill free slots, equal ones once, the rest kept",
            {contact({{"Email1", "a@example.com"}, {"Email2", "b@example.com"}}),
                contact({{"Email1", "B@Example.com"}, {"Email2", "c@example.com"}, {"Email3", "d@example.com"}})},
            {}, {{"Email1", "a@example.com"}, {"Email2", "b@example.com"}, {"Email3", "c@example.com"}},
            {"EMAIL:d@example.com"}},
        {"a differing home address, kept as ADR",
            {contact({{"Address", ";;1 Main St;Springfield;IL;62701;USA"}}),
                contact({{"Address", ";;2 Oak Ave, Apt 3;Portland;OR;97201;USA"}})},
            {}, {{"Address", ";;1 Main St;Springfield;IL;62701;USA"}},
            {"ADR;TYPE=HOME:;;2 Oak Ave\\, Apt 3;Portland;OR;97201;USA"}},
        {"a chosen work address", {contact({{"AddressWork", ";;A"}}), contact({{"AddressWork", ";;B"}})},
            {{F::AddressWork, 1}}, {{"AddressWork", ";;B"}}, {"ADR;TYPE=WORK:;;A"}},
        {"notes joined in order, equal ones once",
            {contact({{"Notes", "Call after 6pm"}}), contact({{"Notes", "Prefers e-mail\r\nat work"}}),
                contact({{"Notes", "Call after 6pm "}})},
            {}, {{"Notes", "Call after 6pm\r\n\r\nPrefers e-mail\r\nat work"}}, {}},
        {"differing photos: the other kept as PHOTO",
            {contact({{"Photo", "/9j/4AAQSkZJRgABAQ\r\nAAAQABAAD"}}), contact({{"Photo", "iVBORw0KGgoAAAANSUhEUg=="}})},
            {}, {{"Photo", "/9j/4AAQSkZJRgABAQ\r\nAAAQABAAD"}}, {"PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoAAAANSUhEUg=="}},
        {"kept lines: the union, identical lines once",
            {contact({{"OtherProperties", "NICKNAME:Jo\nUID:1"}}),
                contact({{"OtherProperties", "NICKNAME:Jo\nUID:2\nTEL;TYPE=FAX:555 0100 42"}})},
            {}, {}, {"NICKNAME:Jo", "UID:1", "UID:2", "TEL;TYPE=FAX:555 0100 42"}},
        {"a choice of a contact without the value is ignored",
            {contact({{"Website", "http://a.example"}}), contact({})}, {{F::Website, 1}},
            {{"Website", "http://a.example"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ContactValues merged = MergePlan::Merge(c.contacts, c.choices);
        // Only the listed fields are checked; fields a case does not name may hold anything.
        for (const auto &[type, value] : c.expected)
            EXPECT_EQ(merged.value(QString::fromLatin1(type)), QString::fromUtf8(value)) << type;
        // The kept lines are compared as a whole list, so their order and count matter too.
        EXPECT_EQ(KeptLines::Split(merged.value("OtherProperties")), c.kept);
    }
}

TEST(MergePlan, ConflictsAreTheSingleValueFieldsThatDiffer)
{
    const std::vector<ContactValues> contacts = {
        contact({{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Phone1", "1"}, {"Notes", "a"}}),
        contact(
            {{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Phone1", "2"}, {"Notes", "b"}, {"Birthday", "1990"}}),
        contact({{"FirstName", "Mary"}, {"LastName", "Dupont"}, {"Title", "Dr"}}),
    };
    // Differing phones and notes are not conflicts, since they go to slots or are joined; a
    // birthday or title that only one contact has is simply filled in. Only the differing first
    // name makes Name a conflict.
    EXPECT_EQ(MergePlan::Conflicts(contacts), std::vector<MergePlan::Field> {MergePlan::Field::Name});
    EXPECT_TRUE(MergePlan::Conflicts({contacts[0], contacts[1]}).empty());
    // The name is shown as first name, a space, then last name.
    EXPECT_EQ(MergePlan::ShownValue(contacts[2], MergePlan::Field::Name), "Mary Dupont");

    // Values that differ only in case, accents or blanks are one value.
    EXPECT_TRUE(MergePlan::Conflicts(
        {contact({{"FirstName", "Marie"}, {"LastName", "Dupont"}, {"Organization", "Société Générale"}}),
            contact({{"FirstName", "marie"}, {"LastName", " dupont"}, {"Organization", "societe  generale"}})})
                    .empty());
    // Acme Corp and Acme differ in more than case, accents or blanks, so they conflict.
    EXPECT_FALSE(
        MergePlan::Conflicts({contact({{"Organization", "Acme Corp"}}), contact({{"Organization", "Acme"}})}).empty());
}
