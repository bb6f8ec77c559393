#include "core/csv/CsvHeaderMap.h"

#include "core/csv/CsvRowValues.h"

namespace {

using Target = CsvCaptions::Target;
using Kind = Target::Kind;

} // namespace

// The meaning of one column. The own layouts' meaning wins, so the program's
// own files come back exactly; but where the file spells an address out in
// parts, its whole-address column only fills the street, when there is no
// street column.
Target CsvHeaderMap::Resolve(const Target &own, const Target &native, const AddressColumns &addresses)
{
    Target t = own.known() ? own : native;
    if (native.kind == Kind::AddressFormatted && addresses.withParts.count(native.address))
        t = native;
    if (t.kind != Kind::AddressFormatted)
        return t;
    if (addresses.withStreet.count(t.address))
        return {};
    return {Kind::AddressPart, CsvCaptions::Street, t.address};
}

std::optional<CsvHeaderMap> CsvHeaderMap::Recognise(const QStringList &fields)
{
    std::vector<Target> own;
    std::vector<Target> native;
    AddressColumns addresses;
    int known = 0;
    for (const QString &field : fields) {
        own.push_back(CsvCaptions::Own(field));
        native.push_back(CsvCaptions::Native(field));
        if (own.back().known() || native.back().known())
            ++known;
        if (native.back().kind == Kind::AddressPart) {
            addresses.withParts.insert(native.back().address);
            if (native.back().index == CsvCaptions::Street)
                addresses.withStreet.insert(native.back().address);
        }
    }
    if (known < kMinCaptions)
        return std::nullopt;
    std::vector<Target> columns;
    columns.reserve(own.size());
    for (size_t i = 0; i < own.size(); ++i)
        columns.push_back(Resolve(own[i], native[i], addresses));
    return CsvHeaderMap(std::move(columns));
}

ContactValues CsvHeaderMap::Values(const QStringList &fields) const
{
    ContactValues values;
    CsvRowValues row(values);
    const qsizetype n = std::min(fields.size(), columns());
    for (qsizetype i = 0; i < n; ++i) {
        if (!fields[i].isEmpty())
            row.take(m_columns[size_t(i)], fields[i]);
    }
    row.finish();
    return values;
}
