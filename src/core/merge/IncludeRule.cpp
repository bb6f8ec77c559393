/*
 * Ticks the contacts of a group by comparing each one with the first. Facts are built once per
 * contact, all with one PhoneNumbers. A later contact is ticked when it shares two kinds of key
 * with the first, or has the same name and no conflicting field. It is unticked again when Marked
 * pairs it with a contact ticked earlier.
 */
#include "core/merge/IncludeRule.h"

#include "core/merge/ContactFacts.h"
#include "core/merge/MergePlan.h"
#include "core/merge/PhoneNumbers.h"

#include <algorithm>

namespace IncludeRule {

std::vector<bool> Included(const std::vector<ContactValues> &contacts)
{
    std::vector<bool> included(contacts.size(), true);
    if (contacts.empty())
        return included;
    PhoneNumbers numbers;
    std::vector<ContactFacts> facts;
    facts.reserve(contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i)
        facts.push_back(ContactFacts::From(int(i), contacts[i], numbers));
    const ContactFacts &first = facts.front();
    for (size_t i = 1; i < contacts.size(); ++i) {
        // An empty name key never counts as the same name, even when both keys are empty.
        const bool sameName = !first.nameKey.isEmpty() && first.nameKey == facts[i].nameKey;
        const bool safe = ContactFacts::SharedKinds(first, facts[i]) >= 2
            || (sameName && MergePlan::Conflicts({contacts.front(), contacts[i]}).empty());
        included[i] = safe;
        // Only earlier contacts that are still ticked can untick this one; an unticked contact's
        // mark does not reach later contacts.
        for (size_t j = 0; j < i && included[i]; ++j)
            included[i] = !(included[j] && ContactFacts::Marked(facts[i], facts[j]));
    }
    return included;
}

bool MergesUnasked(const std::vector<ContactValues> &contacts)
{
    if (contacts.size() < 2)
        return false;
    const std::vector<bool> included = Included(contacts);
    return std::all_of(included.begin(), included.end(), [](bool b) { return b; })
        && MergePlan::Conflicts(contacts).empty();
}

} // namespace IncludeRule
