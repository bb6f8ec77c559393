#include "core/store/ContactChanges.h"

#include <algorithm>

void ContactChanges::note(qint64 count, Contact contact)
{
    if (count < m_from)
        return; // the rest of a statement whose rows overflowed the log
    if (!m_entries.empty() && m_entries.back().count == count && m_entries.back().contact == contact)
        return; // the next row of the same contact
    if (m_entries.size() >= kMaxEntries) {
        // Too many to be worth updating one by one: the readers read the
        // book again. Later rows of this statement are not logged either.
        forgetBefore(count + 1);
        return;
    }
    m_entries.push_back({count, contact});
}

void ContactChanges::forgetBefore(qint64 count)
{
    m_entries.clear();
    m_from = std::max(m_from, count);
}

std::optional<std::vector<ContactChanges::Contact>> ContactChanges::since(qint64 count) const
{
    if (count < m_from)
        return std::nullopt;
    std::vector<Contact> contacts;
    const auto first = std::lower_bound(
        m_entries.begin(), m_entries.end(), count, [](const Entry &e, qint64 c) { return e.count < c; });
    for (auto it = first; it != m_entries.end(); ++it)
        contacts.push_back(it->contact);
    std::sort(contacts.begin(), contacts.end());
    contacts.erase(std::unique(contacts.begin(), contacts.end()), contacts.end());
    return contacts;
}
