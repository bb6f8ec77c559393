#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Marks a working database as in use by this process: a lock file beside
// it ("books.db.lock") holding the process id, with a kernel lock on it.
// The kernel lock ends with the process however it ends, so a book left
// behind by a killed run counts as free while a running copy's book never
// does.
class BookFileLock {
public:
    BookFileLock();
    explicit BookFileLock(const QString &databaseFile);
    BookFileLock(BookFileLock &&other) noexcept;
    BookFileLock &operator=(BookFileLock &&other) noexcept;
    BookFileLock(const BookFileLock &) = delete;
    BookFileLock &operator=(const BookFileLock &) = delete;
    // Releases the lock and removes the lock file.
    ~BookFileLock();

    // True when this process now holds the book: no running copy did. A
    // lock file left by a process that has ended is taken over.
    bool tryLock();
    void unlock();
    bool isLocked() const;
    const QString &databaseFile() const { return m_databaseFile; }

    static QString LockFileFor(const QString &databaseFile);

    // The first of "books.db", "books (2).db", ... in the folder of `path`
    // that no file takes and no running copy holds, locked for this run.
    // Two copies starting at the same moment never get the same name.
    static BookFileLock ClaimFreeName(const QString &path);

private:
    QString m_databaseFile;
    std::unique_ptr<QLockFile> m_lock;
};
