#pragma once

class Database;

// Connection settings for the working database, a scratch file deleted at
// close: no fsync, and the rollback journal kept in memory, so a
// rolled-back import still undoes everything. A larger page cache was
// measured and gains nothing. Throws DatabaseError.
void ApplyScratchPragmas(Database &db);
