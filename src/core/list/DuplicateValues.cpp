#include "core/list/DuplicateValues.h"

#include "core/store/InfoTypes.h"
#include "core/vcard/VCardProperty.h"

#include <QStringList>

namespace DuplicateValues {

namespace {

// The slot group a type belongs to: a value may sit in any of its slots.
QStringList groupOf(const QString &type)
{
    if (type.startsWith(QLatin1String("Phone")))
        return {QStringLiteral("Phone1"), QStringLiteral("Phone2"), QStringLiteral("Phone3")};
    if (type.startsWith(QLatin1String("Email")))
        return {QStringLiteral("Email1"), QStringLiteral("Email2"), QStringLiteral("Email3")};
    return {type};
}

} // namespace

bool HoldsMore(const ContactValues &removed, const ContactValues &keeper)
{
    const auto &types = InfoTypes::all();
    for (int i = 0; i < InfoTypes::kCount; ++i) {
        const QString &value = removed[i];
        // The lines values were read from hold no value of their own.
        if (value.trimmed().isEmpty() || types[size_t(i)] == QLatin1String("SourceLines"))
            continue;
        if (types[size_t(i)] == QLatin1String("OtherProperties")) {
            const QStringList own = KeptLines::Split(keeper[i]);
            for (const QString &line : KeptLines::Split(value)) {
                if (!own.contains(line))
                    return true;
            }
            continue;
        }
        bool found = false;
        for (const QString &type : groupOf(types[size_t(i)]))
            found = found || keeper.value(type) == value;
        if (!found)
            return true;
    }
    return false;
}

} // namespace DuplicateValues
