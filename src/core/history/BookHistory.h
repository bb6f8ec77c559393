#pragma once

#include "core/history/HistoryRows.h"
#include "core/history/HistoryStep.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Database;

// Undo and Redo for every change to the book: a stack of steps for the
// run. Steps before the cursor can be undone, steps after it redone; a new
// step drops the ones after it.
//
// Any store operation that changes a known set of contacts is recorded by
// running it through Record (the current rows of those contacts are kept
// first); an operation that only adds new contacts through RecordAdding.
// Undo leaves CONTACTS row for row as it was before the step, Redo as it
// was after it, contact numbers and row IDs included.
//
// Kept rows live in a database of their own in a folder beside the working
// database (see HistoryRows), so a large step costs disk, not memory. The
// history keeps at least kMinSteps steps, and older ones as long as all
// together stay within kBudgetBytes.
class BookHistory {
public:
    static constexpr int kMinSteps = 100;
    static constexpr qint64 kBudgetBytes = 50LL * 1024 * 1024;

    // What a step is called in the menus.
    struct Label {
        HistoryStep::Kind kind = HistoryStep::Kind::Save;
        qint64 contacts = 0;
        QString name; // the contact's name, for a Save
    };

    explicit BookHistory(Database &db) : m_db(db) { }
    BookHistory(const BookHistory &) = delete;
    BookHistory &operator=(const BookHistory &) = delete;
    ~BookHistory();

    // The folder the history keeps its files in; it is made when first
    // needed. An empty folder turns recording off (a scratch database).
    void SetFolder(const QString &folder);
    // The history's folder beside a working database.
    static QString FolderFor(const QString &databaseFile);
    // Deletes a working database with its journal files
    // (Database::RemoveFiles) and the undo history beside it. True when the
    // database file is gone.
    static bool RemoveBookFiles(const QString &databaseFile);

    // Runs `change`, which may change only the rows of `contactNos` in
    // `bookNo`, and records it as one step. The contacts' current rows are
    // kept first, so `change` runs its own transaction as it would without
    // the history. When `change` throws, nothing is recorded and the
    // exception goes on. The connection must not be inside a transaction.
    void Record(const Label &label, int bookNo, const QList<int> &contactNos, const std::function<void()> &change);
    // Runs `change`, which may only add contacts to `bookNo` numbered above
    // every number in use, and records them as one step. `change` returns
    // how many contacts it added (none: no step). `incomingBytes`, the size
    // of what is added, decides how the step is kept: a book that is small
    // beside it is copied whole (Undo of a large import is then a file
    // swap), otherwise Undo moves the added rows. Closes the connection.
    void RecordAdding(HistoryStep::Kind kind, int bookNo, qint64 incomingBytes, const std::function<qint64()> &change);
    // Runs `change`, which may change the rows of `contactNos` in `bookNo`
    // and add contacts numbered above every number in use, and records it
    // as one step. `change` returns how many contacts it changed or added;
    // with none there is no step (its rows must then be as they were).
    // `change` should not throw once it has changed rows: see Record.
    void RecordChanges(
        HistoryStep::Kind kind, int bookNo, const QList<int> &contactNos, const std::function<qint64()> &change);

    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    // The step Undo (Redo) would take back (bring again); none when there is none.
    const HistoryStep *NextUndo() const { return CanUndo() ? &m_steps[m_done - 1] : nullptr; }
    const HistoryStep *NextRedo() const { return CanRedo() ? &m_steps[m_done] : nullptr; }
    // Take back / bring again one step; return its focus contact, 0 when
    // there was no step. Throw DatabaseError with the book unchanged.
    int Undo();
    int Redo();
    // Forgets every step and the files kept for them. The connection must
    // be closed.
    void Clear();

    size_t StepCount() const { return m_steps.size(); }
    qint64 KeptBytes() const;

private:
    // What is known before an addition runs.
    struct Addition {
        std::optional<qint64> before; // the highest contact number, none in an empty table
        QString copy; // the book copied whole, or empty
        bool ready = false; // false: the addition cannot be recorded
    };

    bool recording() const { return !m_folder.isEmpty(); }
    // Keeps the current rows of the step's contacts, runs `change` and
    // pushes the step. `change` gives how many contacts it changed, or none
    // to keep the count the step has; 0 records no step.
    void keepAndRun(HistoryStep step, const std::function<std::optional<qint64>()> &change);
    Addition beginAdding(qint64 incomingBytes);
    // Names the added contacts in the step; false when they cannot be found.
    bool describeAdded(HistoryStep &step, std::optional<qint64> before);
    void swap(HistoryStep &step);
    void swapBookCopy(HistoryStep &step);
    QString newCopyName();
    void push(HistoryStep step);
    void drop(const HistoryStep &step);
    void trim();
    void forget();
    std::optional<qint64> highestContactNo();

    Database &m_db;
    QString m_folder;
    std::optional<HistoryRows> m_rows;
    std::vector<HistoryStep> m_steps;
    size_t m_done = 0; // steps [0, m_done) are done, the rest undone
    int m_copies = 0; // names of whole-book copies so far
};
