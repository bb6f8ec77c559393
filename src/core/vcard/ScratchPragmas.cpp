#include "core/vcard/ScratchPragmas.h"

#include "core/store/Database.h"

void ApplyScratchPragmas(Database &db)
{
    db.exec("PRAGMA journal_mode=MEMORY;");
    db.exec("PRAGMA synchronous=OFF;");
    db.exec("PRAGMA temp_store=MEMORY;");
    db.exec("PRAGMA cache_size=-16384;");
}
