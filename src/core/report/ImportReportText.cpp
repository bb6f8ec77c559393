/*
 * Builds the plain-text import report. Section renders one FileReport through translated line
 * templates, Text joins the sections with an empty line, and FileBytes turns the result into UTF-8
 * with CR LF line ends. Counts go through number(), so they use the default locale's digit
 * grouping.
 */
#include "core/report/ImportReportText.h"

#include "core/i18n/Translator.h"

#include <QLocale>

namespace {

QString number(qint64 n)
{
    return QLocale().toString(n);
}

// A translated line with its one "%s" filled in.
QString line(const char *key, const QString &value)
{
    // The key is translated first, then every %s in the translation is replaced, and a newline
    // ends the line.
    return Translate(QString::fromLatin1(key)).replace(QLatin1String("%s"), value) + QLatin1Char('\n');
}

// A heading and one indented "NAME: count" line per name; nothing when
// nothing was counted.
QString countList(const char *heading, const NameCounts &counts)
{
    if (counts.isEmpty())
        return {};
    QString text = Translate(QString::fromLatin1(heading)) + QLatin1Char('\n');
    for (const auto &[name, n] : counts.sorted())
        text += QStringLiteral("    ") + name + QStringLiteral(": ") + number(n) + QLatin1Char('\n');
    return text;
}

} // namespace

QString ImportReportText::Section(const FileReport &r)
{
    QString text = line("File: %s", r.fileName);
    // A file with an error shows only its name and the message; the encoding and the counts are
    // skipped.
    if (!r.error.isEmpty()) {
        text += Translate(QStringLiteral("The file could not be read:")) + QLatin1Char('\n');
        QString message = r.error;
        // Every CR becomes LF, so FileBytes later writes each one as CR LF. A CR LF pair inside
        // the message thus becomes an empty line, and trimmed() drops breaks at either end.
        message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return text + message.trimmed() + QLatin1Char('\n');
    }
    text += line("Encoding: %s", r.encoding);
    if (!r.fallbacks.isEmpty())
        text += line("Fall-back decoding: %s", r.fallbacks.join(QStringLiteral(", ")));
    const bool csv = r.kind == FileReport::Kind::Csv;
    if (csv)
        text += line("CSV header: %s", r.csvHeader);
    // For CSV input the same fields are worded as records instead of cards.
    text += line(csv ? "Records read: %s" : "Cards read: %s", number(r.cardsRead));
    text += line("Contacts stored: %s", number(r.contactsStored));
    text += line(csv ? "Records that stored nothing: %s" : "Cards that stored nothing: %s", number(r.cardsEmpty));
    text += countList("Kept without a field:", r.kept);
    if (r.contactsWithKept > 0) {
        QString names = r.keptContactNames.join(QStringLiteral(", "));
        // Example: with 250 contacts and 100 names listed, the line reads 250 followed by the 100
        // names and ", ..." in brackets.
        if (r.contactsWithKept > r.keptContactNames.size())
            names += QStringLiteral(", ...");
        text += line("Contacts that hold them: %s", number(r.contactsWithKept) + QStringLiteral(" (") + names + u')');
    }
    text += countList("Properties left out:", r.leftOut);
    text += countList("Values dropped for lack of a slot:", r.droppedNoSlot);
    text += countList("Values repeated by a later line, kept as lines:", r.replaced);
    if (r.garbageLines > 0)
        text += line("Lines that are no property: %s", number(r.garbageLines));
    if (!r.skippedColumns.isEmpty())
        text += line("Columns skipped: %s", r.skippedColumns.join(QStringLiteral(", ")));
    if (r.unclosedQuoteRecords > 0)
        text += line("Records read line by line as a quote never closed: %s", number(r.unclosedQuoteRecords));
    return text;
}

QString ImportReportText::Text(const std::vector<FileReport> &reports)
{
    QString text;
    for (const FileReport &r : reports) {
        // Each section ends in a newline, so one more before the next section gives the empty line
        // between them.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += Section(r);
    }
    return text;
}

QByteArray ImportReportText::FileBytes(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}
