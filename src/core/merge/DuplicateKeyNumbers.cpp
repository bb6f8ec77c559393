/*
 * Numbers every contact's name, e-mail and phone keys, then builds, for each key, the list of
 * contacts holding it. The constructor runs two passes. The first assigns numbers and lays out
 * each contact's e-mails, then its phones, in one flat array with start offsets. The second counts
 * holders per key, turns the counts into offsets, and fills the lists in contact order. It records
 * each contact's position in each list, so the holders before it form a prefix. Every query
 * returns a span into these arrays.
 */
#include "core/merge/DuplicateKeyNumbers.h"

#include <QHash>

namespace {

// Looks for any number common to both lists by a nested scan.
bool shares(std::span<const int> a, std::span<const int> b)
{
    for (const int k : a) {
        for (const int l : b) {
            if (k == l)
                return true;
        }
    }
    return false;
}

} // namespace

DuplicateKeyNumbers::DuplicateKeyNumbers(const std::vector<ContactFacts> &contacts)
{
    // One table per kind keeps an e-mail and a phone of one text apart; the
    // numbers come from one count.
    QHash<QString, int> names, emails, phones;
    // Most keys are a contact's own: sized for them, the tables never grow
    // in steps.
    names.reserve(qsizetype(contacts.size()));
    emails.reserve(qsizetype(contacts.size()));
    phones.reserve(qsizetype(contacts.size()));
    // One counter serves all three tables, so each kind gets its own numbers. The same text as an
    // e-mail and as a phone gets two numbers.
    const auto numberOf = [this](QHash<QString, int> &numbers, const QString &key) {
        auto it = numbers.constFind(key);
        if (it == numbers.cend())
            it = numbers.insert(key, m_count++);
        return *it;
    };
    m_names.reserve(contacts.size());
    // One entry per contact plus one end offset.
    m_starts.reserve(contacts.size() + 1);
    m_phoneStarts.reserve(contacts.size());
    for (const ContactFacts &c : contacts) {
        m_names.push_back(c.nameKey.isEmpty() ? -1 : numberOf(names, c.nameKey));
        m_starts.push_back(m_keys.size());
        for (const ContactFacts::Key &k : c.emails)
            m_keys.push_back(numberOf(emails, k.key));
        m_phoneStarts.push_back(m_keys.size());
        for (const ContactFacts::Key &k : c.phones)
            m_keys.push_back(numberOf(phones, k.key));
    }
    // The end offset lets Keys(i) and Phones(i) of the last contact use m_starts[i + 1].
    m_starts.push_back(m_keys.size());

    // The holder lists, filled in contact order: a contact's place in a
    // list is the number of holders before it.
    std::vector<int> held(size_t(m_count), 0);
    for (const int name : m_names) {
        if (name >= 0)
            ++held[size_t(name)];
    }
    for (const int k : m_keys)
        ++held[size_t(k)];
    m_holderStarts.resize(size_t(m_count) + 1);
    // Prefix sums of the counts: counts {2, 1, 3} give starts {0, 2, 3, 6}.
    for (size_t k = 0; k < size_t(m_count); ++k)
        m_holderStarts[k + 1] = m_holderStarts[k] + size_t(held[k]);
    m_holders.resize(m_holderStarts.back());
    // The counts are reused as fill cursors, so each list is filled from its start.
    std::fill(held.begin(), held.end(), 0);
    const auto place = [&](int key, int contact) {
        // The number of holders placed before this contact is both its slot in the list and the
        // length of its earlier-holders prefix.
        const int before = held[size_t(key)]++;
        m_holders[m_holderStarts[size_t(key)] + size_t(before)] = contact;
        return before;
    };
    m_nameEarlier.resize(contacts.size(), 0);
    m_keyEarlier.resize(m_keys.size(), 0);
    // Contacts are placed in ascending order, so each list holds contact numbers in ascending
    // order.
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (m_names[i] >= 0)
            m_nameEarlier[i] = place(m_names[i], int(i));
        for (size_t s = m_starts[i]; s < m_starts[i + 1]; ++s)
            m_keyEarlier[s] = place(m_keys[s], int(i));
    }
}

std::span<const int> DuplicateKeyNumbers::Emails(size_t i) const
{
    return std::span<const int>(m_keys).subspan(m_starts[i], m_phoneStarts[i] - m_starts[i]);
}

std::span<const int> DuplicateKeyNumbers::Phones(size_t i) const
{
    return std::span<const int>(m_keys).subspan(m_phoneStarts[i], m_starts[i + 1] - m_phoneStarts[i]);
}

std::span<const int> DuplicateKeyNumbers::Keys(size_t i) const
{
    return std::span<const int>(m_keys).subspan(m_starts[i], m_starts[i + 1] - m_starts[i]);
}

std::span<const int> DuplicateKeyNumbers::holders(int key, int earlier) const
{
    // Takes the first `earlier` holders of the key, which are exactly those before the contact.
    return std::span<const int>(m_holders).subspan(m_holderStarts[size_t(key)], size_t(earlier));
}

std::span<const int> DuplicateKeyNumbers::EarlierNameHolders(size_t i) const
{
    return m_names[i] < 0 ? std::span<const int>() : holders(m_names[i], m_nameEarlier[i]);
}

std::span<const int> DuplicateKeyNumbers::EarlierHolders(size_t i, size_t slot) const
{
    // Slots count e-mails first, then phones, as in Keys().
    const size_t s = m_starts[i] + slot;
    return holders(m_keys[s], m_keyEarlier[s]);
}

int DuplicateKeyNumbers::SharedMask(size_t a, size_t b) const
{
    // A name counts only when it is numbered, so contacts without names never share one. A shared
    // name and phone give 1 | 4 = 5.
    return (m_names[a] >= 0 && m_names[a] == m_names[b] ? kName : 0) | (shares(Emails(a), Emails(b)) ? kEmail : 0)
        | (shares(Phones(a), Phones(b)) ? kPhone : 0);
}
