#pragma once

#include "core/model/ContactValues.h"

class PhoneNumbers;

// Whether a contact of the same name as another is a true copy of it, one
// that Delete Duplicates may remove without losing anything: every value
// it holds is held by the kept contact. Phones are compared as numbers
// (PhoneNumbers) and e-mails without case, each found in any slot or kept
// line of its kind; the name's parts without case (the names are one
// already); every other field and kept line as written, blanks around it
// aside.
namespace DuplicateValues {

bool IsCopy(const ContactValues &copy, const ContactValues &kept, PhoneNumbers &numbers);

// Whether the removed contact holds a value the keeper lacks.
bool HoldsMore(const ContactValues &removed, const ContactValues &keeper);

} // namespace DuplicateValues
