// Speed of the CSV import against the vCard import of the same contacts.
//
//   csv_import_bench [COUNT...] [--rounds N] [--generators DIR]
//
// For each COUNT (by default 10000 40000 100000) the generators write a CSV
// file and a vCard file of the same contacts (DIR/gen_csv.py and
// DIR/gen_vcards.py, by default ../shared/bench beside the repository) unless
// they exist in the temporary folder. Each round imports each file into a
// fresh copy of empty.db with the working database's settings: decode,
// import in one transaction, close. The medians of the rounds and the ratio
// CSV / vCard are printed; the growth from one count to the next shows
// whether the import stays linear.
#include "BenchSupport.h"
#include "core/csv/CsvImport.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/vcard/LineList.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardImporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <vector>

namespace {

QString g_generators = QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../shared/bench"));

bool generate(const QString &script, int count, const QString &out)
{
    if (QFileInfo::exists(out))
        return true;
    const int code = QProcess::execute(
        QStringLiteral("python3"), {QDir(g_generators).filePath(script), QString::number(count), out});
    return code == 0 && QFileInfo::exists(out);
}

// One import of `run` into a fresh working database; wall and processor time.
bench::Sample timed(const QString &dbPath, const std::function<void(Database &)> &run)
{
    Database::RemoveFiles(dbPath);
    bench::copyTemplate(dbPath);
    Database db;
    db.setFile(dbPath);
    db.setMode(Database::Mode::Working);
    db.open();
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    run(db);
    db.close();
    bench::Sample s {timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu};
    Database::RemoveFiles(dbPath);
    return s;
}

bench::Sample importCsv(const QString &csv, const QString &dbPath, int expected)
{
    return timed(dbPath, [&](Database &db) {
        LineList lines;
        ReadTextLinesUtf8OrAnsi(csv, lines);
        ContactStore store(db);
        int contactNo = 0;
        const CsvImport::Result r = CsvImport(db, store).importCsvFile(lines, u',', 1, contactNo);
        if (r.contacts != expected)
            std::printf("  CSV import stored %d contacts, not %d\n", r.contacts, expected);
    });
}

bench::Sample importVcf(const QString &vcf, const QString &dbPath)
{
    return timed(dbPath, [&](Database &db) {
        LineList lines;
        AppendTextLinesDetected(vcf, lines);
        VCardImporter(db, 1, u',').importVCardFiles(lines, [](int) { return true; });
    });
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--rounds") && i + 1 < argc)
            rounds = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == QLatin1String("--generators") && i + 1 < argc)
            g_generators = QString::fromLocal8Bit(argv[++i]);
        else
            counts.push_back(arg.toInt());
    }
    if (counts.empty())
        counts = {10000, 40000, 100000};
    const QString tmp = QDir::tempPath();
    double previous = 0;
    int previousCount = 0;
    for (const int count : counts) {
        const QString csv = tmp + QStringLiteral("/cw_bench_%1.csv").arg(count);
        const QString vcf = tmp + QStringLiteral("/cw_bench_%1.vcf").arg(count);
        if (!generate(QStringLiteral("gen_csv.py"), count, csv) || !generate(QStringLiteral("gen_vcards.py"), count, vcf)) {
            std::fprintf(stderr, "cannot generate the inputs with %s\n", qPrintable(g_generators));
            return 1;
        }
        const QString dbPath = tmp + QStringLiteral("/cw_bench_import.db");
        const std::vector<bench::Sample> medians = bench::alternate(rounds,
            {[&] { return importCsv(csv, dbPath, count); }, [&] { return importVcf(vcf, dbPath); }});
        std::printf("%d contacts: CSV %.2f s (cpu %.2f), vCard %.2f s (cpu %.2f)\n", count, medians[0].wall,
            medians[0].cpu, medians[1].wall, medians[1].cpu);
        bench::printRatio("  CSV / vCard import", medians[0], medians[1], "1.2 or less");
        if (previousCount > 0)
            std::printf("  growth over %d contacts: time x%.2f for contacts x%.2f\n", previousCount,
                medians[0].wall / previous, double(count) / previousCount);
        previous = medians[0].wall;
        previousCount = count;
    }
    return 0;
}
