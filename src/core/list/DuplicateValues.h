#pragma once

#include "core/store/ContactValues.h"

// Whether a contact that Delete Duplicates removes holds a value that the
// contact kept for its name lacks: a field value the keeper has nowhere
// (phones and e-mails are looked for in every slot), or a kept line the
// keeper does not have.
namespace DuplicateValues {

bool HoldsMore(const ContactValues &removed, const ContactValues &keeper);

} // namespace DuplicateValues
