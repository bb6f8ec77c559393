/*
 * Access to a contact's values by type name, each name turned into its array slot by
 * InfoTypes::indexOf.
 */
#include "core/model/ContactValues.h"

#include <algorithm>

QString ContactValues::value(const QString &infoType) const
{
    const int i = InfoTypes::indexOf(infoType);
    return i < 0 ? QString() : values[size_t(i)];
}

void ContactValues::set(const QString &infoType, const QString &value)
{
    const int i = InfoTypes::indexOf(infoType);
    if (i >= 0)
        values[size_t(i)] = value;
}

bool ContactValues::isEmpty() const
{
    // Empty only when every slot is empty, SourceLines and OtherProperties included.
    return std::all_of(values.begin(), values.end(), [](const QString &v) { return v.isEmpty(); });
}
