// Speed of Undo and Redo, and what recording the steps adds.
//
//   undo_bench FILE.vcf [--generate GENERATOR.py COUNT] [--rounds N]
//
// With the working database's settings (a journal on disk, full syncs):
//   import      the file into an empty book, without and with the history
//               recording it (the book is small beside the file: it is
//               copied whole first), medians of N rounds and their ratio
//   undo/redo   of that import (a swap of the book's file)
//   import+     the same file into a book that already holds it twice,
//               so the added rows are kept as rows, and its undo/redo
//   save        200 saves of one contact's 22 values, each opening and
//               closing the connection as the window does, without and
//               with recording, and their ratio
#include "BenchSupport.h"
#include "core/history/BookHistory.h"
#include "core/model/InfoTypes.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"
#include "core/vcard/LineList.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardImporter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kBook = 1;
constexpr int kSaves = 200;

struct Book {
    QString file;
    Database db;
    BookHistory history {db};

    Book(const QTemporaryDir &dir, const QString &name, bool recording)
    {
        file = dir.filePath(name);
        BookHistory::RemoveBookFiles(file);
        bench::copyTemplate(file);
        db.setFile(file);
        db.setMode(Database::Mode::Working);
        history.SetFolder(recording ? BookHistory::FolderFor(file) : QString());
    }
    ~Book()
    {
        db.close();
        BookHistory::RemoveBookFiles(file);
    }
};

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

qint64 import(Book &book, const LineList &lines)
{
    qint64 stored = 0;
    book.history.RecordAdding(HistoryStep::Kind::Import, kBook, lines.characterCount(), [&] {
        book.db.open();
        stored = VCardImporter(book.db, kBook, u',').importVCardFiles(lines).records;
        return stored;
    });
    book.db.close();
    return stored;
}

void saves(Book &book)
{
    book.db.open();
    book.db.prepare("insert into CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) values (1, 1, 'FirstName', 'A');")
        .run();
    book.db.close();
    for (int i = 0; i < kSaves; ++i) {
        book.db.open();
        book.history.Record({HistoryStep::Kind::Save, 1, QStringLiteral("A")}, kBook, {1}, [&] {
            Transaction transaction(book.db);
            for (const QString &type : InfoTypes::all()) {
                book.db
                    .prepare("INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;")
                    .bind(1, kBook)
                    .bind(2, 1)
                    .bind(3, type)
                    .bind(4, type + QString::number(i))
                    .run();
            }
            transaction.commit();
        });
        book.db.close();
    }
}

void line(const char *label, const std::vector<double> &values)
{
    std::printf("%-34s %8.3f s\n", label, bench::median(values));
}

void ratio(const char *label, const std::vector<double> &with, const std::vector<double> &without)
{
    std::printf("%-34s %8.3f (goal 1.05 or less)\n", label, bench::median(with) / bench::median(without));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: undo_bench FILE.vcf [--generate GENERATOR.py COUNT] [--rounds N]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    int rounds = 3;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--generate") == 0 && i + 2 < argc) {
            if (!QFileInfo::exists(path))
                QProcess::execute(QStringLiteral("python3"),
                    {QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]), path});
            i += 2;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }
    LineList lines;
    AppendTextLinesDetected(path, lines);
    QTemporaryDir dir;

    std::vector<double> plain, recorded, undo, redo, saveWithout, saveWith;
    qint64 contacts = 0;
    for (int r = 0; r < rounds; ++r) {
        {
            Book book(dir, QStringLiteral("plain.db"), false);
            plain.push_back(seconds([&] { contacts = import(book, lines); }));
        }
        {
            Book book(dir, QStringLiteral("recorded.db"), true);
            recorded.push_back(seconds([&] { import(book, lines); }));
            undo.push_back(seconds([&] { book.history.Undo(); }));
            redo.push_back(seconds([&] { book.history.Redo(); }));
        }
        {
            Book book(dir, QStringLiteral("saves.db"), false);
            saveWithout.push_back(seconds([&] { saves(book); }));
        }
        {
            Book book(dir, QStringLiteral("saves.db"), true);
            saveWith.push_back(seconds([&] { saves(book); }));
        }
    }
    std::printf("%lld contacts, medians of %d rounds\n", static_cast<long long>(contacts), rounds);
    line("import, not recorded", plain);
    line("import, recorded", recorded);
    ratio("import recorded / not recorded", recorded, plain);
    line("undo of the import", undo);
    line("redo of the import", redo);
    line("200 saves, not recorded", saveWithout);
    line("200 saves, recorded", saveWith);
    ratio("saves recorded / not recorded", saveWith, saveWithout);

    // A book larger than twice the file: the added rows are moved instead.
    Book book(dir, QStringLiteral("large.db"), true);
    import(book, lines);
    import(book, lines);
    book.history.Clear();
    book.history.SetFolder(BookHistory::FolderFor(book.file));
    std::vector<double> largeImport, largeUndo, largeRedo;
    largeImport.push_back(seconds([&] { import(book, lines); }));
    largeUndo.push_back(seconds([&] { book.history.Undo(); }));
    largeRedo.push_back(seconds([&] { book.history.Redo(); }));
    line("import into a book holding it twice", largeImport);
    line("undo of that import (rows moved)", largeUndo);
    line("redo of that import (rows moved)", largeRedo);
    std::printf("peak memory %.0f MB\n", bench::peakMemoryMb());
    return 0;
}
