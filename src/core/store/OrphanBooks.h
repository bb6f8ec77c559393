#pragma once

#include "core/app/BookFileLock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Database;

// Working databases ("books.db", "books (N).db") that runs which did not
// end normally left in the data folder, and what can be done with them.
class OrphanBooks {
public:
    struct Book {
        QString file;
        // When its contacts last changed: the database file's own time,
        // taken before it is opened (opening may roll back an interrupted
        // transaction and touch it).
        QDateTime lastChange;
        qint64 contacts = 0;
        // Held while this run deals with the book, so that another copy
        // starting now does not offer it too.
        BookFileLock lock;
    };
    struct Found {
        std::vector<Book> books; // holding contacts, newest first
        QStringList unreadable; // not a readable working database; left alone
    };

    // Deletes a working database and whatever the program keeps beside it.
    using RemoveBook = std::function<void(const QString &databaseFile)>;
    // Looks at the working databases of `dataFolder` other than `ownFile`
    // that no running copy holds. One without any contact is deleted on
    // the spot by `removeBook`, and lock files left without their database
    // are deleted too.
    static Found Find(const QString &dataFolder, const QString &ownFile, const RemoveBook &removeBook);

    // True for "books.db" and "books (N).db".
    static bool IsWorkingDatabaseName(const QString &fileName);

    // How CopyInto numbered the copied contacts: their own numbers, or on
    // from `highest`, in the order of their numbers.
    struct Numbering {
        bool keepNumbers = false;
        qint64 highest = 0;
    };
    // Copies what else the file keeps about its contacts (server links),
    // inside the copy's transaction with the file attached as "kept".
    using CopyAlong = std::function<void(const Numbering &numbering)>;

    // Copies every row of every contact of `file`, whatever its
    // information type, into book `bookNo` of the open database `db`, in
    // one transaction, then runs `copyAlong` (when set) in the same
    // transaction. The contacts keep their numbers when `db` holds no
    // contact yet, else they are numbered on from the highest. Throws
    // DatabaseError after rolling back; `file` itself is only read.
    static void CopyInto(Database &db, int bookNo, const QString &file, const CopyAlong &copyAlong = {});
};
