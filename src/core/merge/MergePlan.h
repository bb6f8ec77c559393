#pragma once

#include "core/model/ContactValues.h"

#include <QString>

#include <map>
#include <vector>

// How the contacts of a duplicate group become one, without losing a value
// any of them held. The first contact survives and receives:
// - for each field of one value (the name's five parts count as one), the
//   chosen contact's value, by default the first one that is not empty;
//   every other distinct value becomes a kept line (N, ADR, BDAY, PHOTO,
//   ...), which the writer exports beside the field's own line;
// - the union of the phone numbers and of the e-mail addresses, equal
//   ones (as the duplicate search compares them) once: a value takes its
//   own slot (cell, home, work) or the first free e-mail slot when that is
//   free, else it becomes a kept TEL or EMAIL line;
// - the different notes joined by an empty line, in the given order;
// - the union of the kept lines, identical lines once;
// - the union of the lines the values were read from, so every value is
//   written back on its own line whichever contact it came from.
namespace MergePlan {

enum class Field { Name, Organization, Address, AddressWork, Website, Birthday, Title, Role, Geolocation, Photo };

// The fields of one value, in the order the review shows them.
const std::vector<Field> &ChoiceFields();

// The English caption of a field, a key for Translate.
QString Caption(Field field);

// The field's value in one contact as the review shows it (the name's
// parts joined, an address flattened); empty when it holds none.
QString ShownValue(const ContactValues &values, Field field);

// Whether the contact holds a value for the field.
bool HasValue(const ContactValues &values, Field field);

// The fields whose non-empty values differ between the contacts.
std::vector<Field> Conflicts(const std::vector<ContactValues> &contacts);

// The field and the position (in the given contacts) of the contact whose
// value the merged contact keeps.
using Choices = std::map<Field, size_t>;

// The merged contact's values, every type. A choice of a contact that
// has no value for the field, or beyond the contacts, is ignored.
ContactValues Merge(const std::vector<ContactValues> &contacts, const Choices &choices = {});

} // namespace MergePlan
