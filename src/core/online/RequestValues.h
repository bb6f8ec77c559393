#pragma once

#include <QLocale>
#include <QString>

// The values the update check sends about the machine it runs on.
namespace RequestValues {

inline const QString kMachineIdPath = QStringLiteral("/etc/machine-id");

// An identifier of this machine for this program: a keyed hash of the
// system's machine id, written like a GUID (lower case, no braces). The
// raw id never leaves the machine. Empty when the file is missing or blank;
// throws std::runtime_error when it exists but cannot be read.
QString GetMachineGuid(const QString &machineIdPath = kMachineIdPath);

// The locale in language-region form ("de-DE"); the C locale counts as
// en-US, as a system without a chosen locale would. "xx" when the name has
// no usable form.
QString CurrentLocaleName(const QLocale &locale = QLocale::system());

// What uname reports.
struct KernelInfo {
    QString sysname; // "Linux"
    QString release; // "6.1.0-18-amd64"
    QString machine; // "x86_64"
};

// One line naming the system and its version. With a VERSION_ID in the
// os-release text: "<NAME> (Version <VERSION_ID>, OS Build <kernel major>.
// <kernel minor>, <edition>)"; without one: "<NAME> (Version <major>.
// <minor>, Build <patch>, <edition>)" from the kernel release. The edition
// is "64-bit Edition" or "32-bit Edition" by the machine type.
QString OSDescriptionFrom(const QString &osReleaseText, const KernelInfo &kernel);
// The same for the running system (/etc/os-release, then
// /usr/lib/os-release, and uname).
QString OSDescription();

} // namespace RequestValues
