#pragma once

#include <QUrl>

#include <functional>

// Opens links in the user's mail program or browser. Only http, https and
// mailto addresses are handed to the desktop: a value from a contact or a
// server must never start a program or open a local file.
namespace DesktopLinks {

bool IsSafe(const QUrl &url);
// False when the address is not one of the allowed kinds or the desktop
// could not open it.
bool Open(const QUrl &url);

// While a handler is installed, addresses go to it instead of the desktop.
using TestHandler = std::function<void(const QUrl &)>;
void SetTestHandler(TestHandler handler);

} // namespace DesktopLinks
