/*
 * Reads one file into the shared list of pending lines, followed by an empty separator line, and
 * then scans the list for the vCard version. A read error rolls the list back to its earlier size,
 * and the error text goes into the result. The warning helpers build translated texts for the
 * caller's message boxes.
 */
#include "core/vcard/VCardQueue.h"

#include "core/i18n/Translator.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardLine.h"

#include <QFileInfo>

// A 2.1 line returns at once. A 3.0 line overrides an earlier 4.0, and 4.0 counts only while
// nothing else was found. For example, lines with 4.0 and then 3.0 give V30.
VCardVersion DetectVCardVersion(const LineList &lines, qsizetype from)
{
    VCardVersion found = VCardVersion::None;
    for (qsizetype i = from; i < lines.size(); ++i) {
        switch (VCardLine::versionOf(lines.at(i))) {
        case 21:
            return VCardVersion::V21;
        case 30:
            found = VCardVersion::V30;
            break;
        case 40:
            if (found == VCardVersion::None)
                found = VCardVersion::V40;
            break;
        }
    }
    return found;
}

FileWarning EmptyFileWarning(const QString &path)
{
    const QString cr2 = QStringLiteral("\n\n");
    // The "%s" placeholder in the translated text is replaced by the path.
    return {Translate(QStringLiteral("Warning")),
        Translate(QStringLiteral("The file is empty!")) + cr2
            + Translate(QStringLiteral("Filename: %s")).replace(QLatin1String("%s"), path) + cr2
            + Translate(QStringLiteral("Verify that the file has not been corrupted and that the file extension "
                                       "matches the format of the file."))};
}

FileWarning ReadErrorWarning(const QString &message)
{
    return {Translate(QStringLiteral("WARNING")), message};
}

VCardFileResult queueVCardFile(LineList &importLines, const QString &path)
{
    VCardFileResult result;
    if (!QFileInfo(path).isFile())
        return result;
    result.exists = true;
    // Emptiness is taken from the size on disk before reading.
    result.emptyFile = FileSizeOf(path) == 0;

    const qsizetype before = importLines.size();
    try {
        result.encoding = AppendTextLinesDetected(path, importLines);
        // The empty line separates this file from the next one queued.
        importLines.append(QStringView());
    } catch (const TextFileError &e) {
        // Truncating to the earlier size also removes lines appended before the throw, so a failed
        // file leaves no trace.
        importLines.truncate(before);
        result.error = e.message();
        return result;
    }
    result.linesAdded = importLines.size() - before;
    // The scan starts at 0 over every pending line, so a 2.1 file queued earlier still decides the
    // version.
    result.version = DetectVCardVersion(importLines);
    return result;
}
