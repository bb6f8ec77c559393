#pragma once

#include "core/app/IniFile.h"

#include <QString>

// The update check's own per-user store: section "Settings" of an INI file
// (not settings.ini). Numbers are written as decimal text. Missing or
// non-numeric numbers read as their defaults; every write goes to disk at
// once, and a failed write is reported but changes nothing else.
class UpdateState {
public:
    static inline const QString kSection = QStringLiteral("Settings");
    static inline const QString kLastUpdateCheck = QStringLiteral("LastUpdateCheck");
    static inline const QString kLastUpdateCheckCount = QStringLiteral("LastUpdateCheckCount");
    static inline const QString kInstalledVersion = QStringLiteral("InstalledVersion");
    static inline const QString kHowMany = QStringLiteral("HowMany");
    static inline const QString kCurrentVersion = QStringLiteral("CurrentVersion");
    static inline const QString kCurrentURL = QStringLiteral("CurrentURL");
    static inline const QString kShowUpdate = QStringLiteral("ShowUpdate");

    // <GenericConfigLocation>/QUORBIT/Cardwright/UpdateState.ini
    static QString DefaultPath();

    // Opens the store, creating its folder when missing. Returns false with
    // error() set when the folder cannot be made or the file not read; the
    // values then read as their defaults.
    bool open(const QString &path);
    const QString &error() const { return m_error; }

    QString LastUpdateCheck() const { return text(kLastUpdateCheck); }
    int LastUpdateCheckCount() const { return number(kLastUpdateCheckCount, 0); }
    QString InstalledVersion() const { return text(kInstalledVersion); }
    // Never negative.
    int HowMany() const;
    QString CurrentVersion() const { return text(kCurrentVersion); }
    QString CurrentURL() const { return text(kCurrentURL); }
    // The stored number, 1 when missing; only 0 turns notices off.
    int ShowUpdate() const { return number(kShowUpdate, 1); }

    // Each writes the file; false when that failed.
    bool write(const QString &name, const QString &value);
    bool write(const QString &name, int value) { return write(name, QString::number(value)); }
    // The menu command's toggle: 1 or 0.
    bool SetShowUpdate(bool on) { return write(kShowUpdate, on ? 1 : 0); }

private:
    QString text(const QString &name) const { return m_ini.readString(kSection, name); }
    int number(const QString &name, int defaultValue) const;

    IniFile m_ini;
    QString m_error;
};
