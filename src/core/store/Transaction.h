#pragma once

class Database;

// Begins a transaction; rolls it back on destruction unless commit() ran,
// so an exception that leaves the scope undoes every write inside it.
class Transaction {
public:
    explicit Transaction(Database &db);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    void commit();

private:
    Database &m_db;
    bool m_open = true;
};
