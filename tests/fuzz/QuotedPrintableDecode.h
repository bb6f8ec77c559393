#pragma once

// Checks that values encoded by the writer read back through the import's
// decoding, line breaks included. Used by tests and fuzz targets only.

#include "core/text/TextLines.h"
#include "core/vcard/VCardValues.h"

#include <QString>
#include <QStringList>

namespace qptest {

// The import's decoding of a quoted-printable note, which keeps its line
// breaks (every one as CR LF).
inline QString decodeNote(const QString &input)
{
    return DecodeQuotedPrintableNote(input);
}

// What the encoder's value (without NULs) reads back as: its lines joined
// by CR LF, empty lines at the start and the end lost to the final trim,
// and so are the blanks that begin the first line with text when a line
// break came before it (only a blank that begins the value, or ends a line,
// is escaped), up to the first soft break, which ends the trim after 70.
inline QString expectedRoundTrip(const QString &text)
{
    const QString &clean = text;
    QStringList lines = SplitLines(clean);
    qsizetype first = 0;
    while (first < lines.size() && lines[first].isEmpty())
        ++first;
    qsizetype last = lines.size() - 1;
    while (last >= first && lines[last].isEmpty())
        --last;
    if (first > last)
        return QString();
    lines = lines.mid(first, last - first + 1);
    const bool breakBefore = !clean.startsWith(lines.front());
    if (breakBefore) {
        QString &line = lines.front();
        qsizetype blanks = 0;
        while (blanks < 70 && blanks + 1 < line.size() && (line[blanks] == u' ' || line[blanks] == u'\t'))
            ++blanks;
        line.remove(0, blanks);
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace qptest
