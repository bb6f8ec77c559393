/*
 * Executes each statement of Schema::kStatements in turn and reports the first DatabaseError as
 * text instead of letting it propagate.
 */
#include "core/store/Schema.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

QString createEmptyTables(Database &db)
{
    try {
        for (const char *sql : Schema::kStatements)
            db.exec(sql);
    } catch (const DatabaseError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}
