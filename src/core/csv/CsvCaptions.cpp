#include "core/csv/CsvCaptions.h"

#include "core/csv/CsvExportColumns.h"
#include "core/model/InfoTypes.h"

#include <QHash>
#include <QString>

namespace {

using Target = CsvCaptions::Target;
using Kind = Target::Kind;

// A native caption. In captions with "#" the "#" stands for the number of a
// numbered column ("Address 2 - City"); kFromNumber takes the slot from it.
constexpr int kFromNumber = -2;
constexpr int kAnySlot = -1;

struct NativeCaption {
    const char *caption;
    Kind kind;
    const char *type = nullptr; // information type of a Value
    int index = -1;
    int address = -1;
};

constexpr int H = CsvCaptions::kHome;
constexpr int W = CsvCaptions::kWork;
constexpr int N = kFromNumber; // a numbered address group
using C = CsvCaptions::Component;

// The header names that other address books write in their CSV exports.
// Where one of them is also a caption of the export's own layouts, the
// own meaning wins (see CsvHeaderMap), except for whole-address columns in a
// file that spells the address out in parts.
constexpr NativeCaption kNative[] = {
    // Names.
    {"Title", Kind::Value, "Prefix"},
    {"Name Prefix", Kind::Value, "Prefix"},
    {"Suffix", Kind::Value, "Suffix"},
    {"Name Suffix", Kind::Value, "Suffix"},
    {"Display Name", Kind::FullName},
    // Organisation and the rest.
    {"Organization", Kind::Value, "Organization"},
    {"Organization Name", Kind::Value, "Organization"},
    {"Organization # - Name", Kind::Value, "Organization"},
    {"Job Title", Kind::Value, "Title"},
    {"Organization Title", Kind::Value, "Title"},
    {"Organization # - Title", Kind::Value, "Title"},
    {"Web Page 1", Kind::Value, "Website"},
    {"Web Page 2", Kind::Value, "Website"},
    {"Website # - Value", Kind::Value, "Website"},
    // E-mails.
    {"E-mail # - Value", Kind::Email, nullptr, kFromNumber},
    {"Primary Email", Kind::Email, nullptr, 0},
    {"Secondary Email", Kind::Email, nullptr, 1},
    // Phones: 0 mobile, 1 home, 2 work.
    {"Phone # - Value", Kind::Phone, nullptr, kFromNumber},
    {"Mobile Phone", Kind::Phone, nullptr, 0},
    {"Mobile Number", Kind::Phone, nullptr, 0},
    {"Home Phone 2", Kind::Phone, nullptr, 1},
    {"Work Phone", Kind::Phone, nullptr, 2},
    {"Company Main Phone", Kind::Phone, nullptr, 2},
    {"Primary Phone", Kind::Phone, nullptr, kAnySlot},
    {"Other Phone", Kind::Phone, nullptr, kAnySlot},
    // Addresses spelt out in parts.
    {"Home Street", Kind::AddressPart, nullptr, C::Street, H},
    {"Home Street 2", Kind::AddressPart, nullptr, C::Extended, H},
    {"Home Street 3", Kind::AddressPart, nullptr, C::Extended, H},
    {"Home Address 2", Kind::AddressPart, nullptr, C::Extended, H},
    {"Home Address PO Box", Kind::AddressPart, nullptr, C::PoBox, H},
    {"Home City", Kind::AddressPart, nullptr, C::City, H},
    {"Home State", Kind::AddressPart, nullptr, C::Region, H},
    {"Home Postal Code", Kind::AddressPart, nullptr, C::PostalCode, H},
    {"Home ZipCode", Kind::AddressPart, nullptr, C::PostalCode, H},
    {"Home Country/Region", Kind::AddressPart, nullptr, C::Country, H},
    {"Home Country", Kind::AddressPart, nullptr, C::Country, H},
    {"Home Address", Kind::AddressFormatted, nullptr, -1, H},
    {"Business Street", Kind::AddressPart, nullptr, C::Street, W},
    {"Business Street 2", Kind::AddressPart, nullptr, C::Extended, W},
    {"Business Street 3", Kind::AddressPart, nullptr, C::Extended, W},
    {"Business Address PO Box", Kind::AddressPart, nullptr, C::PoBox, W},
    {"Business City", Kind::AddressPart, nullptr, C::City, W},
    {"Business State", Kind::AddressPart, nullptr, C::Region, W},
    {"Business Postal Code", Kind::AddressPart, nullptr, C::PostalCode, W},
    {"Business Country/Region", Kind::AddressPart, nullptr, C::Country, W},
    {"Business Address", Kind::AddressFormatted, nullptr, -1, W},
    {"Work Address 2", Kind::AddressPart, nullptr, C::Extended, W},
    {"Work City", Kind::AddressPart, nullptr, C::City, W},
    {"Work State", Kind::AddressPart, nullptr, C::Region, W},
    {"Work ZipCode", Kind::AddressPart, nullptr, C::PostalCode, W},
    {"Work Country", Kind::AddressPart, nullptr, C::Country, W},
    {"Work Address", Kind::AddressFormatted, nullptr, -1, W},
    {"Address # - Street", Kind::AddressPart, nullptr, C::Street, N},
    {"Address # - Extended Address", Kind::AddressPart, nullptr, C::Extended, N},
    {"Address # - PO Box", Kind::AddressPart, nullptr, C::PoBox, N},
    {"Address # - City", Kind::AddressPart, nullptr, C::City, N},
    {"Address # - Region", Kind::AddressPart, nullptr, C::Region, N},
    {"Address # - Postal Code", Kind::AddressPart, nullptr, C::PostalCode, N},
    {"Address # - Country", Kind::AddressPart, nullptr, C::Country, N},
    {"Address # - Formatted", Kind::AddressFormatted, nullptr, -1, N},
    {"Address # - Type", Kind::AddressType, nullptr, -1, N},
    {"Address # - Label", Kind::AddressType, nullptr, -1, N},
    // A birthday in three columns.
    {"Labels", Kind::Groups},
    {"Birth Year", Kind::BirthPart, nullptr, 0},
    {"Birth Month", Kind::BirthPart, nullptr, 1},
    {"Birth Day", Kind::BirthPart, nullptr, 2},
};

// Slots of the kinds that have three of them.
constexpr int kSlots = 3;

QString key(QStringView caption)
{
    return caption.trimmed().toString().toCaseFolded();
}

Target fromType(const char *type)
{
    if (!type)
        return {Kind::FullName};
    const QString name = QString::fromLatin1(type);
    if (name == QLatin1String(CsvExportColumns::kGroups))
        return {Kind::Groups};
    // Phones and e-mails are slots of one kind: a value whose slot is taken
    // may move to a free one.
    if (name.startsWith(QLatin1String("Phone")))
        return {Kind::Phone, name.right(1).toInt() - 1};
    if (name.startsWith(QLatin1String("Email")))
        return {Kind::Email, name.right(1).toInt() - 1};
    return {Kind::Value, InfoTypes::indexOf(name)};
}

QHash<QString, Target> ownTable()
{
    QHash<QString, Target> table;
    for (const CsvExportColumns::Spec &column : CsvExportColumns::kColumns) {
        for (const char *caption : column.captions) {
            if (caption)
                table.insert(key(QString::fromLatin1(caption)), fromType(column.type));
        }
    }
    return table;
}

// The native captions with a number ("#") or without one.
QHash<QString, NativeCaption> nativeTable(bool withNumber)
{
    QHash<QString, NativeCaption> table;
    for (const NativeCaption &c : kNative) {
        const QString k = key(QString::fromLatin1(c.caption));
        if (k.contains(QLatin1Char('#')) == withNumber)
            table.insert(k, c);
    }
    return table;
}

// The caption with its first run of digits replaced by "#", and the number;
// empty when it holds no number.
QString numberedKey(const QString &caption, int &number)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype from = 0;
    while (from < caption.size() && !isDigit(caption[from]))
        ++from;
    qsizetype to = from;
    while (to < caption.size() && isDigit(caption[to]))
        ++to;
    bool ok = false;
    number = QStringView(caption).sliced(from, to - from).toInt(&ok);
    if (!ok || number < 1)
        return {};
    return caption.left(from) + QLatin1Char('#') + caption.mid(to);
}

// A native caption made concrete for its number (0 for one without).
Target concrete(const NativeCaption &c, int number)
{
    Target t {c.kind, c.index, c.address};
    if (c.type)
        t.index = InfoTypes::indexOf(QString::fromLatin1(c.type));
    if (c.address == kFromNumber)
        t.address = CsvCaptions::kNumbered + number;
    if (c.index == kFromNumber) {
        if (number <= kSlots)
            t.index = number - 1;
        else if (c.kind == Kind::Phone)
            t.index = kAnySlot;
        else
            return {}; // only the first three e-mails have slots
    }
    return t;
}

} // namespace

CsvCaptions::Target CsvCaptions::Own(QStringView caption)
{
    static const QHash<QString, Target> table = ownTable();
    return table.value(key(caption));
}

CsvCaptions::Target CsvCaptions::Native(QStringView caption)
{
    static const QHash<QString, NativeCaption> plain = nativeTable(false);
    static const QHash<QString, NativeCaption> withNumber = nativeTable(true);
    const QString k = key(caption);
    const auto exact = plain.constFind(k);
    if (exact != plain.cend())
        return concrete(*exact, 0);
    int number = 0;
    const QString pattern = numberedKey(k, number);
    const auto found = pattern.isEmpty() ? withNumber.cend() : withNumber.constFind(pattern);
    return found == withNumber.cend() ? Target {} : concrete(*found, number);
}
