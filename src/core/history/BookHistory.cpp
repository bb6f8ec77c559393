#include "core/history/BookHistory.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <unistd.h>

namespace {

constexpr const char *kHighest = "select MAX(CONTACTNO) from CONTACTS;";
constexpr const char *kFirstAdded = "select MIN(CONTACTNO) from CONTACTS where BOOKNO = ?1 and CONTACTNO > ?2;";
// A book no more than this many times the size of what an addition brings
// is copied whole before it: copying runs far faster than importing, so
// the copy costs a few percent of the addition, and Undo of the addition
// is then a file swap instead of moving every added row.
constexpr qint64 kCopyFactor = 2;

// (after, upTo] ranges covering the numbers, consecutive numbers merged.
std::vector<std::pair<qint64, qint64>> rangesOf(QList<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::pair<qint64, qint64>> ranges;
    for (const int n : std::as_const(numbers)) {
        if (!ranges.empty() && ranges.back().second == n - 1)
            ranges.back().second = n;
        else
            ranges.emplace_back(qint64(n) - 1, n);
    }
    return ranges;
}

void removeFile(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

BookHistory::~BookHistory() = default;

void BookHistory::SetFolder(const QString &folder)
{
    m_folder = folder;
    m_rows.reset();
    if (!folder.isEmpty())
        m_rows.emplace(m_db, QDir(folder).filePath(QStringLiteral("rows.db")));
}

QString BookHistory::FolderFor(const QString &databaseFile)
{
    return databaseFile + QStringLiteral("-history");
}

bool BookHistory::RemoveBookFiles(const QString &databaseFile)
{
    const bool removed = Database::RemoveFiles(databaseFile);
    QDir(FolderFor(databaseFile)).removeRecursively();
    return removed;
}

void BookHistory::Record(
    const Label &label, int bookNo, const QList<int> &contactNos, const std::function<void()> &change)
{
    if (!recording()) {
        change();
        return;
    }
    HistoryStep step;
    step.kind = label.kind;
    step.contacts = label.contacts;
    step.name = label.name;
    step.bookNo = bookNo;
    step.focusContactNo = contactNos.value(0);
    step.ranges = rangesOf(contactNos);
    keepAndRun(std::move(step), [&] {
        change();
        return std::optional<qint64>();
    });
}

void BookHistory::RecordChanges(
    HistoryStep::Kind kind, int bookNo, const QList<int> &contactNos, const std::function<qint64()> &change)
{
    if (!recording()) {
        change();
        return;
    }
    HistoryStep step;
    step.kind = kind;
    step.bookNo = bookNo;
    step.focusContactNo = contactNos.value(0);
    step.ranges = rangesOf(contactNos);
    // Contacts the change adds are numbered above every number in use.
    step.ranges.emplace_back(highestContactNo().value_or(0), std::numeric_limits<qint64>::max());
    keepAndRun(std::move(step), [&] { return std::optional<qint64>(change()); });
}

void BookHistory::keepAndRun(HistoryStep step, const std::function<std::optional<qint64>()> &change)
{
    bool kept = false;
    try {
        QDir().mkpath(m_folder);
        m_rows->Keep(step);
        kept = true;
    } catch (const DatabaseError &) {
    }
    std::optional<qint64> changed;
    try {
        changed = change();
    } catch (...) {
        if (kept)
            drop(step);
        throw;
    }
    if (changed && *changed <= 0) {
        // Nothing changed here: the rows are as they were.
        if (kept)
            drop(step);
        return;
    }
    if (changed)
        step.contacts = *changed;
    if (kept)
        push(std::move(step));
    else
        forget(); // steps before an unrecorded change can no longer be undone
}

std::optional<qint64> BookHistory::highestContactNo()
{
    Statement q = m_db.prepare(kHighest);
    if (!q.step() || q.isNull(0))
        return std::nullopt;
    return q.integer(0);
}

BookHistory::Addition BookHistory::beginAdding(qint64 incomingBytes)
{
    Addition addition;
    try {
        QDir().mkpath(m_folder);
        addition.before = highestContactNo();
        m_db.close();
        if (QFileInfo(m_db.file()).size() <= kCopyFactor * incomingBytes) {
            const QString copy = newCopyName();
            if (!QFile::copy(m_db.file(), copy))
                throw DatabaseError("the book could not be copied for Undo");
            addition.copy = copy;
        }
        addition.ready = true;
    } catch (const DatabaseError &) {
    }
    return addition;
}

bool BookHistory::describeAdded(HistoryStep &step, std::optional<qint64> before)
{
    // Every added contact is numbered above the highest number before.
    try {
        const qint64 after = before.value_or(std::numeric_limits<qint64>::min());
        step.ranges = {{after, highestContactNo().value_or(after)}};
        {
            Statement first = m_db.prepare(kFirstAdded);
            first.bind(1, step.bookNo).bind(2, after);
            step.focusContactNo = first.step() ? int(first.integer(0)) : 0;
        }
        m_db.close();
        return true;
    } catch (const DatabaseError &) {
        return false;
    }
}

void BookHistory::RecordAdding(
    HistoryStep::Kind kind, int bookNo, qint64 incomingBytes, const std::function<qint64()> &change)
{
    if (!recording()) {
        change();
        return;
    }
    const Addition addition = beginAdding(incomingBytes);
    qint64 added = 0;
    try {
        added = change();
    } catch (...) {
        removeFile(addition.copy);
        throw;
    }
    HistoryStep step;
    step.kind = kind;
    step.contacts = added;
    step.bookNo = bookNo;
    step.bookCopy = addition.copy;
    step.bytes = addition.copy.isEmpty() ? 0 : QFileInfo(addition.copy).size();
    if (added <= 0 || !addition.ready || !describeAdded(step, addition.before)) {
        removeFile(addition.copy);
        if (added > 0)
            forget(); // steps before an unrecorded change can no longer be undone
        return;
    }
    push(std::move(step));
}

int BookHistory::Undo()
{
    if (!CanUndo())
        return 0;
    HistoryStep &step = m_steps[m_done - 1];
    swap(step);
    --m_done;
    return step.focusContactNo;
}

int BookHistory::Redo()
{
    if (!CanRedo())
        return 0;
    HistoryStep &step = m_steps[m_done];
    swap(step);
    ++m_done;
    return step.focusContactNo;
}

void BookHistory::swap(HistoryStep &step)
{
    if (step.bookCopy.isEmpty())
        m_rows->Swap(step);
    else
        swapBookCopy(step);
}

void BookHistory::swapBookCopy(HistoryStep &step)
{
    // The current book becomes the kept side under a new name, and the
    // copy takes the book's name in one rename: cut short at any moment,
    // the book's name holds one whole book or the other.
    m_db.close();
    const QByteArray book = nativePath(m_db.file());
    const QString keptName = newCopyName();
    const QByteArray kept = nativePath(keptName);
    const QByteArray copy = nativePath(step.bookCopy);
    if (::link(book.constData(), kept.constData()) == 0) {
        if (::rename(copy.constData(), book.constData()) != 0) {
            ::unlink(kept.constData());
            throw DatabaseError("the book could not be replaced by its earlier copy");
        }
    } else {
        // A file system without hard links: two renames, the first undone
        // when the second fails.
        if (::rename(book.constData(), kept.constData()) != 0)
            throw DatabaseError("the book could not be kept for Redo");
        if (::rename(copy.constData(), book.constData()) != 0) {
            ::rename(kept.constData(), book.constData());
            throw DatabaseError("the book could not be replaced by its earlier copy");
        }
    }
    step.bookCopy = keptName;
    step.bytes = QFileInfo(keptName).size();
}

QString BookHistory::newCopyName()
{
    QDir().mkpath(m_folder);
    return QDir(m_folder).filePath(QStringLiteral("book-%1.db").arg(++m_copies));
}

void BookHistory::push(HistoryStep step)
{
    for (size_t i = m_done; i < m_steps.size(); ++i)
        drop(m_steps[i]);
    m_steps.resize(m_done);
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();
    trim();
}

void BookHistory::drop(const HistoryStep &step)
{
    if (!step.bookCopy.isEmpty()) {
        QFile::remove(step.bookCopy);
        return;
    }
    try {
        m_rows->Drop(step);
    } catch (const DatabaseError &) {
        // Rows left behind only take room until the run ends.
    }
}

void BookHistory::trim()
{
    qint64 bytes = KeptBytes();
    while (m_steps.size() > size_t(kMinSteps) && bytes > kBudgetBytes) {
        bytes -= m_steps.front().bytes;
        drop(m_steps.front());
        m_steps.erase(m_steps.begin());
        --m_done;
    }
}

qint64 BookHistory::KeptBytes() const
{
    qint64 bytes = 0;
    for (const HistoryStep &step : m_steps)
        bytes += step.bytes;
    return bytes;
}

void BookHistory::forget()
{
    // What the forgotten steps kept stays in the folder until Clear or
    // the end of the run; nothing refers to it any more.
    m_steps.clear();
    m_done = 0;
}

void BookHistory::Clear()
{
    m_db.close();
    forget();
    if (recording())
        QDir(m_folder).removeRecursively();
}
