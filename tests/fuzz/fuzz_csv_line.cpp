// The CSV import's line splitting on any bytes: the first byte picks the
// separator, the rest is one line. The fields must join back to the line
// (up to the sixteenth field), hold no separator, and never exceed sixteen.
#include "core/csv/CsvImport.h"
#include "core/text/Windows1252.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QChar separator = (data[0] & 1) ? QLatin1Char(';') : QLatin1Char(',');
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Both ways the import may read the bytes.
    for (const QString &line : {QString::fromUtf8(bytes), Windows1252::decode(bytes)}) {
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
    return 0;
}
