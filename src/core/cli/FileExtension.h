#pragma once

#include <QString>

// How the imports and the headless export tell file kinds apart.
namespace FileExtension {

// What follows the last "." of the last path component, ASCII letters in
// lower case; empty when that component has no ".".
QString LowerCaseExtension(const QString &path);

} // namespace FileExtension
