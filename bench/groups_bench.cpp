// Filtering by a group against the plain list load, on 100,000 contacts of
// which a third are in the group (by CATEGORIES), every contact with a UID
// and kept lines; medians of five, run in turn. The filter's own cost is
// the filtered load less the plain one; it should stay within the plain
// load (ratio 1.0 or less). The groups are read again only after the book
// changed: the first filtered load after an edit pays for that read, and
// is shown apart.
//   groups_bench [contacts]
#include "BenchSupport.h"
#include "core/list/ContactList.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "core/store/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fill(Database &db, int contacts)
{
    ContactStore store(db);
    Transaction t(db);
    for (int c = 1; c <= contacts; ++c) {
        store.SaveContactValue(1, c, QStringLiteral("FirstName"), QStringLiteral("First%1").arg(c % 997));
        store.SaveContactValue(1, c, QStringLiteral("LastName"), QStringLiteral("Last%1").arg(c % 991));
        store.SaveContactValue(1, c, QStringLiteral("Email1"), QStringLiteral("user%1@example.com").arg(c));
        QString kept = QStringLiteral("UID:urn:uuid:%1\nNICKNAME:n%2").arg(c).arg(c);
        if (c % 3 == 0)
            kept += QStringLiteral("\nCATEGORIES:Family,Work");
        else if (c % 5 == 0)
            kept += QStringLiteral("\nCATEGORIES:Work");
        store.SaveContactValue(1, c, QStringLiteral("OtherProperties"), kept);
    }
    t.commit();
}

double timeLoad(Database &db, ContactList &list, const QString &group)
{
    list.GroupFilter = group;
    list.AppliedLetter.clear();
    QElapsedTimer timer;
    timer.start();
    list.LoadNow(db, 1, QString(), QString(), false);
    return double(timer.nsecsElapsed()) / 1e6;
}

// One edit of a contact, so the next load reads the groups again.
void touch(Database &db, int round)
{
    ContactStore(db).SaveContactValue(1, 1, QStringLiteral("Email2"), QStringLiteral("e%1@example.com").arg(round));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int contacts = argc > 1 ? atoi(argv[1]) : 100000;
    bench::pinToOneCpu();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.db"));
    bench::copyTemplate(path);
    Database db;
    db.setFile(path);
    fill(db, contacts);

    ContactList list;
    std::vector<double> plain, filtered, afterEdit;
    size_t rows = 0;
    for (int round = 0; round < 5; ++round) {
        touch(db, round);
        afterEdit.push_back(timeLoad(db, list, QStringLiteral("family")));
        plain.push_back(timeLoad(db, list, QString()));
        filtered.push_back(timeLoad(db, list, QStringLiteral("family")));
        rows = list.ListRows.size();
    }
    const double p = median(plain), f = median(filtered), e = median(afterEdit);
    std::printf("%d contacts: list load %.1f ms; filtered by a group (%zu rows) %.1f ms; "
                "the filter's own time %.1f ms, ratio to the list load %.2f; "
                "first filtered load after an edit (groups read again) %.1f ms, ratio %.2f\n",
        contacts, p, rows, f, f - p, (f - p) / p, e, (e - p) / p);
    return 0;
}
