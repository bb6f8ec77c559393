// Export speed: 100,000 generated contacts written as vCard 3.0 and in the
// Google CSV layout, in the list's name order, against the floor of 21
// prepared single-value lookups per contact (sqlite_floor lookup) on the same
// database file. Program and floor run in turn, five rounds; the ratios are
// of the medians. Prints times and the peak resident size.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARDWRIGHT_BENCH=ON
//   ninja -C build/bench export_bench && build/bench/bench/export_bench [CONTACTS|FILE.vcf [--no-floor]]
//
// With a .vcf file the book is that file imported, listed by name.

#include "BenchSupport.h"
#include "core/csv/CsvWriter.h"
#include "core/list/ContactList.h"
#include "core/model/InfoTypes.h"
#include "core/store/ContactReader.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/Schema.h"
#include "core/store/Transaction.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/LineList.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardImporter.h"
#include "core/vcard/VCardWriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kBook = 1;

long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char *const kFirst[] = {"Anna", "Jörg", "Marie", "Ömer", "Li", "José", "Zoë", "Paul", "Şule", "Erik"};
const char *const kLast[] = {"Müller", "Smith", "Nguyen", "García", "Yılmaz", "Kowalski", "Öztürk", "Brown"};

QString photo(int n)
{
    QString text;
    for (int line = 0; line < 8; ++line) {
        if (line)
            text += QStringLiteral("\r\n");
        for (int i = 0; i < 76; ++i)
            text += QLatin1Char(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(n + i * 7 + line) % 64]);
    }
    return text;
}

ContactValues generate(int n)
{
    ContactValues v;
    auto put = [&v](const char *type, const QString &value) { v.set(QString::fromLatin1(type), value); };
    put("FirstName", QString::fromUtf8(kFirst[n % 10]));
    put("MiddleName", n % 3 ? QString() : QStringLiteral("M."));
    put("LastName", QString::fromUtf8(kLast[n % 8]) + QString::number(n));
    put("Prefix", n % 5 ? QString() : QStringLiteral("Dr."));
    put("Suffix", n % 7 ? QString() : QStringLiteral("Jr."));
    put("Address", QStringLiteral(";;Hauptstraße %1;Berlin;;10115;Deutschland").arg(n));
    put("AddressWork", QStringLiteral(";;Werkweg %1;Potsdam;;14467;Deutschland").arg(n % 100));
    put("Organization", QStringLiteral("Gärtnerei Nord %1").arg(n % 1000));
    put("Phone1", QStringLiteral("+49 170 %1").arg(n));
    put("Phone2", QStringLiteral("+49 30 %1").arg(n * 3));
    put("Phone3", n % 2 ? QString() : QStringLiteral("+49 30 555 %1").arg(n % 997));
    put("Email1", QStringLiteral("user%1@example.org").arg(n));
    put("Email2", n % 2 ? QString() : QStringLiteral("home%1@example.net").arg(n));
    put("Email3", n % 4 ? QString() : QStringLiteral("work%1@example.com").arg(n));
    put("Website", QStringLiteral("https://example.org/~u%1?id=%2").arg(n).arg(n % 17));
    put("Birthday", QStringLiteral("19%1-0%2-1%3").arg(50 + n % 50).arg(1 + n % 9).arg(n % 10));
    put("Title", QStringLiteral("Leiterin"));
    put("Role", QStringLiteral("Einkauf"));
    put("Geolocation", QStringLiteral("52.52;13.40"));
    put("Notes", QStringLiteral("Rückruf ab 18 Uhr, Nr. %1\r\nBevorzugt E-Mail\r\n").arg(n));
    put("Photo", n % 10 ? QString() : photo(n));
    return v;
}

void fill(Database &db, int contacts, QList<ExportRow> &rows)
{
    ContactStore store(db);
    Transaction t(db);
    for (int n = 1; n <= contacts; ++n) {
        const ContactValues v = generate(n);
        for (int i = 0; i < InfoTypes::kCount; ++i) {
            if (!v[i].isEmpty())
                store.SaveContactValue(kBook, n, InfoTypes::all()[size_t(i)], v[i]);
        }
        rows.append({v.value(QStringLiteral("FirstName")) + QLatin1Char(' ') + v.value(QStringLiteral("LastName")), n});
    }
    t.commit();
    // The list shows the rows sorted by name, not by number.
    std::sort(rows.begin(), rows.end(), [](const ExportRow &a, const ExportRow &b) { return a.fullName < b.fullName; });
}

// Seconds of one export of the rows, in the list's order.
// One export of the rows, in the list's order.
bench::Sample exportOnce(
    const char *label, Database &db, const ExportFormat &format, const QList<ExportRow> &rows, const QString &path)
{
    ContactReader reader(db);
    ExportFrame frame(format, reader, kBook);
    frame.setProgress([](int, int) { return true; });
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = bench::cpuSeconds();
    const ExportFrame::Result r = frame.Save(path, ExportRows::of(rows));
    const bench::Sample t {timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu0};
    if (!r.written) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(r.error));
        std::exit(1);
    }
    std::printf("  %s: %.3f s wall, %.3f s cpu, %lld bytes, peak RSS so far %ld KiB\n", label, t.wall, t.cpu,
        (long long)QFileInfo(path).size(), peakKiB());
    return t;
}

// The rows of a vCard file imported into a fresh copy of empty.db, listed
// as the program lists them (by full name). Returns the contact count.
int importFile(Database &db, const QString &file, const QString &dbPath, QList<ExportRow> &rows)
{
    bench::copyTemplate(dbPath);
    db.setFile(dbPath);
    db.open();
    LineList lines;
    AppendTextLinesDetected(file, lines);
    const VCardImportResult r = VCardImporter(db, kBook, u',').importVCardFiles(lines, [](int) { return true; });
    ContactList list;
    list.LoadNow(db, kBook, QString(), QString(), false);
    for (size_t i = 0; i < list.ListRows.size(); ++i)
        rows.append({list.ListRows[i].fullName, list.ContactNoAt(i)});
    return int(r.records);
}

} // namespace

int main(int argc, char **argv)
{
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bench::pinToOneCpu();
    const bool fromFile = source.endsWith(QLatin1String(".vcf"));
    int contacts = argc > 1 && !fromFile ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(QStringLiteral("bench.db"));
    Database db;
    QList<ExportRow> rows;
    QElapsedTimer timer;
    timer.start();
    if (fromFile) {
        contacts = importFile(db, source, dbPath, rows);
    } else {
        db.setFile(dbPath);
        db.open();
        for (const char *sql : Schema::kStatements)
            db.exec(sql);
        fill(db, contacts, rows);
    }
    std::printf("filled %d contacts in %.3f s, peak RSS %ld KiB\n", contacts, timer.nsecsElapsed() / 1e9, peakKiB());

    const VCardWriter vcard(VCardVersion::V30, false);
    const CsvWriter google = CsvWriter::ForFormat(CsvFormat::Google, QLatin1Char(','));
    std::vector<std::function<bench::Sample()>> steps = {
        [&] { return exportOnce("vCard 3.0", db, vcard, rows, dir.filePath(QStringLiteral("out.vcf"))); },
        [&] { return exportOnce("Google CSV", db, google, rows, dir.filePath(QStringLiteral("out.csv"))); },
    };
    const bool withFloor = !(argc > 2 && QByteArray(argv[2]) == "--no-floor");
    if (withFloor) {
        steps.push_back([&] {
            db.close(); // the floor reads the same file through a connection of its own
            const bench::Sample s = bench::runFloor({QStringLiteral("lookup"), dbPath, QString::number(contacts)});
            std::printf("  floor, 21 prepared lookups per contact: %.3f s wall, %.3f s cpu\n", s.wall, s.cpu);
            return s;
        });
    }
    const std::vector<bench::Sample> medians = bench::alternate(withFloor ? 5 : 1, steps);
    const bench::Sample floor = withFloor ? medians[2] : bench::Sample {};
    std::printf("medians of %d, program and floor alternating:\n", withFloor ? 5 : 1);
    bench::printRatio("export to vCard 3.0", medians[0], floor, "<= 0.05");
    bench::printRatio("export to Google CSV", medians[1], floor, "<= 0.10");
    std::printf("peak RSS %ld KiB\n", peakKiB());
    return 0;
}
