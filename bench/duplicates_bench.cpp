// Finding the groups of duplicates in a book: the list load of the whole
// book, the read of the phones, e-mails and kept lines, and the grouping,
// as the window's "Find Duplicates..." runs them. Best of five.
//   duplicates_bench FILE.vcf     (e.g. 100,000 cards of gen_vcards.py)
#include "BenchSupport.h"
#include "core/merge/BookFacts.h"
#include "core/store/Database.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: duplicates_bench FILE.vcf\n");
        return 2;
    }
    bench::pinToOneCpu();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.db"));
    bench::copyTemplate(file);
    Database db;
    db.setFile(file);
    db.setMode(Database::Mode::Working);
    db.open();
    LineList lines;
    AppendTextLinesDetected(QString::fromLocal8Bit(argv[1]), lines);
    const VCardImportResult imported = VCardImporter(db, 1, u',').VCFYukle(lines, [](int) { return true; });
    std::printf("contacts: %lld\n", static_cast<long long>(imported.records));

    size_t groups = 0;
    size_t grouped = 0;
    const double seconds = bench::bestOf(5, [&] {
        const std::vector<DuplicateGroup> found = BookFacts::FindGroups(db, 1, false);
        groups = found.size();
        grouped = 0;
        for (const DuplicateGroup &g : found)
            grouped += g.contactNos.size();
    });
    std::printf("groups: %zu, contacts in them: %zu\n", groups, grouped);
    std::printf("find duplicate groups: %.3f s (goal: 1 s or less)\n", seconds);
    return seconds <= 1.0 ? 0 : 1;
}
