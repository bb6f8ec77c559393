// Speed and memory of the vCard import on one large file.
//
//   import_bench FILE.vcf [--generate GENERATOR.py COUNT] [--ratio-only] [--scratch]
//
// First the ratio: the whole import with the list load that follows, against
// the SQLite floor program's insert-tsv of the same rows plus its pivot
// query, run in turn, medians of five (--ratio-only stops there). The import
// and the floor run with the window's working-database settings (a journal
// on disk and full syncs, so a kill leaves the last commit), or with
// --scratch with the headless export's (no journal on disk, no syncs).
//
// With --generate the file is first written by the generator script (python3
// GENERATOR.py COUNT FILE.vcf) unless it exists. Each measurement runs in a
// child process of its own, so its peak memory (getrusage) is its own:
//   decode     file -> lines
//   parse      lines -> contacts (decode not counted)
//   import     decode + parse + store, as the program does it
//   floor      one prepared upsert of the same rows in one transaction into
//              a fresh copy of empty.db, rows prepared beforehand (not
//              counted): the least any import can cost
// The import and the floor run with SQLite's default connection settings
// and with the scratch settings, the import also with the working
// database's, and a few other settings are compared.
#include "BenchSupport.h"
#include "core/list/ContactList.h"
#include "core/store/Database.h"
#include "core/vcard/LineList.h"
#include "core/vcard/ParsedContact.h"
#include "core/vcard/ReportCounter.h"
#include "core/vcard/TextFileReader.h"
#include "core/vcard/VCardImporter.h"
#include "core/vcard/VCardParser.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds used so far by the process, all threads, user and system.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// One measurement's outcome, passed back from the child that made it.
struct Result {
    double seconds = 0;
    double cpu = 0; // CPU seconds of the measured part, all threads
    double part = 0; // decode time inside an import
    long peakMB = 0;
    long long count = 0;
};

// Runs `body` in a child process and returns what it measured.
Result inChild(const std::function<Result()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const double cpuBefore = cpuSeconds();
        Result r = body();
        if (r.cpu == 0)
            r.cpu = cpuSeconds() - cpuBefore; // the whole child, set-up included
        r.peakMB = peakMegabytes();
        if (write(fds[1], &r, sizeof r) != sizeof r)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != sizeof r)
        r = {};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

// The fastest of `repeat` runs (the others met a busier machine) and the
// highest peak memory.
Result best(int repeat, const std::function<Result()> &body)
{
    Result out;
    for (int k = 0; k < repeat; ++k) {
        const Result r = inChild(body);
        if (k == 0 || r.seconds < out.seconds) {
            out.seconds = r.seconds;
            out.part = r.part;
        }
        if (k == 0 || r.cpu < out.cpu)
            out.cpu = r.cpu;
        out.peakMB = std::max(out.peakMB, r.peakMB);
        out.count = r.count;
    }
    return out;
}

QString freshDatabase(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(CW_EMPTY_DB), path)) {
        std::fprintf(stderr, "cannot copy %s\n", CW_EMPTY_DB);
        _exit(1);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

struct Settings {
    const char *label;
    std::vector<const char *> pragmas;
    // The floor only: open the connection without SQLite's per-call mutex
    // (each connection is used by one thread at a time).
    bool noMutex = false;
};

void apply(Database &db, const Settings &s)
{
    for (const char *sql : s.pragmas)
        db.exec(sql);
}

LineList decodeFile(const QString &path)
{
    LineList lines;
    AppendTextLinesDetected(path, lines);
    return lines;
}

Result measureDecode(const QString &path)
{
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    const LineList lines = decodeFile(path);
    return {secondsSince(start), cpuSeconds() - cpu, 0, 0, static_cast<long long>(lines.size())};
}

// With `report`, the parse also counts what it leaves out, as every import does.
Result measureParse(const QString &path, bool report = false)
{
    const LineList lines = decodeFile(path);
    std::vector<FileReport> files(1);
    files[0].lineCount = lines.size();
    ReportCounter counter(files);
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    VCardParser parser(lines, u',');
    parser.setReport(report ? &counter : nullptr);
    ParsedContact contact;
    long long values = 0;
    while (parser.next(contact))
        values += static_cast<long long>(MapParsedContact(contact).size());
    return {secondsSince(start), cpuSeconds() - cpu, 0, 0, values};
}

Result measureImport(const QString &path, const QTemporaryDir &dir, const Settings &settings, bool report = false)
{
    Database db;
    db.setFile(freshDatabase(dir, QStringLiteral("import.db")));
    const std::string label = settings.label;
    db.setMode(!settings.pragmas.empty() ? Database::Mode::SqliteDefaults
            : label == "scratch"         ? Database::Mode::Scratch
            : label == "working"         ? Database::Mode::Working
                                         : Database::Mode::SqliteDefaults);
    db.open();
    apply(db, settings);
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    const LineList lines = decodeFile(path);
    const double decoded = secondsSince(start);
    std::vector<FileReport> files(1);
    files[0].lineCount = lines.size();
    VCardImporter importer(db, 1, u',');
    const VCardImportResult r = importer.importVCardFiles(
        lines, [](int) { return true; }, report ? &files : nullptr);
    db.close();
    return {secondsSince(start), cpuSeconds() - cpu, decoded, 0, static_cast<long long>(r.records)};
}

struct Row {
    int contactNo;
    QString type;
    QString value;
};

Result measureFloor(const QString &path, const QTemporaryDir &dir, const Settings &settings)
{
    std::vector<Row> rows;
    {
        const LineList lines = decodeFile(path);
        VCardParser parser(lines, u',');
        ParsedContact contact;
        int no = 1;
        while (parser.next(contact)) {
            const auto values = MapParsedContact(contact);
            for (const InfoValue &v : values)
                rows.push_back({no, v.first, v.second});
            if (!values.empty())
                ++no;
        }
    }
    const QByteArray file = QFile::encodeName(freshDatabase(dir, QStringLiteral("floor.db")));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.constData(), &db,
        SQLITE_OPEN_READWRITE | (settings.noMutex ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX), nullptr);
    for (const char *sql : settings.pragmas)
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO CONTACTS (BOOKNO, CONTACTNO, INFOTYPE, INFOVALUE) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(BOOKNO, CONTACTNO, INFOTYPE) DO UPDATE SET INFOVALUE = excluded.INFOVALUE;",
        -1, &stmt, nullptr);
    sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
    for (const Row &row : rows) {
        sqlite3_bind_int(stmt, 1, 1);
        sqlite3_bind_int(stmt, 2, row.contactNo);
        sqlite3_bind_text16(stmt, 3, row.type.utf16(), int(row.type.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(stmt, 4, row.value.utf16(), int(row.value.size() * 2), SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return {secondsSince(start), cpuSeconds() - cpu, 0, 0, static_cast<long long>(rows.size())};
}

// A whole import as a run of the window does it, with the working
// database's connection settings: a fresh copy of empty.db,
// the file decoded, parsed and stored in one transaction, the list loaded,
// the database closed and deleted.
Result measureImportRun(const QString &path, const QTemporaryDir &dir, Database::Mode mode)
{
    const auto start = Clock::now();
    const double cpu = cpuSeconds();
    Database db;
    db.setMode(mode);
    db.setFile(freshDatabase(dir, QStringLiteral("run.db")));
    db.open();
    const LineList lines = decodeFile(path);
    VCardImporter importer(db, 1, u',');
    const VCardImportResult r = importer.importVCardFiles(lines, [](int) { return true; });
    ContactList list;
    list.LoadNow(db, 1, QString(), QString(), false);
    db.close();
    QFile::remove(db.file());
    return {secondsSince(start), cpuSeconds() - cpu, 0, 0, static_cast<long long>(r.records)};
}

// The rows an import of the file stores, in the order it stores them, as
// the floor program's insert-tsv input: contact, type and value per line,
// with backslash, tab, CR and LF escaped.
long long writeRowsTsv(const QString &path, const QTemporaryDir &dir, const QString &tsv)
{
    Database db;
    db.setFile(freshDatabase(dir, QStringLiteral("rows.db")));
    db.open();
    VCardImporter(db, 1, u',').importVCardFiles(decodeFile(path), [](int) { return true; });
    QFile out(tsv);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    Statement q
        = db.prepare("select CONTACTNO, INFOTYPE, INFOVALUE from CONTACTS where BOOKNO=1 order by CONTACTNO, ID;");
    long long rows = 0;
    QByteArray line;
    while (q.step()) {
        line = QByteArray::number(q.integer(0)) + '\t' + q.utf8(1).toByteArray() + '\t';
        for (const char c : q.utf8(2)) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\n':
                line += "\\n";
                break;
            default:
                line += c;
            }
        }
        line += '\n';
        out.write(line);
        ++rows;
    }
    return rows;
}

// The whole import and its list load against the floor program's
// insert-tsv of the same rows plus its pivot query, alternating, medians of
// five.
void printImportRatio(const QString &path, const QTemporaryDir &dir, Database::Mode mode)
{
    const QString tsv = dir.filePath(QStringLiteral("rows.tsv"));
    const long long rows = writeRowsTsv(path, dir, tsv);
    const QString floorDb = dir.filePath(QStringLiteral("floor.db"));
    long peak = 0;
    const std::vector<bench::Sample> medians = bench::alternate(5,
        {
            [&] {
                const Result r = inChild([&] { return measureImportRun(path, dir, mode); });
                peak = std::max(peak, r.peakMB);
                std::printf(
                    "  import with list load: %.3f s wall, %.3f s cpu, peak %ld MB\n", r.seconds, r.cpu, r.peakMB);
                return bench::Sample {r.seconds, r.cpu};
            },
            [&] {
                const bench::Sample insert = bench::runFloor({QStringLiteral("insert-tsv"), floorDb, tsv});
                const bench::Sample pivot = bench::runFloor({QStringLiteral("pivot"), floorDb});
                std::printf("  floor insert-tsv %.3f s + pivot %.3f s wall (cpu %.3f s + %.3f s, reading the rows "
                            "included)\n",
                    insert.wall, pivot.wall, insert.cpu, pivot.cpu);
                if (insert.wall < 0 || pivot.wall < 0)
                    return bench::Sample {-1, -1};
                return bench::Sample {insert.wall + pivot.wall, insert.cpu + pivot.cpu};
            },
        });
    std::printf("%lld rows stored; medians of five, program and floor alternating:\n", rows);
    bench::printRatio("import with the list load", medians[0], medians[1], "<= 1.0");
    std::printf("peak memory of the import: %ld MB (goal under 150 MB)\n", peak);
}

Result measureEmptyCards()
{
    LineList lines;
    for (int k = 0; k < 1000000; ++k) {
        lines.append(u"BEGIN:VCARD");
        lines.append(u"END:VCARD");
    }
    const auto start = Clock::now();
    VCardParser parser(lines, u',');
    ParsedContact contact;
    long long count = 0;
    while (parser.next(contact))
        ++count;
    return {secondsSince(start), 0, 0, 0, count};
}

Result measureLongLine(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("line.vcf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("BEGIN:VCARD\r\nNOTE:");
        const QByteArray chunk(1 << 20, 'x');
        for (int k = 0; k < 200; ++k)
            f.write(chunk);
        f.write("\r\nEND:VCARD\r\n");
    }
    const auto start = Clock::now();
    const LineList lines = decodeFile(path);
    const double decoded = secondsSince(start);
    VCardParser parser(lines, u',');
    ParsedContact contact;
    parser.next(contact);
    return {secondsSince(start), 0, decoded, 0, static_cast<long long>(contact.notes.size())};
}

void print(const char *label, const Result &r, const char *unit)
{
    std::printf("%-26s %7.3f s  cpu %6.3f s", label, r.seconds, r.cpu);
    if (r.part > 0)
        std::printf("  (decode %.3f)", r.part);
    else
        std::printf("                ");
    std::printf("  %9lld %-9s peak %4ld MB\n", r.count, unit, r.peakMB);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
            "usage: %s FILE.vcf [--generate GENERATOR.py COUNT] [--repeat N] [--bad-input] [--ratio-only] "
            "[--scratch]\n",
            argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    bool badInput = false;
    bool ratioOnly = false;
    // The ratio with the headless export's settings instead of the window's.
    Database::Mode mode = Database::Mode::Working;
    int repeat = 3;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--generate" && i + 2 < argc) {
            if (!QFileInfo::exists(path)) {
                const int rc = QProcess::execute(QStringLiteral("python3"),
                    {QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]), path});
                if (rc != 0)
                    return 1;
            }
            i += 2;
        } else if (arg == "--repeat" && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--bad-input") {
            badInput = true;
        } else if (arg == "--ratio-only") {
            ratioOnly = true;
        } else if (arg == "--scratch") {
            mode = Database::Mode::Scratch;
            bench::setFloorPragmas(QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;"));
        }
    }
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no file %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir dir;
    std::printf("%s: %lld bytes, best of %d runs\n", argv[1], static_cast<long long>(QFileInfo(path).size()), repeat);

    const Settings defaults {"default", {}};
    const Settings scratch {"scratch", {}}; // the headless export's settings
    const Settings working {"working", {}}; // the window's working database
    const Settings scratchRaw {"scratch", {"PRAGMA journal_mode=MEMORY;", "PRAGMA synchronous=OFF;"}};
    const std::vector<Settings> variants = {
        {"synchronous=OFF", {"PRAGMA synchronous=OFF;"}},
        {"journal=MEMORY", {"PRAGMA journal_mode=MEMORY;"}},
        {"journal=OFF+sync=OFF", {"PRAGMA journal_mode=OFF;", "PRAGMA synchronous=OFF;"}},
        {"scratch+cache=16MB", {"PRAGMA journal_mode=MEMORY;", "PRAGMA synchronous=OFF;", "PRAGMA cache_size=-16384;"}},
        {"scratch+cache=64MB", {"PRAGMA journal_mode=MEMORY;", "PRAGMA synchronous=OFF;", "PRAGMA cache_size=-65536;"}},
        // Settings under which a kill leaves the last committed state.
        {"journal=DELETE+sync=NORMAL", {"PRAGMA journal_mode=DELETE;", "PRAGMA synchronous=NORMAL;"}},
        {"journal=TRUNCATE+sync=FULL", {"PRAGMA journal_mode=TRUNCATE;", "PRAGMA synchronous=FULL;"}},
        {"journal=WAL+sync=NORMAL", {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;"}},
        {"journal=WAL+sync=FULL", {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;"}},
    };

    printImportRatio(path, dir, mode);
    if (ratioOnly)
        return 0;
    print("decode", best(repeat, [&] { return measureDecode(path); }), "lines");
    print("parse only", best(repeat, [&] { return measureParse(path); }), "values");
    print("parse + report", best(repeat, [&] { return measureParse(path, true); }), "values");
    print("floor default", best(repeat, [&] { return measureFloor(path, dir, defaults); }), "rows");
    print("floor scratch", best(repeat, [&] { return measureFloor(path, dir, scratchRaw); }), "rows");
    Settings scratchNoMutex = scratchRaw;
    scratchNoMutex.noMutex = true;
    print("floor scratch nomutex", best(repeat, [&] { return measureFloor(path, dir, scratchNoMutex); }), "rows");
    print("import default", best(repeat, [&] { return measureImport(path, dir, defaults); }), "contacts");
    print("import scratch", best(repeat, [&] { return measureImport(path, dir, scratch); }), "contacts");
    print("import scratch + report", best(repeat, [&] { return measureImport(path, dir, scratch, true); }), "contacts");
    print("import working", best(repeat, [&] { return measureImport(path, dir, working); }), "contacts");
    for (const Settings &s : variants) {
        const std::string label = "import " + std::string(s.label);
        print(label.c_str(), best(repeat, [&] { return measureImport(path, dir, s); }), "contacts");
    }
    if (badInput) {
        print("1,000,000 empty cards", best(1, [] { return measureEmptyCards(); }), "contacts");
        print("200 MB single line", best(1, [&] { return measureLongLine(dir); }), "chars");
    }
    return 0;
}
