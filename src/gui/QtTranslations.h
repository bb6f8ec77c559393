#pragma once

class QObject;

// Qt's own texts (file dialogs, standard buttons, text box menus) in the
// language of the loaded language file.
namespace QtTranslations {

// Loads Qt's catalogue for the locale that LanguageCodes.csv gives the
// loaded language file and installs it; the translator is a child of
// `owner` and leaves the application with it. Nothing happens for English,
// for a file the table does not name, or when the catalogue is not
// installed. Once per owner.
void Install(QObject *owner);

} // namespace QtTranslations
