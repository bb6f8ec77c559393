// Finding the groups of duplicates in a book: the rows of the whole book
// (kept by the window's list, or read and sorted when no list was loaded),
// the read of the phones, e-mails and kept lines (numbers noted and parsed
// where they may match), and the grouping, as the window's "Find
// Duplicates..." runs them. Each step's wall and processor time is the
// best of five rounds (processor time, user and system, is the steadier
// figure on a loaded machine). Numbers without a country code are read as
// numbers of the United States, as on a machine set to American English.
//   duplicates_bench FILE.vcf [--rounds N]   (e.g. 100,000 cards of gen_vcards.py)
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// The least wall time and the least processor time of `rounds` runs.
bench::Sample bestOf(int rounds, const std::function<void()> &work)
{
    bench::Sample best {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int i = 0; i < rounds; ++i) {
        const double cpuBefore = bench::cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        work();
        best.wall = std::min(best.wall, double(timer.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, bench::cpuSeconds() - cpuBefore);
    }
    return best;
}

void print(const char *step, const bench::Sample &s)
{
    std::printf("  %-22s %7.3f s wall %7.3f s processor\n", step, s.wall, s.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int rounds = 5;
    if (argc == 4 && std::strcmp(argv[2], "--rounds") == 0)
        rounds = std::max(1, std::atoi(argv[3]));
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: duplicates_bench FILE.vcf [--rounds N]\n");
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
    const VCardImportResult imported = VCardImporter(db, 1, u',').importVCardFiles(lines, [](int) { return true; });
    std::printf("contacts: %lld\n", static_cast<long long>(imported.records));

    size_t groups = 0;
    size_t grouped = 0;
    const auto findGroups = [&](ContactList &list) {
        const std::vector<DuplicateGroup> found = BookFacts::FindGroups(db, 1, list, false);
        groups = found.size();
        grouped = 0;
        for (const DuplicateGroup &g : found)
            grouped += g.contactNos.size();
    };
    // As the window runs it: the list of the whole book is loaded already.
    ContactList window;
    window.LoadNow(db, 1, QString(), QString(), false);
    const bench::Sample whole = bestOf(rounds, [&] { findGroups(window); });
    // With no list loaded before: the rows are read and sorted too.
    const bench::Sample cold = bestOf(rounds, [&] {
        ContactList fresh;
        findGroups(fresh);
    });
    std::printf("groups: %zu, contacts in them: %zu\n", groups, grouped);
    // The steps apart, to see where the time goes.
    std::vector<ListRow> rows;
    std::vector<ContactFacts> facts;
    const ContactReader::Batch batch(db);
    const bench::Sample load = bestOf(rounds, [&] {
        ContactList fresh;
        rows = fresh.WholeBook(db, 1, false);
    });
    const bench::Sample read = bestOf(rounds, [&] { facts = BookFacts::Read(db, 1, rows); });
    const bench::Sample grouping = bestOf(rounds, [&] { groups = DuplicateGroups::Find(facts).size(); });
    std::printf("steps (best of %d):\n", rounds);
    print("list load", load);
    print("facts read and keys", read);
    print("grouping", grouping);
    print("search without the load", {read.wall + grouping.wall, read.cpu + grouping.cpu});
    std::printf("find duplicate groups, list loaded before (as in the window): %.3f s wall, %.3f s processor\n"
                "find duplicate groups, no list loaded before: %.3f s wall, %.3f s processor\n"
                "(best of %d; goal: 1 s or less)\n",
        whole.wall, whole.cpu, cold.wall, cold.cpu, rounds);
    return whole.wall <= 1.0 ? 0 : 1;
}
