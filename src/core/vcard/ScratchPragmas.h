#pragma once

class Database;

// Connection settings for the working database, a scratch file deleted at
// close: no fsync, the rollback journal in memory (a rolled-back import
// still undoes everything), a larger page cache. Throws DatabaseError.
void ApplyScratchPragmas(Database &db);
