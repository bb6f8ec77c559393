/*
 * Splits CSV lines into records, one per call to next(), which skips blank lines, reads from
 * m_line with readQuoted and then moves m_line past the record's last line. readQuoted goes field
 * by field and hands each field that opens with a quote to readQuotedField, which may move on
 * across lines. When a quote stays open to the end of the file, only the record's first line is
 * split plainly, and m_openToEnd keeps that failure for later searches.
 */
#include "core/csv/CsvRecordReader.h"

namespace {

constexpr QChar kQuote = u'"';

} // namespace

// m_openToEnd starts at the line count, so at first no line is known to stay inside quotes to the
// end of the file.
CsvRecordReader::CsvRecordReader(const LineList &lines, QChar separator, qsizetype maxFields)
    : m_lines(lines), m_separator(separator), m_maxFields(maxFields), m_openToEnd(int(lines.size()))
{
}

bool CsvRecordReader::IsBlank(QStringView line)
{
    for (const QChar c : line) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

QStringList CsvRecordReader::SplitLine(QStringView line, QChar separator, qsizetype maxFields)
{
    return split(line, separator, maxFields, false);
}

// Each field runs from the last cut to the next separator. The text after the last separator is a
// field too, even when empty, so "a;b;" gives three fields and an empty line gives one. The loop
// stops at maxFields fields and leaves the rest of the line unread.
QStringList CsvRecordReader::split(QStringView line, QChar separator, qsizetype maxFields, bool share)
{
    QStringList fields;
    qsizetype start = 0;
    while (fields.size() < maxFields) {
        const qsizetype at = line.indexOf(separator, start);
        if (at < 0) {
            fields.append(fieldText(line.sliced(start), share));
            break;
        }
        fields.append(fieldText(line.sliced(start, at - start), share));
        start = at + 1;
    }
    return fields;
}

QString CsvRecordReader::fieldText(QStringView piece, bool share)
{
    return share ? QString::fromRawData(piece.data(), piece.size()) : piece.toString();
}

bool CsvRecordReader::next(Record &record)
{
    const int count = int(m_lines.size());
    while (m_line < count && IsBlank(m_lines[m_line]))
        ++m_line;
    if (m_line >= count)
        return false;
    record.fields.clear();
    if (!readQuoted(record)) {
        // The quote never closes: this line alone, the way without quoting.
        record.fields = split(m_lines[m_line], m_separator, m_maxFields, m_shareLines);
        record.lastLine = m_line;
        ++m_unclosedQuotes;
    }
    m_line = record.lastLine + 1;
    return true;
}

void CsvRecordReader::keep(Record &record, QString &&value) const
{
    if (record.fields.size() < m_maxFields)
        record.fields.append(std::move(value));
}

// Reads the record that starts at m_line; false when a quote is still open at
// the end of the file.
bool CsvRecordReader::readQuoted(Record &record)
{
    int line = m_line;
    qsizetype at = 0;
    for (;;) {
        // A field past maxFields is still scanned, to find where the record ends, but into is
        // null, so none of its text is gathered.
        const bool wanted = record.fields.size() < m_maxFields;
        QString value;
        QString *into = wanted ? &value : nullptr;
        const QStringView current = m_lines[line];
        if (at < current.size() && current[at] == kQuote) {
            at = readQuotedField(line, at + 1, into);
            if (at < 0) {
                m_openToEnd = std::min(m_openToEnd, m_line + 1);
                return false;
            }
        }
        // The line is read again because readQuotedField may have moved line on to where the
        // quoted field ended.
        const QStringView rest = m_lines[line];
        const qsizetype end = rest.indexOf(m_separator, at);
        const QStringView tail = rest.sliced(at, (end < 0 ? rest.size() : end) - at);
        if (into && into->isEmpty() && !tail.isEmpty())
            *into = fieldText(tail, m_shareLines); // a field without quotes (or after "")
        else if (into)
            into->append(tail);
        keep(record, std::move(value));
        if (end < 0) {
            record.lastLine = line;
            return true;
        }
        at = end + 1;
    }
}

// Reads a quoted field's content from just after its opening quote, moving
// line on where the field continues. Returns the position just after the
// closing quote, or -1 when the quote never closes.
qsizetype CsvRecordReader::readQuotedField(int &line, qsizetype from, QString *value)
{
    for (;;) {
        const QStringView text = m_lines[line];
        const qsizetype quote = text.indexOf(kQuote, from);
        if (quote < 0) {
            if (line + 1 >= m_openToEnd)
                return -1;
            if (value) {
                value->append(text.sliced(from));
                value->append(QLatin1String("\r\n"));
            }
            ++line;
            from = 0;
            continue;
        }
        // A doubled quote stands for one. For "a""b" the quote after a is doubled, so a and one
        // quote are added and the search goes on after the pair. The quote after b is single, so
        // it closes the field.
        const bool doubled = quote + 1 < text.size() && text[quote + 1] == kQuote;
        if (value && value->isEmpty() && !doubled && quote > from)
            *value = fieldText(text.sliced(from, quote - from), m_shareLines); // the whole field on one line
        else if (value)
            value->append(text.sliced(from, quote - from));
        if (doubled) {
            if (value)
                value->append(kQuote);
            from = quote + 2;
            continue;
        }
        return quote + 1;
    }
}
