#pragma once

#include "core/app/IniFile.h"

#include <QString>

// The program's preferences: section "Settings" of settings.ini, held in
// memory and written back whole whenever a key changes.
class Settings {
public:
    static inline const QString kSection = QStringLiteral("Settings");
    static inline const QString kDefaultServerHost = QStringLiteral("www.quorbit.example");
    static inline const QString kDefaultHomePage = QStringLiteral("https://www.quorbit.example/cardwright/");
    static constexpr int kDefaultNoteBoxPercent = 30;

    Settings() = default;

    // Opens the file. A file that cannot be read or decoded is deleted and
    // replaced by an empty one, so every key takes its default.
    void open(const QString &path);
    // Settings that live only in memory (headless mode and tests).
    void openInMemory();

    // "FullName" or "LastName"; anything else sorts by first name.
    QString Sort() const;
    bool SortByLastName() const { return Sort() == QStringLiteral("LastName"); }
    // "2.1", "3.0" or "4.0" as stored; empty when absent.
    QString VCardVersion() const;
    QString LanguageFile() const;
    // The stored share, unclamped; the default when absent or not a number.
    int NoteBoxPercentRaw() const;
    // The share to use, clamped to 20..80.
    int NoteBoxPercent() const;
    int BookNo() const;
    QString ServerHost() const;
    QString HomePage() const;
    // The CardDAV server last opened: its address and user name, and
    // whether its password is in the system keyring (never the password).
    QString DavAddress() const;
    QString DavUser() const;
    bool DavPasswordRemembered() const;

    // Each setter writes the whole file back at once and returns false with
    // error() set when that fails; the in-memory value is kept either way.
    bool SetSort(const QString &value);
    bool SetVCardVersion(const QString &value);
    bool SetLanguageFile(const QString &value);
    bool SetNoteBoxPercent(int value);
    bool SetBookNo(int value);
    bool SetServerHost(const QString &value);
    bool SetHomePage(const QString &value);
    bool SetDavAccount(const QString &address, const QString &user, bool passwordRemembered);
    // A key of another section (such as the trusted certificates), written
    // back the same way.
    bool WriteValue(const QString &section, const QString &key, const QString &value);

    QString path() const { return m_ini.path(); }
    QString error() const { return m_error; }
    const IniFile &ini() const { return m_ini; }

private:
    QString read(const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &key, int defaultValue) const;
    bool write(const QString &key, const QString &value);

    IniFile m_ini;
    bool m_inMemory = true;
    QString m_error;
};
