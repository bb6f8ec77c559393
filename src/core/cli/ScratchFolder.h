#pragma once

#include "core/app/BookFileLock.h"

#include <QString>

// The folder of a headless run's scratch database, made under the
// temporary folder as "<application>-XXXXXX" and marked as in use with the
// lock of the database it will hold (books.db). The mark dies with the
// process however it ends, so a later run can tell the folders of killed
// runs from those of running ones and remove them.
class ScratchFolder {
public:
    // The name of the scratch database inside the folder.
    static inline const QString kDatabaseName = QStringLiteral("books.db");

    explicit ScratchFolder(const QString &temporaryFolder);
    // Removes the folder and everything in it, then the mark.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Why the folder could not be made; empty when it was.
    const QString &errorString() const { return m_error; }
    const QString &path() const { return m_path; }

    // Removes the scratch folders under temporaryFolder whose run has
    // ended without removing them; returns how many. A folder without a
    // mark is left alone: its run may be making it at this moment.
    static int RemoveAbandoned(const QString &temporaryFolder);

private:
    static QString Prefix();
    // Empties the folder while the mark is held, drops the mark, then
    // removes the folder itself.
    static void Remove(const QString &path, BookFileLock &lock);

    QString m_path;
    QString m_error;
    BookFileLock m_lock;
};
