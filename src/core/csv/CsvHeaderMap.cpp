/*
 * Reads the captions of a CSV header line and maps each column onto a contact value. Recognise
 * looks every caption up twice: once under the export's own layouts and once under other programs'
 * layouts. While doing so it notes which address groups the header spells out in parts, and which
 * of those have a street column. It then settles each column with Resolve, names the layout with
 * LayoutOf and lists the captions that give no value. Values passes each non-empty field of a
 * record to CsvRowValues in column order.
 */
#include "core/csv/CsvHeaderMap.h"

#include "core/csv/CsvExportColumns.h"
#include "core/csv/CsvRowValues.h"

#include <array>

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
    // A native whole-address caption overrides its own meaning when its group also has part
    // columns. For example, "Home Address" next to "Home City" becomes the home street instead of
    // the own Address value.
    if (native.kind == Kind::AddressFormatted && addresses.withParts.count(native.address))
        t = native;
    if (t.kind != Kind::AddressFormatted)
        return t;
    // When the group already has a street column, the whole-address column is dropped, so it ends
    // up among the skipped captions.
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
        // Both sets must be complete before any column is resolved, because a whole-address column
        // may come before the parts of its group.
        if (native.back().kind == Kind::AddressPart) {
            addresses.withParts.insert(native.back().address);
            if (native.back().index == CsvCaptions::Street)
                addresses.withStreet.insert(native.back().address);
        }
    }
    // With fewer than kMinCaptions known captions the record is treated as data rather than a
    // header.
    if (known < kMinCaptions)
        return std::nullopt;
    std::vector<Target> columns;
    columns.reserve(own.size());
    for (size_t i = 0; i < own.size(); ++i)
        columns.push_back(Resolve(own[i], native[i], addresses));
    CsvHeaderMap map(std::move(columns));
    map.m_layoutName = LayoutOf(fields, own);
    for (size_t i = 0; i < map.m_columns.size(); ++i) {
        const QString caption = fields[qsizetype(i)].trimmed();
        if (!map.m_columns[i].known() && !caption.isEmpty())
            map.m_skipped.append(caption);
    }
    return map;
}

// The first export layout that writes every caption the header knows;
// captions known to none of the layouts (other programs') make it "other".
QString CsvHeaderMap::LayoutOf(const QStringList &fields, const std::vector<Target> &own)
{
    using namespace CsvExportColumns;
    static constexpr const char *kNames[kLayouts] = {"default", "google", "outlook", "yahoo"};
    std::array<bool, kLayouts> fits;
    fits.fill(true);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString caption = fields[i].trimmed();
        const bool known = own[size_t(i)].known() || CsvCaptions::Native(caption).known();
        if (!known)
            continue;
        for (int layout = 0; layout < kLayouts; ++layout) {
            bool written = false;
            for (const Spec &column : kColumns) {
                const char *c = column.captions[layout];
                // A caption counts as written by a layout if it matches any column of that layout,
                // ignoring case.
                written = written || (c && caption.compare(QLatin1String(c), Qt::CaseInsensitive) == 0);
            }
            fits[size_t(layout)] = fits[size_t(layout)] && written;
        }
    }
    // Layouts are tried in Layout order, so when several fit every known caption, the earliest one
    // is the name.
    for (int layout = 0; layout < kLayouts; ++layout) {
        if (fits[size_t(layout)])
            return QString::fromLatin1(kNames[layout]);
    }
    return QStringLiteral("other");
}

ContactValues CsvHeaderMap::Values(const QStringList &fields) const
{
    ContactValues values;
    CsvRowValues row(values);
    // Fields past the header's columns are ignored, and a short record simply leaves its later
    // columns without a value.
    const qsizetype n = std::min(fields.size(), columns());
    for (qsizetype i = 0; i < n; ++i) {
        if (!fields[i].isEmpty())
            row.take(m_columns[size_t(i)], fields[i]);
    }
    row.finish();
    return values;
}
