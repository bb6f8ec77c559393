// The list load on 100,000 contacts against the bare pivot query of the
// SQLite floor program on the same file, run in turn, medians of five.
//   list_bench [contacts]
#include "BenchSupport.h"
#include "core/list/ContactList.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"
#include "gui/ContactListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Ten entries each, because fill draws an index with random.bounded(10); changing a table's length
// means changing that bound too. kLast holds two empty strings, so about a fifth of the contacts
// get an empty LastName.
const char *const kFirst[] = {"John", "Mary", "Ömer", "anna", "Li", "José", "Zoë", "Peter", "_x", "9lives"};
const char *const kLast[] = {"Smith", "Jones", "Öztürk", "", "Wang", "García", "Müller", "Brown", "de Vries", ""};

void fill(Database &db, int contacts)
{
    ContactStore store(db);
    // The fixed seed gives the same book on every run, so figures from different runs compare.
    QRandomGenerator random(42);
    // All saves go into one transaction, committed after the loop.
    Transaction t(db);
    for (int c = 1; c <= contacts; ++c) {
        const auto pick = [&random](const char *const *names) { return QString::fromUtf8(names[random.bounded(10)]); };
        // The suffix is c modulo 97, so contact 100 ends its first name in 3 and first names
        // repeat across the book.
        store.SaveContactValue(1, c, QStringLiteral("FirstName"), pick(kFirst) + QString::number(c % 97));
        // Only every third contact has a MiddleName, so for the others the pivot's MiddleName
        // column is null.
        if (c % 3 == 0)
            store.SaveContactValue(1, c, QStringLiteral("MiddleName"), QStringLiteral("M"));
        store.SaveContactValue(1, c, QStringLiteral("LastName"), pick(kLast));
        store.SaveContactValue(1, c, QStringLiteral("Phone1"), QStringLiteral("+1 555 %1").arg(c));
        store.SaveContactValue(1, c, QStringLiteral("Email1"), QStringLiteral("user%1@example.com").arg(c));
        store.SaveContactValue(1, c, QStringLiteral("Organization"), QStringLiteral("Org %1").arg(c % 500));
        store.SaveContactValue(1, c, QStringLiteral("Notes"), QStringLiteral("note"));
    }
    t.commit();
}

// Folds the one-row-per-value table into one row per contact with three name columns, in contact
// order.
constexpr const char *kPivot
    = "SELECT CONTACTNO, MAX(CASE WHEN INFOTYPE = 'FirstName' THEN INFOVALUE END) AS FirstName, "
      "MAX(CASE WHEN INFOTYPE = 'MiddleName' THEN INFOVALUE END) AS MiddleName, "
      "MAX(CASE WHEN INFOTYPE = 'LastName' THEN INFOVALUE END) AS LastName "
      "FROM CONTACTS where BOOKNO=:B GROUP BY CONTACTNO ORDER BY CONTACTNO";

// Named and kept out of line, so an instruction count can be taken of each
// (valgrind --tool=callgrind --toggle-collect=runPivot ...).
__attribute__((noinline)) qint64 runPivot(Database &db)
{
    Statement q = db.prepare(kPivot);
    // The book number 1 goes to :B, the statement's first and only parameter.
    q.bind(1, 1);
    qint64 sum = 0;
    // The sum of contact numbers and text lengths is printed as a checksum, so every column read
    // is used.
    while (q.step())
        sum += q.integer(0) + q.text(1).size() + q.text(2).size() + q.text(3).size();
    return sum;
}

__attribute__((noinline)) void runListLoad(Database &db, ContactList &list, ContactListModel &model, bool byLastName,
    const QString &letter, const QString &search)
{
    list.AppliedLetter.clear();
    list.LoadNow(db, 1, letter, search, byLastName);
    // The model reset and the pending events are inside the timed call, so each figure runs up to
    // a refreshed view.
    model.reload();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the application and the shown table view run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int contacts = argc > 1 ? atoi(argv[1]) : 100000;
    bench::pinToOneCpu();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.db"));
    bench::copyTemplate(path);
    Database db;
    db.setFile(path);
    fill(db, contacts);
    db.close();

    ContactList list;
    ContactListModel model(list);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(300, 600);
    view.show();
    QCoreApplication::processEvents();

    const auto loadOnce = [&](bool byLastName, const QString &letter, const QString &search) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::cpuSeconds();
        // Every list load starts from a closed connection, as the floor step does before it runs
        // on the same file.
        db.close();
        runListLoad(db, list, model, byLastName, letter, search);
        return bench::Sample {timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu};
    };
    // The bare pivot query (sqlite_floor pivot, the same file) and each
    // kind of list load, in turn, five rounds, so that every ratio compares
    // figures taken in the same minutes.
    const bool onlyFirst = qEnvironmentVariableIsSet("CW_BENCH_ONLY_FIRST");
    struct Load {
        const char *label;
        bool byLastName;
        QString letter, search;
        const char *goal;
    };
    // The first-name sort is always measured; with CW_BENCH_ONLY_FIRST set it is the only load.
    std::vector<Load> loads = {{"list load, first-name sort", false, {}, {}, "<= 1.2"}};
    if (!onlyFirst) {
        loads.push_back({"list load, last-name sort", true, {}, {}, "<= 1.2"});
        loads.push_back({"list load, letter J", false, QStringLiteral("J"), {}, "-"});
        loads.push_back({"list load, search \"mü\"", false, {}, QStringLiteral("mü"), "-"});
    }
    std::vector<std::function<bench::Sample()>> steps;
    // The floor runs only when its program is found; it is then the first step, which shifts every
    // load's median by one.
    const bool withFloor = !bench::floorProgram().isEmpty();
    if (withFloor) {
        steps.push_back([&] {
            db.close();
            return bench::runFloor({QStringLiteral("pivot"), path});
        });
    }
    for (const Load &l : loads)
        steps.push_back([&] { return loadOnce(l.byLastName, l.letter, l.search); });
    const std::vector<bench::Sample> medians = bench::alternate(5, steps);
    // Without the floor, printRatio gets an empty sample to compare against.
    const bench::Sample floor = withFloor ? medians[0] : bench::Sample {};

    if (onlyFirst) {
        // One in-process pivot as well, for instruction counts of both.
        db.close();
        // The in-process pivot runs on a closed connection too, matching the timed loads.
        std::printf("in-process pivot checksum %lld\n", (long long)runPivot(db));
    }
    std::printf("contacts: %d, medians of five\n", contacts);
    for (size_t i = 0; i < loads.size(); ++i)
        bench::printRatio(loads[i].label, medians[i + (withFloor ? 1 : 0)], floor, loads[i].goal);
    std::printf("peak memory: %.0f MB\n", bench::peakMemoryMb());
    return 0;
}
