/*
 * Closes the connection on destruction, also during exception unwinding.
 */
#include "core/store/ConnectionScope.h"

#include "core/store/Database.h"

ConnectionScope::~ConnectionScope()
{
    m_db.close();
}
