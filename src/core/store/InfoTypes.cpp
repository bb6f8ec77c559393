#include "core/store/InfoTypes.h"

namespace InfoTypes {

// Linear scan of all() with exact comparison; returns the first match's position, else -1.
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
