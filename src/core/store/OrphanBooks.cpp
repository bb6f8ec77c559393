#include "core/store/OrphanBooks.h"

#include "core/store/Database.h"
#include "core/store/DatabaseError.h"
#include "core/store/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

const QRegularExpression &workingName()
{
    static const QRegularExpression re(QStringLiteral(R"(^books(?: \([0-9]+\))?\.db$)"));
    return re;
}

// A contact is the set of rows sharing a book and contact number.
constexpr const char *kCountContacts = "select count(*) from (select distinct BOOKNO, CONTACTNO from CONTACTS);";
constexpr const char *kCountTables = "select count(*) from sqlite_master;";

// How many contacts the file holds; none for a file that is not a working
// database. A file without any table (a run that ended before its copy of
// the template was made) holds no contact.
std::optional<qint64> countContacts(const QString &file)
{
    Database db;
    db.setFile(file);
    db.setMayCreate(false);
    try {
        db.open();
        try {
            Statement count = db.prepare(kCountContacts);
            return count.step() ? count.integer(0) : 0;
        } catch (const DatabaseError &) {
            Statement tables = db.prepare(kCountTables);
            if (tables.step() && tables.integer(0) == 0)
                return 0;
        }
    } catch (const DatabaseError &) {
    }
    return std::nullopt;
}

// Lock files whose database is gone: their run ended between making the
// lock and the database, or a book was removed while another copy looked.
void removeLeftLocks(const QDir &folder)
{
    const QString suffix = QStringLiteral(".lock");
    for (const QString &name : folder.entryList({QStringLiteral("books*.db.lock")}, QDir::Files)) {
        const QString database = folder.filePath(name.chopped(suffix.size()));
        if (!OrphanBooks::IsWorkingDatabaseName(QFileInfo(database).fileName()) || QFileInfo::exists(database))
            continue;
        BookFileLock lock(database);
        lock.tryLock(); // taken over and removed at once when no copy holds it
    }
}

} // namespace

bool OrphanBooks::IsWorkingDatabaseName(const QString &fileName)
{
    return workingName().match(fileName).hasMatch();
}

OrphanBooks::Found OrphanBooks::Find(const QString &dataFolder, const QString &ownFile, const RemoveBook &removeBook)
{
    Found found;
    const QDir folder(dataFolder);
    const QString own = QFileInfo(ownFile).absoluteFilePath();
    for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("books*.db")}, QDir::Files)) {
        if (!IsWorkingDatabaseName(info.fileName()) || info.absoluteFilePath() == own)
            continue;
        Book book {info.absoluteFilePath(), info.lastModified(), 0, BookFileLock(info.absoluteFilePath())};
        // A running copy's book; or one that copy deleted at its close
        // after the folder was listed.
        if (!book.lock.tryLock() || !QFileInfo::exists(book.file))
            continue;
        const std::optional<qint64> contacts = countContacts(book.file);
        if (!contacts) {
            found.unreadable << book.file;
        } else if (*contacts == 0) {
            removeBook(book.file);
        } else {
            book.contacts = *contacts;
            found.books.push_back(std::move(book));
        }
    }
    removeLeftLocks(folder);
    std::stable_sort(found.books.begin(), found.books.end(),
        [](const Book &a, const Book &b) { return a.lastChange > b.lastChange; });
    return found;
}

void OrphanBooks::CopyInto(Database &db, int bookNo, const QString &file, const CopyAlong &copyAlong)
{
    // ATTACH names the file through a bound value and must run outside a
    // transaction; the transaction covers the copy only.
    db.prepare("ATTACH DATABASE ? AS kept;").bind(1, file).run();
    try {
        Transaction transaction(db);
        bool keepNumbers = false;
        qint64 highest = 0;
        {
            // The kept numbers stay only when nothing can clash with them:
            // this book is still empty and no number is shared by two books
            // of the file.
            Statement q = db.prepare("select (select MAX(CONTACTNO) from main.CONTACTS), "
                                     "not exists (select 1 from kept.CONTACTS group by CONTACTNO "
                                     "having count(distinct BOOKNO) > 1);");
            if (q.step()) {
                highest = q.integer(0);
                keepNumbers = q.isNull(0) && q.integer(1) != 0;
            }
        }
        // Every row is copied, whatever its information type: the file may
        // hold types this build does not know.
        db.prepare("insert into main.CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) "
                   "select ?1, case when ?2 then k.CONTACTNO else n.NEWNO end, k.INFOTYPE, k.INFOVALUE "
                   "from kept.CONTACTS k join (select BOOKNO, CONTACTNO, "
                   "?3 + row_number() over (order by CONTACTNO, BOOKNO) as NEWNO "
                   "from (select distinct BOOKNO, CONTACTNO from kept.CONTACTS)) n "
                   "on n.BOOKNO is k.BOOKNO and n.CONTACTNO is k.CONTACTNO;")
            .bind(1, bookNo)
            .bind(2, keepNumbers ? 1 : 0)
            .bind(3, highest)
            .run();
        if (copyAlong)
            copyAlong({keepNumbers, highest});
        transaction.commit();
    } catch (const DatabaseError &) {
        try {
            db.exec("DETACH DATABASE kept;");
        } catch (const DatabaseError &) {
        }
        throw;
    }
    db.exec("DETACH DATABASE kept;");
}
