/*
 * Makes a uniquely named folder in a temporary folder and holds a lock on the database file inside
 * it. Removal deletes everything else first, then the lock, then the folder. RemoveAbandoned
 * sweeps other folders of the same prefix whose lock can be taken, which means their run has
 * ended.
 */
#include "core/cli/ScratchFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

QString ScratchFolder::Prefix()
{
    const QString name = QCoreApplication::applicationName();
    // For example, with no application name the prefix is "Cardwright-".
    return (name.isEmpty() ? QStringLiteral("Cardwright") : name) + QLatin1Char('-');
}

ScratchFolder::ScratchFolder(const QString &temporaryFolder)
{
    // QTemporaryDir fills the six X's with random characters; RemoveAbandoned matches them with
    // six "?", so the two counts must stay equal.
    QTemporaryDir dir(QDir(temporaryFolder).filePath(Prefix() + QStringLiteral("XXXXXX")));
    if (!dir.isValid()) {
        m_error = dir.errorString();
        return;
    }
    BookFileLock lock(QDir(dir.path()).filePath(kDatabaseName));
    if (!lock.tryLock()) {
        m_error = QStringLiteral("its lock file cannot be made");
        return; // the QTemporaryDir removes the folder
    }
    // Only once the lock is held does the folder escape automatic removal and pass to this object.
    dir.setAutoRemove(false);
    m_path = dir.path();
    m_lock = std::move(lock);
}

ScratchFolder::~ScratchFolder()
{
    if (isValid())
        Remove(m_path, m_lock);
}

void ScratchFolder::Remove(const QString &path, BookFileLock &lock)
{
    const QString lockFile = BookFileLock::LockFileFor(QDir(path).filePath(kDatabaseName));
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // The lock file stays while the rest is deleted, so the folder keeps its in-use mark until
        // unlock().
        if (entry.absoluteFilePath() == QFileInfo(lockFile).absoluteFilePath())
            continue;
        // A symbolic link to a folder is removed as a link, not followed, so nothing outside the
        // scratch folder is deleted.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    // The lock removes its own file; the folder goes last, so no other run
    // can take it for abandoned while it still holds data.
    lock.unlock();
    // rmdir removes only an empty folder; if anything was left behind, the folder stays.
    QDir().rmdir(path);
}

int ScratchFolder::RemoveAbandoned(const QString &temporaryFolder)
{
    int removed = 0;
    const QFileInfoList folders = QDir(temporaryFolder).entryInfoList(
        {Prefix() + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        // Links are skipped, so a link matching the pattern never leads outside the temporary
        // folder.
        if (folder.isSymLink())
            continue;
        const QString database = QDir(folder.absoluteFilePath()).filePath(kDatabaseName);
        // A folder without a lock file may belong to a run that has made the folder but not yet
        // taken its lock, so it is left alone.
        if (!QFileInfo::exists(BookFileLock::LockFileFor(database)))
            continue;
        // Taking the mark succeeds only when its process has ended.
        BookFileLock lock(database);
        if (!lock.tryLock())
            continue;
        Remove(folder.absoluteFilePath(), lock);
        ++removed;
    }
    return removed;
}
