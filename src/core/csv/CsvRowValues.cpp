#include "core/csv/CsvRowValues.h"

#include "core/model/InfoTypes.h"
#include "core/vcard/CategoryLines.h"

#include <QStringList>

namespace {

using Kind = CsvCaptions::Target::Kind;

int typeIndex(const char *type)
{
    return InfoTypes::indexOf(QString::fromLatin1(type));
}

// The slot of a gathered address: home and work groups have theirs; a
// numbered one takes the slot its type names, else the first is home and the
// second work.
int addressSlot(const CsvRowValues::AddressGroup &g)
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

} // namespace

void CsvRowValues::set(int type, const QString &value)
{
    if (type >= 0 && m_values[type].isEmpty())
        m_values[type] = value;
}

// Phones and e-mails have three slots in a row of types; a taken slot sends
// the value to the first free one.
void CsvRowValues::setSlot(const char *first, int slot, const QString &value)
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

CsvRowValues::AddressGroup &CsvRowValues::group(int address)
{
    for (AddressGroup &g : m_groups) {
        if (g.address == address)
            return g;
    }
    m_groups.push_back({address, {}, {}});
    return m_groups.back();
}

void CsvRowValues::take(const CsvCaptions::Target &target, const QString &value)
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
    case Kind::Groups:
        takeGroups(value);
        break;
    }
}

void CsvRowValues::placeAddress(const AddressGroup &g)
{
    bool any = false;
    for (const QString &part : g.parts)
        any = any || !part.isEmpty();
    if (any)
        set(addressSlot(g), QStringList(g.parts.begin(), g.parts.end()).join(QLatin1Char(';')));
}

// "YYYY-MM-DD", or "--MM-DD" without a year; empty without month and day.
QString CsvRowValues::birthday() const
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

// Google separates groups by " ::: " and writes its own with a leading
// "* " ("* myContacts", "* starred"): they are no groups of the user's.
void CsvRowValues::takeGroups(const QString &value)
{
    const bool google = value.contains(QLatin1String(":::"));
    for (const QString &part : value.split(google ? QStringLiteral(":::") : QStringLiteral(";"))) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("* ")))
            m_groupNames = CategoryLines::Added(m_groupNames, name);
    }
}

void CsvRowValues::finish()
{
    if (!m_groupNames.isEmpty()) {
        const int kept = typeIndex("OtherProperties");
        m_values[kept] = CategoryLines::WithNames(m_values[kept], m_groupNames);
    }
    for (const AddressGroup &g : m_groups)
        placeAddress(g);
    const QString born = birthday();
    if (!born.isEmpty())
        set(typeIndex("Birthday"), born);
    if (!m_fullName.isEmpty())
        set(typeIndex("FirstName"), m_fullName);
}
