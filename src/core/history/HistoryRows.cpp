#include "core/history/HistoryRows.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"

namespace {

constexpr const char *kIsAttached = "select count(*) from pragma_database_list where name = 'hist';";
constexpr const char *kAttach = "ATTACH DATABASE ? AS hist;";
// The history lives for the run: a crash may lose it, so its writes skip
// the journal file and the syncs that the working database pays for.
constexpr const char *kPrepare = "PRAGMA hist.journal_mode=MEMORY; PRAGMA hist.synchronous=OFF; "
                                 "CREATE TABLE IF NOT EXISTS hist.ROWS (RID INTEGER PRIMARY KEY, ID INTEGER, "
                                 "BOOKNO INTEGER, CONTACTNO INTEGER, INFOTYPE TEXT, INFOVALUE TEXT);";
constexpr const char *kLastRow = "select IFNULL(MAX(RID), 0) from hist.ROWS;";
// The unique index on (BOOKNO, CONTACTNO, INFOTYPE) finds a range of
// contacts without reading any other row.
constexpr const char *kCopyCurrent = "insert into hist.ROWS (ID, BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) "
                                     "select ID, BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE from main.CONTACTS "
                                     "where BOOKNO = ?1 and CONTACTNO > ?2 and CONTACTNO <= ?3;";
constexpr const char *kDeleteCurrent
    = "delete from main.CONTACTS where BOOKNO = ?1 and CONTACTNO > ?2 and CONTACTNO <= ?3;";
// The rows go back with their own ID: the table is the same row for row.
constexpr const char *kPutBack = "insert into main.CONTACTS (ID, BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) "
                                 "select ID, BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE from hist.ROWS "
                                 "where RID between ?1 and ?2;";
constexpr const char *kDropKept = "delete from hist.ROWS where RID between ?1 and ?2;";
// Text lengths plus a row's share of record and index.
constexpr const char *kKeptBytes = "select count(*) * 48 + total(length(INFOTYPE)) + total(length(INFOVALUE)) "
                                   "from hist.ROWS where RID between ?1 and ?2;";

qint64 single(Statement statement)
{
    return statement.step() ? statement.integer(0) : 0;
}

} // namespace

void HistoryRows::attach()
{
    if (single(m_db.prepare(kIsAttached)) > 0)
        return;
    m_db.prepare(kAttach).bind(1, m_file).run();
    m_db.exec(kPrepare);
}

std::pair<qint64, qint64> HistoryRows::copyCurrent(const HistoryStep &step)
{
    const qint64 before = single(m_db.prepare(kLastRow));
    const qint64 changesBefore = m_db.changeCount();
    for (const auto &[after, upTo] : step.ranges)
        m_db.prepare(kCopyCurrent).bind(1, step.bookNo).bind(2, after).bind(3, upTo).run();
    const qint64 last = single(m_db.prepare(kLastRow));
    // New rows are numbered on from the highest, so one step's rows are
    // one run of numbers; anything else would mix the steps.
    if (last - before != m_db.changeCount() - changesBefore)
        throw DatabaseError("the history's rows are not numbered in one run");
    return {before + 1, last};
}

qint64 HistoryRows::keptBytes(qint64 first, qint64 last)
{
    if (last < first)
        return 0;
    Statement q = m_db.prepare(kKeptBytes);
    q.bind(1, first).bind(2, last);
    return q.step() ? q.integer(0) : 0;
}

void HistoryRows::Keep(HistoryStep &step)
{
    attach();
    Transaction transaction(m_db);
    const auto [first, last] = copyCurrent(step);
    transaction.commit();
    step.firstRow = first;
    step.lastRow = last;
    step.bytes = keptBytes(first, last);
}

void HistoryRows::Swap(HistoryStep &step)
{
    attach();
    Transaction transaction(m_db);
    const auto [first, last] = copyCurrent(step);
    for (const auto &[after, upTo] : step.ranges)
        m_db.prepare(kDeleteCurrent).bind(1, step.bookNo).bind(2, after).bind(3, upTo).run();
    if (step.lastRow >= step.firstRow) {
        m_db.prepare(kPutBack).bind(1, step.firstRow).bind(2, step.lastRow).run();
        m_db.prepare(kDropKept).bind(1, step.firstRow).bind(2, step.lastRow).run();
    }
    transaction.commit();
    step.firstRow = first;
    step.lastRow = last;
    step.bytes = keptBytes(first, last);
}

void HistoryRows::Drop(const HistoryStep &step)
{
    if (step.lastRow < step.firstRow)
        return;
    attach();
    m_db.prepare(kDropKept).bind(1, step.firstRow).bind(2, step.lastRow).run();
}
