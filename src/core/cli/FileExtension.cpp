/*
 * Finds the lower-case text after the last dot of a path's final component.
 */
#include "core/cli/FileExtension.h"

#include "core/text/ListText.h"

namespace FileExtension {

QString LowerCaseExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // For "dir.d/file" the dot comes before the slash, so the result is empty.
    if (dot < 0 || dot < slash)
        return QString();
    return ListText::AsciiLower(path.mid(dot + 1));
}

} // namespace FileExtension
