// An all-fields search over 100,000 contacts, from the Enter key in the
// search box to the filled list view: the list's filter, the model reset
// and the view's repaint. After an edit the list is loaded, as the window
// does after every change: it reads the edited contact's names and values
// again and folds them. A closed connection alone changes nothing, so the
// search after it reads nothing again. The other searches reuse what was
// read. Medians of five.
//   search_bench [contacts]
#include "BenchSupport.h"
#include "core/list/ContactList.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"
#include "gui/ContactListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char *const kFirst[] = {"John", "Mary", "Ömer", "anna", "Li", "José", "Zoë", "Peter", "Hélène", "Søren"};
const char *const kLast[] = {"Smith", "Jones", "Öztürk", "", "Wang", "García", "Müller", "Brown", "de Vries", "Dupont"};
const char *const kCity[] = {"Paris", "München", "Zürich", "İstanbul", "São Paulo", "Kraków", "Madrid", "Utrecht"};
const char *const kOrg[] = {"Bäckerei Müller GmbH;", "Example Corp;Sales", "Café Zoé", "ACME", ""};

// A book such as an address book of years: every contact with a few values,
// some with notes and kept lines.
void fill(Database &db, int contacts)
{
    ContactStore store(db);
    QRandomGenerator random(42);
    Transaction t(db);
    const auto pick
        = [&random](const char *const *names, int count) { return QString::fromUtf8(names[random.bounded(count)]); };
    for (int c = 1; c <= contacts; ++c) {
        const auto save = [&](const char *type, const QString &value) {
            if (!value.isEmpty())
                store.SaveContactValue(1, c, QString::fromLatin1(type), value);
        };
        const QString first = pick(kFirst, 10);
        const QString last = pick(kLast, 10);
        save("FirstName", first);
        save("LastName", last);
        save("Phone1", QStringLiteral("+49 170 %1 %2").arg(c % 1000, 3, 10, QLatin1Char('0')).arg(c));
        if (c % 2 == 0)
            save("Phone2", QStringLiteral("(030) %1-%2").arg(c % 9000 + 1000).arg(c % 100));
        save("Email1", QStringLiteral("%1.%2@example.com").arg(first.toLower()).arg(c));
        save("Organization", pick(kOrg, 5));
        save("Address",
            QStringLiteral(";;Hauptstraße %1;%2;;%3;Deutschland")
                .arg(c % 200)
                .arg(pick(kCity, 8))
                .arg(10000 + c % 89999));
        if (c % 3 == 0)
            save("Notes", QStringLiteral("Met at the conference in %1, talked about the project").arg(pick(kCity, 8)));
        if (c % 4 == 0)
            save("OtherProperties", QStringLiteral("NICKNAME:Nick%1\nCATEGORIES:friends,golf").arg(c));
        if (c % 5 == 0)
            save("Title", QStringLiteral("Head of Sales"));
    }
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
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

    // The window's pieces: a search box whose Enter filters the list and
    // resets the model of a shown view.
    ContactList list;
    list.SearchIn = SearchMode::AllFields;
    ContactListModel model(list);
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(300, 600);
    QLineEdit box;
    QObject::connect(&box, &QLineEdit::returnPressed, [&] {
        list.LetterFilter.clear();
        list.AppliedLetter.clear();
        list.LoadNow(db, 1, QString(), box.text(), false);
        model.reload();
    });
    view.show();
    box.show();
    QCoreApplication::processEvents();

    // An edit of one contact, followed by the load the window runs after
    // every change (timed apart below: it folds the edited contact's
    // values again).
    int edits = 0;
    const auto loadAfterChange = [&] {
        ContactStore(db).SaveContactValue(
            1, 1 + edits % contacts, QStringLiteral("Notes"), QStringLiteral("edited %1").arg(edits));
        ++edits;
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::cpuSeconds();
        list.LetterFilter.clear();
        list.AppliedLetter.clear();
        list.LoadNow(db, 1, QString(), QString(), false);
        model.reload();
        view.repaint();
        QCoreApplication::processEvents();
        return bench::Sample {timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu};
    };
    enum class Before { Nothing, Change, Close };
    const auto searchOnce = [&](const QString &text, Before before) {
        if (before == Before::Change)
            loadAfterChange();
        else if (before == Before::Close)
            db.close(); // a close after reads only: nothing is read again
        box.setText(text);
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::cpuSeconds();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(&box, &enter);
        view.repaint();
        QCoreApplication::processEvents();
        return bench::Sample {timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu};
    };

    struct Search {
        const char *label;
        QString text;
        Before before;
    };
    const std::vector<Search> searches = {
        {"first search after a change, \"muller\"", QStringLiteral("muller"), Before::Change},
        {"first search after a close, \"muller\"", QStringLiteral("muller"), Before::Close},
        {"search \"muller\"", QStringLiteral("muller"), Before::Nothing},
        {"search \"jose\" (accents ignored)", QStringLiteral("jose"), Before::Nothing},
        {"search \"zurich\" (an address)", QStringLiteral("zurich"), Before::Nothing},
        {"search \"170 123\" (phone digits)", QStringLiteral("170 123"), Before::Nothing},
        {"search \"example.com\" (every contact)", QStringLiteral("example.com"), Before::Nothing},
        {"search \"no such text\" (none)", QStringLiteral("no such text"), Before::Nothing},
    };
    std::vector<std::function<bench::Sample()>> steps;
    for (const Search &s : searches)
        steps.push_back([&] { return searchOnce(s.text, s.before); });
    steps.push_back(loadAfterChange);
    const std::vector<bench::Sample> medians = bench::alternate(5, steps);

    std::printf("contacts: %d, from key to filled list, medians of five\n", contacts);
    for (size_t i = 0; i < searches.size(); ++i) {
        std::printf("%-44s %7.1f ms wall %7.1f ms cpu  (goal <= 100 ms)\n", searches[i].label, medians[i].wall * 1e3,
            medians[i].cpu * 1e3);
        searchOnce(searches[i].text, searches[i].before);
        std::printf("%44s %zu rows\n", "", list.ListRows.size());
    }
    const bench::Sample &load = medians.back();
    std::printf("%-44s %7.1f ms wall %7.1f ms cpu\n", "list load after a change (all-fields mode)", load.wall * 1e3,
        load.cpu * 1e3);
    std::printf("peak memory: %.0f MB\n", bench::peakMemoryMb());
    return 0;
}
