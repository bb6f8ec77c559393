#pragma once

#include "core/csv/CsvCaptions.h"
#include "core/model/ContactValues.h"

#include <QStringList>

#include <optional>
#include <set>
#include <vector>

// The columns of a CSV file mapped by the captions of its header line onto
// the values of a contact. Columns are taken left to right; a value whose
// slot is taken goes to the first free slot of its kind (phones, e-mails),
// else it is dropped. Unknown columns are skipped.
class CsvHeaderMap {
public:
    // A record is a header when at least this many of its fields are known
    // captions.
    static constexpr int kMinCaptions = 2;

    // The map of a header record, or nothing when the record is no header.
    static std::optional<CsvHeaderMap> Recognise(const QStringList &fields);

    // Columns past this one mean nothing.
    qsizetype columns() const { return qsizetype(m_columns.size()); }

    // The values of one record under this header.
    ContactValues Values(const QStringList &fields) const;

    // Whose header it is: "default", "google", "outlook" or "yahoo" when
    // every known caption is one that layout of the export writes, "other"
    // for captions of several layouts or of other programs.
    const QString &layoutName() const { return m_layoutName; }
    // The captions of the columns that give no value, in column order.
    const QStringList &skippedCaptions() const { return m_skipped; }

private:
    using Target = CsvCaptions::Target;
    explicit CsvHeaderMap(std::vector<Target> columns) : m_columns(std::move(columns)) { }

    // The address groups that the header spells out in parts, and those of
    // them with a street column.
    struct AddressColumns {
        std::set<int> withParts;
        std::set<int> withStreet;
    };
    static Target Resolve(const Target &own, const Target &native, const AddressColumns &addresses);
    static QString LayoutOf(const QStringList &fields, const std::vector<Target> &columns);

    std::vector<Target> m_columns;
    QString m_layoutName;
    QStringList m_skipped;
};
