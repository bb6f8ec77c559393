#pragma once

#include "core/model/ContactValues.h"

#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <array>
#include <vector>

class PhoneNumbers;

// What the duplicate search compares of one contact: the keys of its name,
// e-mail addresses and phone numbers (DuplicateKeys), the token that names
// it in "not a duplicate" marks, and the marks it carries.
//
// E-mails and phones are the three slots of each and the kept EMAIL and TEL
// lines; faxes among the kept lines are left out, since a shared office fax
// says nothing about two people being one.
struct ContactFacts {
    struct Key {
        QString key;
        QString shown; // the value as stored, for the reasons shown
    };

    int contactNo = 0;
    QString fullName; // first, middle and last name as the list shows them
    QString nameKey;
    // Distinct keys; held inline, since a contact has a few and a book's
    // search makes one of these per contact.
    QVarLengthArray<Key, 3> emails;
    QVarLengthArray<Key, 3> phones;
    QString uid; // the card's UID, when it has one
    QStringList notDuplicateOf; // tokens of the contacts marked as other people

    // What names the contact in "not a duplicate" marks: a hash of its UID
    // or, without one, of its name key and first phone's last digits or
    // first e-mail key. Made
    // when asked for: only contacts with marks need it.
    QString Token() const;

    // The phone slots, the e-mail slots and the kept lines in their stored
    // form; the phones keyed by `numbers` (without it, by the user's
    // region).
    static ContactFacts From(int contactNo, const QString &fullName, const std::array<QString, 3> &phones,
        const std::array<QString, 3> &emails, const QString &keptLines, PhoneNumbers &numbers);
    static ContactFacts From(int contactNo, const QString &fullName, const std::array<QString, 3> &phones,
        const std::array<QString, 3> &emails, const QString &keptLines);
    static ContactFacts From(int contactNo, const ContactValues &values, PhoneNumbers &numbers);
    static ContactFacts From(int contactNo, const ContactValues &values);
    // Notes the phones that From would key, before a search keys them.
    static void NotePhones(PhoneNumbers &numbers, const std::array<QString, 3> &phones, const QString &keptLines);

    // How many kinds of key (name, e-mail, phone) the two share.
    static int SharedKinds(const ContactFacts &a, const ContactFacts &b);

    // Whether one of the two carries a mark naming the other.
    static bool Marked(const ContactFacts &a, const ContactFacts &b);
};

// The kept line that says a contact is not the same person as another.
namespace NotDuplicateMark {

inline constexpr char16_t kName[] = u"X-CARDWRIGHT-NOT-DUPLICATE";

// The stored line naming the contact whose token is given.
QString Line(const QString &token);

} // namespace NotDuplicateMark
