/*
 * Builds UTF-8 copies of the type names and finds a name's position by comparing it with each
 * entry of all() in turn.
 */
#include "core/model/InfoTypes.h"

namespace InfoTypes {

const std::array<QByteArray, kCount> &utf8Names()
{
    // Built once, on the first call; later calls return the same array.
    static const std::array<QByteArray, kCount> names = [] {
        std::array<QByteArray, kCount> n;
        for (int i = 0; i < kCount; ++i)
            n[size_t(i)] = all()[size_t(i)].toUtf8();
        return n;
    }();
    return names;
}

int indexOf(const QString &infoType)
{
    const auto &names = all();
    for (int i = 0; i < kCount; ++i) {
        if (names[size_t(i)] == infoType)
            return i;
    }
    return -1;
}

} // namespace InfoTypes
