#pragma once

#include "core/csv/CsvCaptions.h"
#include "core/model/ContactValues.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The values of one CSV record while its columns are taken left to right
// under the meanings a header gave them. A value whose slot is taken goes
// to the first free slot of its kind (phones, e-mails), else it is dropped.
// Addresses given in parts, a birthday given in parts and the full name are
// settled by finish().
class CsvRowValues {
public:
    // One address of a row, gathered from its columns.
    struct AddressGroup {
        int address;
        std::array<QString, CsvCaptions::kComponents> parts;
        QString type;
    };

    explicit CsvRowValues(ContactValues &values) : m_values(values) { }

    void take(const CsvCaptions::Target &target, const QString &value);
    void finish();

private:
    void set(int type, const QString &value);
    void setSlot(const char *first, int slot, const QString &value);
    AddressGroup &group(int address);
    void placeAddress(const AddressGroup &group);
    QString birthday() const;
    void takeGroups(const QString &value);

    ContactValues &m_values;
    QString m_fullName;
    std::vector<AddressGroup> m_groups; // in the order of their first column
    std::array<QString, 3> m_birth; // year, month, day
    QStringList m_groupNames;
};
