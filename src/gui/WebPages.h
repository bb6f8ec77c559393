#pragma once

#include <QString>

// Opening pages of the maker's web server in the user's browser.
namespace WebPages {

// Opens the address when it is an http or https address (letter case
// ignored); anything else (a file, a program, another scheme) is refused.
// False when refused or when the desktop could not open it.
bool Open(const QString &address);

} // namespace WebPages
