#include "core/store/Transaction.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.exec("BEGIN;");
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.exec("ROLLBACK;");
    } catch (const DatabaseError &) {
        // Nothing left to undo (SQLite may already have rolled back).
    }
}

void Transaction::commit()
{
    m_db.exec("COMMIT;");
    m_open = false;
}
