#pragma once

#include "core/model/ContactValues.h"

#include <vector>

// Which contacts of a duplicate group are ticked for the merge from the
// start: only those that are safely the first contact's person. A contact
// is, when it has the first contact's name (as DuplicateKeys compares
// names) and no field of one value that differs from the first contact's,
// or when it shares two kinds of key with it (name and phone, name and
// e-mail, phone and e-mail). A contact marked as another person than one
// ticked before it is never ticked. Others are shown unticked, with their
// reason, for the user to decide.
namespace IncludeRule {

// Per contact, in the order given (the first contact first, always ticked).
std::vector<bool> Included(const std::vector<ContactValues> &contacts);

// Whether the group can be merged without asking: two contacts or more,
// every one ticked by the rule and no field of one value that differs.
bool MergesUnasked(const std::vector<ContactValues> &contacts);

} // namespace IncludeRule
