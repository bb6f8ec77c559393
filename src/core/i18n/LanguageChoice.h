#pragma once

#include <QString>
#include <QStringList>

// The language window's work without the window: the list of languages,
// their flags and their translators.
namespace LanguageChoice {

// The built-in language, always in the list.
inline const QString kEnglish = QStringLiteral("English");
inline const QString kCreditKey = QStringLiteral("INFO:Translated By");
// The credit shown for the built-in language.
inline const QString kEnglishCredit = QStringLiteral("Quorbit");

// The list items: "English" and, for each language file name, the part
// before its first ".lang.txt" (empty when it has none), sorted without
// regard to letter case; an item appears once.
QStringList LanguageNames(const QStringList &availableFiles);

// The line rule of Translate over the given lines, except that a matching
// line gives its rest even when that is empty; no match gives the key.
QString TranslateFromList(const QString &key, const QStringList &lines);

// The credit text of a list item: kEnglishCredit for "English", else the
// credit entry of <folder>/<item>.lang.txt (its key when the entry is
// missing). Empty when the file cannot be read.
QString CreditText(const QString &item, const QString &languagesFolder);

// The credit text split at every comma, each piece trimmed: one line per
// translator.
QStringList CreditLines(const QString &creditText);

// The flag picture's name for a list item; "xx" for languages without one.
QString FlagNameFor(const QString &item);

} // namespace LanguageChoice
