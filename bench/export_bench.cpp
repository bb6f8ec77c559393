// Export speed: 100,000 generated contacts written as vCard 3.0 and in the
// Google CSV layout, against the floor of 21 single-value lookups per
// contact on the same database. Prints times and the peak resident size.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARDWRIGHT_BENCH=ON
//   ninja -C build/bench export_bench && build/bench/bin/export_bench [contacts [--no-floor]]

#include "core/csv/CsvWriter.h"
#include "core/store/ContactReader.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/InfoTypes.h"
#include "core/store/Schema.h"
#include "core/store/Transaction.h"
#include "core/vcard/ExportFrame.h"
#include "core/vcard/VCardWriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int kBook = 1;

// Processor time of this process: steadier than wall time on a shared
// machine.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double wall;
    double cpu;
};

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

Timing floorTiming(Database &db, const QList<ExportRow> &rows)
{
    ContactStore store(db);
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    qsizetype chars = 0;
    for (const ExportRow &row : rows) {
        for (const QString &type : InfoTypes::all())
            chars += store.GetContactValue(kBook, row.contactNo, type).size();
    }
    const Timing t {timer.nsecsElapsed() / 1e9, cpuSeconds() - cpu0};
    std::printf("floor: 21 lookups x %lld contacts: %.3f s wall, %.3f s cpu (%lld chars read)\n",
        (long long)rows.size(), t.wall, t.cpu, (long long)chars);
    return t;
}

Timing exportTiming(
    const char *label, Database &db, const ExportFormat &format, const QList<ExportRow> &rows, const QString &path)
{
    ContactReader reader(db);
    ExportFrame frame(format, reader, kBook);
    int last = 0;
    frame.setProgress([&last](int done, int) {
        last = done;
        return true;
    });
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    const ExportFrame::Result r = frame.Save(path, ExportRows::of(rows));
    const Timing t {timer.nsecsElapsed() / 1e9, cpuSeconds() - cpu0};
    if (!r.written) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(r.error));
        std::exit(1);
    }
    std::printf("%s: %.3f s wall, %.3f s cpu, %lld bytes, peak RSS so far %ld KiB\n", label, t.wall, t.cpu,
        (long long)QFileInfo(path).size(), peakKiB());
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    Database db;
    db.setFile(dir.filePath(QStringLiteral("bench.db")));
    db.open();
    for (const char *sql : Schema::kStatements)
        db.exec(sql);

    QList<ExportRow> rows;
    QElapsedTimer timer;
    timer.start();
    fill(db, contacts, rows);
    std::printf("filled %d contacts in %.3f s, peak RSS %ld KiB\n", contacts, timer.nsecsElapsed() / 1e9, peakKiB());

    const Timing vcf = exportTiming(
        "vCard 3.0", db, VCardWriter(VCardVersion::V30, false), rows, dir.filePath(QStringLiteral("out.vcf")));
    const Timing google = exportTiming("Google CSV", db, CsvWriter::ForFormat(CsvFormat::Google, QLatin1Char(',')),
        rows, dir.filePath(QStringLiteral("out.csv")));
    if (argc > 2 && QByteArray(argv[2]) == "--no-floor")
        return 0;
    const Timing floor = floorTiming(db, rows);
    std::printf("ratio to floor (wall): vCard 3.0 %.3f, Google %.3f (goal <= 0.1)\n", vcf.wall / floor.wall,
        google.wall / floor.wall);
    std::printf("ratio to floor (cpu):  vCard 3.0 %.3f, Google %.3f\n", vcf.cpu / floor.cpu, google.cpu / floor.cpu);
    std::printf("peak RSS %ld KiB\n", peakKiB());
    return 0;
}
