#pragma once

#include <QString>

#include <vector>

class VCardProperty;

// Readable captions for the property lines a contact keeps without a field,
// and the lines a user can add. Captions are English texts, keys for
// Translate; a property without one is shown by its name.
namespace KeptLineLabels {

// The caption of a kept line, or an empty text when there is none.
QString Caption(const VCardProperty &property);

// A line the user can add from the details panel: its caption and the
// head of the new line ("NICKNAME", "TEL;TYPE=FAX").
struct Choice {
    const char *caption;
    const char *head;
};
const std::vector<Choice> &Choices();

// Whether `name` can be a property name: letters, digits and "-", not
// starting with "-".
bool IsValidName(const QString &name);

// Whether the property's value is ";"-separated parts (ADR, N, GENDER,
// ...): a ";" typed in them stays a separator.
bool IsStructured(const VCardProperty &property);

} // namespace KeptLineLabels
