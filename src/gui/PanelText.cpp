/*
 * Turns ';'-joined address and organization values into one display line each, leaving the stored
 * text unchanged.
 */
#include "gui/PanelText.h"

#include <QStringList>

namespace PanelText {

QString AddressLine(const QString &stored)
{
    QStringList parts;
    for (const QStringView part : QStringView(stored).tokenize(u';')) {
        const QStringView trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed.toString();
    }
    return parts.join(u' ');
}

QString OrganizationLine(const QString &stored)
{
    qsizetype end = stored.size();
    // Trailing separators and spaces are dropped together; a value of only ';' and spaces gives an
    // empty line.
    while (end > 0 && (stored[end - 1] == u';' || stored[end - 1].isSpace()))
        --end;
    return stored.left(end);
}

} // namespace PanelText
