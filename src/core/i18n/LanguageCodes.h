#pragma once

#include <QString>

// Windows language identifiers (LCIDs) stand for languages in
// LanguageCodes.csv, so language files can be chosen by the user's locale.
namespace LanguageCodes {

// The LCID of a BCP 47 or POSIX locale name ("de-DE", "pt_BR", "fr"); a
// language without its region maps to that language's main region. Unknown
// names give 1033 (English, United States).
int LanguageIdForLocaleName(const QString &name);

// The LCID of the first of the system locale's user-interface languages.
int UserInterfaceLanguageId();

// The file name that the table at `path` gives for `languageId`: the second
// column of the first line with a comma whose first column is that number,
// both trimmed. Empty when the file cannot be read or has no such line.
QString FileNameFor(const QString &path, int languageId);

// The locale a language file stands for, by the table at `path`: the
// locale of the first line whose second column names `fileName` (letter
// case ignored), as "de_DE" or "pt_BR" (the language alone for a
// language's main region without its own entry). Empty when no line names
// the file or its number is not a known language.
QString LocaleNameForFile(const QString &path, const QString &fileName);

} // namespace LanguageCodes
