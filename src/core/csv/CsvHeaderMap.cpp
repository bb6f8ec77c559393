#include "core/csv/CsvHeaderMap.h"

#include "core/csv/CsvExportColumns.h"
#include "core/store/InfoTypes.h"

#include <array>
#include <set>

namespace {

using Target = CsvCaptions::Target;
using Kind = Target::Kind;

int typeIndex(const char *type)
{
    return InfoTypes::indexOf(QString::fromLatin1(type));
}

// One address of a row, gathered from its columns.
struct AddressGroup {
    int address;
    std::array<QString, CsvCaptions::kComponents> parts;
    QString type;
};

// The values of one row while its columns are taken.
class RowValues {
public:
    explicit RowValues(ContactValues &values) : m_values(values) { }

    void take(const Target &target, const QString &value);
    void finish();

private:
    void set(int type, const QString &value);
    void setSlot(const char *first, int slot, const QString &value);
    AddressGroup &group(int address);
    void placeAddress(const AddressGroup &group);
    QString birthday() const;

    ContactValues &m_values;
    QString m_fullName;
    std::vector<AddressGroup> m_groups; // in the order of their first column
    std::array<QString, 3> m_birth; // year, month, day
};

void RowValues::set(int type, const QString &value)
{
    if (type >= 0 && m_values[type].isEmpty())
        m_values[type] = value;
}

// Phones and e-mails have three slots in a row of types; a taken slot sends
// the value to the first free one.
void RowValues::setSlot(const char *first, int slot, const QString &value)
{
    static constexpr int kSlots = 3;
    const int base = typeIndex(first);
    if (slot >= 0 && slot < kSlots && m_values[base + slot].isEmpty()) {
        m_values[base + slot] = value;
        return;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (m_values[base + i].isEmpty()) {
            m_values[base + i] = value;
            return;
        }
    }
}

AddressGroup &RowValues::group(int address)
{
    for (AddressGroup &g : m_groups) {
        if (g.address == address)
            return g;
    }
    m_groups.push_back({address, {}, {}});
    return m_groups.back();
}

void RowValues::take(const Target &target, const QString &value)
{
    switch (target.kind) {
    case Kind::None:
        break;
    case Kind::FullName:
        if (m_fullName.isEmpty())
            m_fullName = value;
        break;
    case Kind::Value:
        set(target.index, value);
        break;
    case Kind::Phone:
        setSlot("Phone1", target.index, value);
        break;
    case Kind::Email:
        setSlot("Email1", target.index, value);
        break;
    case Kind::AddressPart: {
        QString &part = group(target.address).parts[size_t(target.index)];
        // The stored form separates its components by ";" without escaping.
        if (part.isEmpty())
            part = QString(value).replace(QLatin1Char(';'), QLatin1Char(' '));
        break;
    }
    case Kind::AddressFormatted: // resolved to a part or a value by the header
        break;
    case Kind::AddressType:
        group(target.address).type = value;
        break;
    case Kind::BirthPart:
        m_birth[size_t(target.index)] = value;
        break;
    }
}

// The slot of a gathered address: home and work groups have theirs; a
// numbered one takes the slot its type names, else the first is home and the
// second work.
int addressSlot(const AddressGroup &g)
{
    static const int home = typeIndex("Address");
    static const int work = typeIndex("AddressWork");
    if (g.address == CsvCaptions::kHome)
        return home;
    if (g.address == CsvCaptions::kWork)
        return work;
    QString type = g.type.trimmed();
    while (type.startsWith(QLatin1Char('*')))
        type = type.mid(1).trimmed();
    if (type.compare(QLatin1String("Home"), Qt::CaseInsensitive) == 0)
        return home;
    if (type.compare(QLatin1String("Work"), Qt::CaseInsensitive) == 0)
        return work;
    const int number = g.address - CsvCaptions::kNumbered;
    return number == 1 ? home : number == 2 ? work : -1;
}

void RowValues::placeAddress(const AddressGroup &g)
{
    bool any = false;
    for (const QString &part : g.parts)
        any = any || !part.isEmpty();
    if (any)
        set(addressSlot(g), QStringList(g.parts.begin(), g.parts.end()).join(QLatin1Char(';')));
}

bool isNumber(const QString &text, qsizetype maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// "YYYY-MM-DD", or "--MM-DD" without a year; empty without month and day.
QString RowValues::birthday() const
{
    const QString year = m_birth[0].trimmed();
    const QString month = m_birth[1].trimmed();
    const QString day = m_birth[2].trimmed();
    if (!isNumber(month, 2) || !isNumber(day, 2) || !(year.isEmpty() || isNumber(year, 4)))
        return {};
    const QLatin1Char zero('0');
    return (year.isEmpty() ? QStringLiteral("-") : year.rightJustified(4, zero)) + QLatin1Char('-')
        + month.rightJustified(2, zero) + QLatin1Char('-') + day.rightJustified(2, zero);
}

void RowValues::finish()
{
    for (const AddressGroup &g : m_groups)
        placeAddress(g);
    const QString born = birthday();
    if (!born.isEmpty())
        set(typeIndex("Birthday"), born);
    if (!m_fullName.isEmpty())
        set(typeIndex("FirstName"), m_fullName);
}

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
                written = written || (c && caption.compare(QLatin1String(c), Qt::CaseInsensitive) == 0);
            }
            fits[size_t(layout)] = fits[size_t(layout)] && written;
        }
    }
    for (int layout = 0; layout < kLayouts; ++layout) {
        if (fits[size_t(layout)])
            return QString::fromLatin1(kNames[layout]);
    }
    return QStringLiteral("other");
}

ContactValues CsvHeaderMap::Values(const QStringList &fields) const
{
    ContactValues values;
    RowValues row(values);
    const qsizetype n = std::min(fields.size(), columns());
    for (qsizetype i = 0; i < n; ++i) {
        if (!fields[i].isEmpty())
            row.take(m_columns[size_t(i)], fields[i]);
    }
    row.finish();
    return values;
}
