/*
 * Hands an address to the desktop only when it parses strictly as a valid http or https URL with a
 * host; otherwise it returns false.
 */
#include "gui/WebPages.h"

#include <QDesktopServices>
#include <QUrl>

namespace WebPages {

bool Open(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace WebPages
