#include "core/vcard/VCardQueue.h"

#include "core/i18n/Translator.h"
#include "core/vcard/TextFileReader.h"

#include <QFileInfo>

namespace {

bool equalsIgnoringAsciiCase(QStringView line, QLatin1StringView upper)
{
    if (line.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char16_t c = line[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c != char16_t(upper[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

VCardVersion DetectVCardVersion(const LineList &lines, qsizetype from)
{
    VCardVersion found = VCardVersion::None;
    for (qsizetype i = from; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        if (line.size() != 11)
            continue;
        if (equalsIgnoringAsciiCase(line, QLatin1StringView("VERSION:2.1")))
            return VCardVersion::V21;
        if (equalsIgnoringAsciiCase(line, QLatin1StringView("VERSION:3.0")))
            found = VCardVersion::V30;
        else if (found == VCardVersion::None && equalsIgnoringAsciiCase(line, QLatin1StringView("VERSION:4.0")))
            found = VCardVersion::V40;
    }
    return found;
}

FileWarning EmptyFileWarning(const QString &path)
{
    const QString cr2 = QStringLiteral("\n\n");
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

VCardFileResult VCFEkle(LineList &importLines, const QString &path)
{
    VCardFileResult result;
    if (!QFileInfo(path).isFile())
        return result;
    result.exists = true;
    result.emptyFile = FileSizeOf(path) == 0;

    const qsizetype before = importLines.size();
    try {
        result.encoding = AppendTextLinesDetected(path, importLines);
        importLines.append(QStringView());
    } catch (const TextFileError &e) {
        importLines.truncate(before);
        result.error = e.message();
        return result;
    }
    result.linesAdded = importLines.size() - before;
    result.version = DetectVCardVersion(importLines);
    return result;
}
