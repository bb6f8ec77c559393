/*
 * Lets only http, https and mailto addresses through to the desktop, with a replaceable handler
 * that receives allowed addresses instead.
 */
#include "gui/DesktopLinks.h"

#include <QDesktopServices>

namespace DesktopLinks {

namespace {

TestHandler &testHandler()
{
    static TestHandler handler;
    return handler;
}

} // namespace

bool IsSafe(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool Open(const QUrl &url)
{
    if (!IsSafe(url))
        return false;
    // A handler gets only allowed addresses, and this branch always reports success.
    if (testHandler()) {
        testHandler()(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

void SetTestHandler(TestHandler handler)
{
    testHandler() = std::move(handler);
}

} // namespace DesktopLinks
