#pragma once

#include <QString>

// How the language window lists a language: by its name in that language
// ("Deutsch", "Português (Brasil)"), so that a user finds it whatever the
// language the window is in.
namespace LanguageOwnNames {

// The own name of a language list item (a language file's name such as
// "PortugueseBrazil"); an item not known here is shown as it is.
QString Of(const QString &item);

} // namespace LanguageOwnNames
