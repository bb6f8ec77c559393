#pragma once

#include "core/merge/ContactFacts.h"

#include <span>
#include <vector>

// The name, e-mail and phone keys of a list of contacts as numbers, so that
// comparing two contacts' keys compares integers; the numbers of the three
// kinds never overlap. For each key it lists the contacts holding it, in
// the order given, so that the holders before a contact are a prefix of
// the list.
class DuplicateKeyNumbers {
public:
    enum KindBit { kName = 1, kEmail = 2, kPhone = 4 };

    explicit DuplicateKeyNumbers(const std::vector<ContactFacts> &contacts);

    // How many distinct keys there are: every number is below it.
    int Count() const { return m_count; }
    // The name key's number, -1 for a contact without a name.
    int Name(size_t i) const { return m_names[i]; }
    std::span<const int> Emails(size_t i) const;
    std::span<const int> Phones(size_t i) const;
    // The e-mails, then the phones.
    std::span<const int> Keys(size_t i) const;

    // The contacts before contact `i` that hold its name, or the key at
    // `slot` of its Keys().
    std::span<const int> EarlierNameHolders(size_t i) const;
    std::span<const int> EarlierHolders(size_t i, size_t slot) const;

    // The kinds of key (KindBit) the two contacts share.
    int SharedMask(size_t a, size_t b) const;

private:
    std::span<const int> holders(int key, int earlier) const;

    std::vector<int> m_names; // -1 for none
    std::vector<int> m_nameEarlier; // holders of the name before the contact
    std::vector<int> m_keys; // each contact's e-mails, then its phones
    std::vector<int> m_keyEarlier; // holders of each key before the contact
    std::vector<size_t> m_starts; // per contact, and the end
    std::vector<size_t> m_phoneStarts;
    std::vector<int> m_holders; // the holders of key 0, of key 1, ...
    std::vector<size_t> m_holderStarts; // per key, and the end
    int m_count = 0;
};
