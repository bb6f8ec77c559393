#pragma once

#include "core/history/HistoryStep.h"

#include <QString>

#include <utility>

class Database;

// The rows that the history keeps, in a database of its own attached to
// the working database's connection under the name "hist". It is never
// exported, never offered back after a crash and never counted: nothing
// but the history reads it. Its writes need neither a journal on disk nor
// syncs, since it lives for the run only.
class HistoryRows {
public:
    HistoryRows(Database &db, QString file) : m_db(db), m_file(std::move(file)) { }

    // Copies the current rows of the step's contacts into the history and
    // makes them the step's kept side.
    void Keep(HistoryStep &step);
    // Exchanges the step's kept rows with its contacts' current rows, in
    // one transaction. Throws DatabaseError (nothing changed).
    void Swap(HistoryStep &step);
    // Forgets the step's kept rows.
    void Drop(const HistoryStep &step);

private:
    // Attaches the history database unless the connection has it; the
    // connection must not be inside a transaction.
    void attach();
    // Copies the current rows of the ranges; returns the rows they got.
    std::pair<qint64, qint64> copyCurrent(const HistoryStep &step);
    qint64 keptBytes(qint64 first, qint64 last);

    Database &m_db;
    QString m_file;
};
