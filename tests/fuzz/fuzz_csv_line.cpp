// The CSV import's reading on any bytes: the first byte picks the separator
// and the field limit, the rest is the file's text.
// - Split without quoting, the fields of one line must join back to the line
//   (up to the sixteenth field), hold no separator, and never exceed sixteen.
// - Read with quoting, every record must move on by at least one line, keep
//   within its limit of fields, and come back the same when written out with
//   every field quoted and read again. Mapping the records under the first
//   one as a header must not fail. Reading with fields that share the
//   lines' text gives the same records.
#include "core/csv/CsvHeaderMap.h"
#include "core/csv/CsvImport.h"
#include "core/csv/CsvRecordReader.h"
#include "core/text/TextLines.h"
#include "core/text/Windows1252.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void checkSplit(const QString &line, QChar separator)
{
    const QStringList fields = CsvImport::SplitLine(line, separator);
    if (fields.isEmpty() || fields.size() > CsvImport::kColumns)
        std::abort();
    for (const QString &f : fields) {
        if (f.contains(separator))
            std::abort();
    }
    const QString joined = fields.join(separator);
    if (!line.startsWith(joined))
        std::abort();
    if (fields.size() < CsvImport::kColumns && joined != line)
        std::abort();
    if (fields.size() == CsvImport::kColumns && joined.size() < line.size() && line[joined.size()] != separator)
        std::abort();
}

QString quotedRecord(const QStringList &fields, QChar separator)
{
    QStringList quoted;
    for (QString f : fields)
        quoted.append(QLatin1Char('"') + f.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"'));
    return quoted.join(separator);
}

void checkRecords(const QString &text, QChar separator, qsizetype maxFields)
{
    const LineList lines = LineList::fromStringList(SplitLines(text));
    CsvRecordReader reader(lines, separator, maxFields);
    // Fields that share the lines' text must read the same as copies.
    CsvRecordReader sharing(lines, separator, maxFields);
    sharing.setShareLines(true);
    CsvRecordReader::Record record;
    CsvRecordReader::Record shared;
    std::optional<CsvHeaderMap> header;
    QStringList records;
    QList<QStringList> read;
    int last = -1;
    while (reader.next(record)) {
        if (!sharing.next(shared) || shared.fields != record.fields || shared.lastLine != record.lastLine)
            std::abort();
        if (record.lastLine <= last || record.lastLine >= lines.size())
            std::abort();
        if (record.fields.isEmpty() || record.fields.size() > maxFields)
            std::abort();
        last = record.lastLine;
        if (read.isEmpty())
            header = CsvHeaderMap::Recognise(record.fields);
        if (header)
            header->Values(record.fields);
        read.append(record.fields);
        records.append(quotedRecord(record.fields, separator));
    }
    if (maxFields != CsvRecordReader::kAllFields)
        return;
    const LineList again = LineList::fromStringList(SplitLines(records.join(QLatin1String("\r\n"))));
    CsvRecordReader second(again, separator);
    for (const QStringList &fields : read) {
        if (!second.next(record) || record.fields != fields)
            std::abort();
    }
    if (second.next(record))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QChar separators[] = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};
    const QChar separator = separators[(data[0] & 3) % 3];
    const qsizetype maxFields = (data[0] & 4) ? qsizetype(CsvImport::kColumns) : CsvRecordReader::kAllFields;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Both ways the import may read the bytes.
    for (const QString &text : {QString::fromUtf8(bytes), Windows1252::decode(bytes)}) {
        for (const QString &line : SplitLines(text))
            checkSplit(line, separator);
        checkRecords(text, separator, maxFields);
    }
    return 0;
}
