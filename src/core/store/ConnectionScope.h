#pragma once

class Database;

// Closes a database connection when a piece of work ends, however it ends:
// by its return or by a thrown DatabaseError. The connection opens on first
// use (Database::prepare), so the scope only has to make the close certain.
class ConnectionScope {
public:
    explicit ConnectionScope(Database &db) : m_db(db) { }
    ~ConnectionScope();
    ConnectionScope(const ConnectionScope &) = delete;
    ConnectionScope &operator=(const ConnectionScope &) = delete;

private:
    Database &m_db;
};
