/*
 * Builds, once, the upsert text for every count of values from one to kCount and returns the one
 * asked for.
 */
#include "core/store/ContactUpsert.h"

#include "core/model/InfoTypes.h"

#include <array>

const std::string &ContactUpsert(size_t n)
{
    static const std::array<std::string, InfoTypes::kCount + 1> texts = [] {
        std::array<std::string, InfoTypes::kCount + 1> t;
        for (size_t k = 1; k < t.size(); ++k) {
            t[k] = "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (?, ?, ?, ?)";
            // Slot k holds k value tuples: slot 3 has the first tuple plus two more, binding 12
            // parameters.
            for (size_t i = 1; i < k; ++i)
                t[k] += ", (?, ?, ?, ?)";
            t[k] += " ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;";
        }
        return t;
    }();
    return texts[n];
}
