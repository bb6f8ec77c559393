#include "core/app/BookFileLock.h"

#include "core/app/DataLocations.h"

#include <QFileInfo>
#include <QLockFile>

BookFileLock::BookFileLock() = default;

BookFileLock::BookFileLock(const QString &databaseFile)
    : m_databaseFile(databaseFile), m_lock(std::make_unique<QLockFile>(LockFileFor(databaseFile)))
{
}

BookFileLock::BookFileLock(BookFileLock &&other) noexcept = default;
BookFileLock &BookFileLock::operator=(BookFileLock &&other) noexcept = default;
BookFileLock::~BookFileLock() = default;

QString BookFileLock::LockFileFor(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".lock");
}

bool BookFileLock::tryLock()
{
    // A lock file whose process has ended is stale and is replaced; one
    // whose process still runs is kept even when it is old, since the
    // kernel lock on it is checked before it is removed.
    return m_lock && (m_lock->isLocked() || m_lock->tryLock(0));
}

void BookFileLock::unlock()
{
    if (m_lock)
        m_lock->unlock();
}

bool BookFileLock::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

BookFileLock BookFileLock::ClaimFreeName(const QString &path)
{
    for (int n = 1;; ++n) {
        const QString candidate = NumberedFileName(path, n);
        if (QFileInfo::exists(candidate))
            continue;
        BookFileLock lock(candidate);
        if (lock.tryLock()) {
            // A copy that held the name until a moment ago may have left
            // its database behind.
            if (!QFileInfo::exists(candidate))
                return lock;
            continue;
        }
        // A folder where no lock file can be made: the run goes on without
        // marking its book, as it would without the lock.
        if (lock.m_lock->error() != QLockFile::LockFailedError)
            return BookFileLock(UniqueFileName(path));
    }
}
