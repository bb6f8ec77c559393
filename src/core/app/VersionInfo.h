#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <stdexcept>

// The twelve texts of an executable's version record, each empty when the
// record lacks it.
struct TEXEVersionData {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// The fixed file version: major, minor, release, build.
using TFileVersion = std::array<quint16, 4>;

class VersionInfoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the version record that the build embeds into an executable (the
// ELF section ".cwversion"). Throws VersionInfoError when the file cannot be
// read or carries no record.
TEXEVersionData GetEXEVersionData(const QString &path);
TFileVersion GetEXEFileVersion(const QString &path);
