#include "core/vcard/ScratchPragmas.h"

#include "core/store/Database.h"

void ApplyScratchPragmas(Database &db)
{
    // The rollback journal stays (in memory): journal_mode=OFF would leave
    // ROLLBACK undefined, and a failed import must leave nothing behind.
    db.exec("PRAGMA journal_mode=MEMORY;");
    db.exec("PRAGMA synchronous=OFF;");
}
