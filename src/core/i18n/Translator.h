#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The language lookup every shown text passes through. The English text is
// the key; a language file supplies translations as lines "{key}text".
// The state is built once by LoadLanguageFile and only read afterwards, so
// Translate is safe from any thread once loading has returned.
class Translator {
public:
    static Translator &global();

    // Chooses and reads the language file. `setting` is the LanguageFile
    // setting; when it is blank, LanguageCodes.csv in the folder maps
    // `uiLanguageId` to a file. Returns an error text when the chosen file
    // exists but cannot be read (the language still counts as loaded, with
    // no entries); otherwise an empty text.
    QString LoadLanguageFile(const QString &setting, const QString &languagesFolder, int uiLanguageId);
    // Back to English: nothing loaded.
    void reset();

    QString Translate(const QString &key) const;

    // Names (without folder) of the files in the folder that end in
    // "lang.txt", sorted by name; sub-folders are left out.
    static QStringList FindLanguageFiles(const QString &folder);

    const QStringList &AvailableLanguageFiles() const { return m_available; }
    const QString &LoadedLanguageFile() const { return m_loadedFile; }
    const QString &CurrentLanguageName() const { return m_currentName; }
    const QStringList &LanguageLines() const { return m_lines; }

private:
    void buildIndex();

    QStringList m_available;
    QString m_loadedFile;
    QString m_currentName;
    QStringList m_lines;
    QHash<QString, QString> m_index; // key -> text of its first line
};

// The lookup of the process-wide translator.
QString Translate(const QString &key);
// The text with each "%s" replaced by the next value, in order; a value
// holding "%s" is never filled in again.
QString FillPlaceholders(QString text, const QStringList &values);
