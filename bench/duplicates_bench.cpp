// Finding the groups of duplicates in a book: the list load of the whole
// book, the read of the phones, e-mails and kept lines (numbers noted and
// parsed where they may match), and the grouping, as the window's "Find
// Duplicates..." runs them. Best of five. Numbers without a country code
// are read as numbers of the United States, as on a machine set to
// American English.
//   duplicates_bench FILE.vcf     (e.g. 100,000 cards of gen_vcards.py)
#include "BenchSupport.h"
#include "core/list/ContactList.h"
#include "core/merge/BookFacts.h"
#include "core/store/ContactReader.h"
#include "core/store/Database.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardImporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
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
    const double cpuBefore = bench::cpuSeconds();
    const double seconds = bench::bestOf(5, [&] {
        const std::vector<DuplicateGroup> found = BookFacts::FindGroups(db, 1, false);
        groups = found.size();
        grouped = 0;
        for (const DuplicateGroup &g : found)
            grouped += g.contactNos.size();
    });
    const double cpu = (bench::cpuSeconds() - cpuBefore) / 5;
    std::printf("groups: %zu, contacts in them: %zu\n", groups, grouped);
    // The three steps apart, to see where the time goes.
    ContactList book;
    std::vector<ContactFacts> facts;
    const ContactReader::Batch batch(db);
    std::printf("  list load: %.3f s\n", bench::bestOf(5, [&] {
        book.AppliedLetter = QStringLiteral("-");
        book.LoadNow(db, 1, QString(), QString(), false);
    }));
    std::printf("  facts read and keys: %.3f s\n", bench::bestOf(5, [&] { facts = BookFacts::Read(db, 1, book); }));
    std::printf("  grouping: %.3f s\n", bench::bestOf(5, [&] { groups = DuplicateGroups::Find(facts).size(); }));
    std::printf(
        "find duplicate groups: %.3f s wall (best of 5), %.3f s processor (mean) (goal: 1 s or less)\n", seconds, cpu);
    return seconds <= 1.0 ? 0 : 1;
}
