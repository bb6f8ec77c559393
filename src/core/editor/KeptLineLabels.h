#pragma once

#include <QString>
#include <QStringView>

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

// The English word of a label in Apple's own form ("_$!<HomePage>!$_" is
// "Home page"), a key for Translate; the inner word for one not known
// here; empty for a value that is no such label.
QString AppleLabel(QStringView value);

// A kept line as the review of duplicates shows it: a translated caption
// ("Nickname", "Phone (Zweithandy)", "Home page") and the value as read.
struct Readable {
    QString caption;
    QString value;
    bool operator==(const Readable &other) const = default;
};
// A contact's kept lines, readable: the X-ABLabel lines name the lines of
// their group instead of being shown; the marks this program keeps for
// itself (not-duplicate marks) are left out, and the card's own FN shows
// only its name.
std::vector<Readable> ReadableLines(const QString &keptLines);

} // namespace KeptLineLabels
