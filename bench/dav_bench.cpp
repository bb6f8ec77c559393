// A server address book of 5,000 cards on a local Radicale: the download
// (one addressbook-query of every card, storing with the import report and
// the links) against one curl addressbook-multiget of every card, in turn,
// medians of five; then the first sync, which lists every ETag once, and a
// sync with nothing to do, through sync-collection and through the listing;
// then the window's own path, offscreen: File > Open Server Book, the
// account dialog answered, until the list shows every card.
//   dav_bench [cards]
#include "BenchSupport.h"
#include "core/carddav/CardDavClient.h"
#include "core/carddav/CardDavOpen.h"
#include "core/carddav/CardDavSync.h"
#include "core/carddav/LinkStore.h"
#include "core/store/ContactStore.h"
#include "core/store/Database.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "gui/ServerAccountDialog.h"
#include "support/DavTestServer.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray card(int i)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bench-%1\r\nN:Last%1;First%1;;;\r\nFN:First%1 Last%1\r\n"
                          "TEL;TYPE=CELL:+1 555 %1\r\nEMAIL;TYPE=INTERNET:user%1@example.org\r\nORG:Org %2\r\n"
                          "NICKNAME:N%1\r\nX-CUSTOM;X-P=1:kept %1\r\nCATEGORIES:A,B\r\nNOTE:note %1\r\nEND:VCARD\r\n")
        .arg(i)
        .arg(i % 97)
        .toUtf8();
}

bench::Sample timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpu0 = bench::cpuSeconds() + bench::childCpuSeconds();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e9, bench::cpuSeconds() + bench::childCpuSeconds() - cpu0};
}

// Runs events until `done` holds, checking every few milliseconds.
void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    loop.exec();
}

// One opening of the server book in a new window on a fresh program folder:
// the time from the menu command to a list of every card.
bench::Sample openInWindow(const testsupport::DavTestServer &server, int cards)
{
    QTemporaryDir folder;
    bench::copyTemplate(folder.filePath(QStringLiteral("empty.db")));
    WorkspaceOptions options;
    // The program's own file: the window reads its version from it.
    options.executablePath = QStringLiteral(CW_PROGRAM_DIR "/cardwright");
    options.programFolder = folder.path();
    options.userDataBase = folder.filePath(QStringLiteral("home"));
    options.locale = QLocale::c();
    options.uiLanguageId = 1033;
    auto window = std::make_unique<MainWindow>(options);
    window->resize(1000, 700);
    window->show();
    waitUntil([&] { return window->Idle(); });
    auto *list = window->findChild<QTableView *>(QStringLiteral("contactList"));
    QTimer::singleShot(0, [&server] {
        auto *dialog = qobject_cast<ServerAccountDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>(QStringLiteral("EditServer"))->setText(server.root().toString());
        dialog->findChild<QLineEdit *>(QStringLiteral("EditUser"))->setText(server.user());
        dialog->findChild<QLineEdit *>(QStringLiteral("EditPassword"))->setText(server.password());
        dialog->accept();
    });
    return timed([&] {
        window->findChild<QAction *>(QStringLiteral("openServerBookAction"))->trigger();
        waitUntil([&] { return window->Idle() && list->model()->rowCount() >= cards; });
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Questions (none are expected) are answered Cancel.
    MessageDialogs::SetTestHandler([](const MessageDialogs::Shown &) { return int(MessageDialogs::Answer::Cancel); });
    const int cards = argc > 1 ? std::atoi(argv[1]) : 5000;
    testsupport::DavTestServer server(testsupport::DavTestServer::Kind::Radicale);
    server.stop();
    for (int i = 0; i < cards; ++i) {
        QFile f(server.storageFolder() + QStringLiteral("/c%1.vcf").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(card(i));
    }
    if (!server.start()) {
        std::fprintf(stderr, "Radicale: %s\n", qPrintable(server.error()));
        return 1;
    }

    DavConnection::Options o;
    o.userName = server.user();
    o.password = server.password();
    // The server's first listing of a large book builds its own cache,
    // which may take longer than the program's idle limit on a busy machine.
    o.idleTimeoutMs = 300000;
    DavConnection dav(o);
    CardDavClient client(dav);
    const CardDavClient::AddressBook book = client.Collection(server.collection());
    // The first listing fills the server's own cache: not part of either side.
    client.List(server.collection());

    QTemporaryDir dir;
    const QString body = dir.filePath(QStringLiteral("multiget.xml"));
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><c:addressbook-multiget xmlns:d=\"DAV:\" "
                         "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:prop><d:getetag/><c:address-data/></d:prop>";
        for (int i = 0; i < cards; ++i)
            xml += "<d:href>" + server.collection().path().toUtf8() + "c" + QByteArray::number(i) + ".vcf</d:href>";
        xml += "</c:addressbook-multiget>";
        QFile f(body);
        if (f.open(QIODevice::WriteOnly))
            f.write(xml);
    }
    const auto curl = [&] {
        return timed([&] {
            QProcess::execute(QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-u"),
                    server.user() + QLatin1Char(':') + server.password(), QStringLiteral("-X"),
                    QStringLiteral("REPORT"), QStringLiteral("-H"), QStringLiteral("Depth: 1"), QStringLiteral("-H"),
                    QStringLiteral("Content-Type: application/xml"), QStringLiteral("--data-binary"),
                    QLatin1Char('@') + body, server.collection().toString()});
        });
    };
    int round = 0;
    QString lastDb;
    const auto download = [&] {
        lastDb = dir.filePath(QStringLiteral("book%1.db").arg(round++));
        bench::copyTemplate(lastDb);
        Database db;
        db.setFile(lastDb);
        QStringList books;
        ContactStore(db).LoadBooks(books);
        return timed([&] {
            std::vector<FileReport> report;
            CardDavOpen::LinkBook(db, 1, QLatin1Char(','), client, book, server.user(), &report);
            db.close();
        });
    };
    const std::vector<bench::Sample> medians = bench::alternate(5, {download, curl});
    std::printf("download of %d cards: %.3f s (cpu %.3f s); one curl multiget: %.3f s; ratio %.2f (goal 1.5 or less)\n",
        cards, medians[0].wall, medians[0].cpu, medians[1].wall, medians[0].wall / medians[1].wall);

    const auto window = [&] { return openInWindow(server, cards); };
    const std::vector<bench::Sample> inWindow = bench::alternate(5, {window, curl});
    std::printf("window, File > Open Server Book to a full list of %d cards: %.3f s (cpu %.3f s); one curl multiget: "
                "%.3f s; ratio %.2f (goal 1.5 or less)\n",
        cards, inWindow[0].wall, inWindow[0].cpu, inWindow[1].wall, inWindow[0].wall / inWindow[1].wall);

    Database db;
    db.setFile(lastDb);
    CardDavSync sync(db, 1, QLatin1Char(','), client);
    std::vector<double> viaToken, viaListing;
    SyncOutcome last;
    const double first = timed([&] { last = sync.Sync({}); }).wall;
    std::printf("first sync after the download (every ETag listed once, the token kept): %.3f s, %d received\n", first,
        last.received);
    for (int i = 0; i < 5; ++i)
        viaToken.push_back(timed([&] { last = sync.Sync({}); }).wall);
    std::printf("  (last sync-collection sync: %d sent, %d received, error \"%s\")\n", last.sent(), last.received,
        qPrintable(last.error));
    LinkStore links(db);
    BookLink link = *links.Book(1);
    link.syncCollection = false;
    links.SetBook(1, link);
    for (int i = 0; i < 5; ++i)
        viaListing.push_back(timed([&] { last = sync.Sync({}); }).wall);
    std::printf("  (last listing sync: %d sent, %d received, error \"%s\")\n", last.sent(), last.received,
        qPrintable(last.error));
    // The server's own share: the same requests alone.
    std::vector<double> tokenAlone, listingAlone;
    const QString token = link.syncToken;
    for (int i = 0; i < 5; ++i) {
        tokenAlone.push_back(timed([&] { client.SyncCollection(book.url, token); }).wall);
        listingAlone.push_back(timed([&] { client.List(book.url); }).wall);
    }
    std::printf("sync with nothing to do on %d contacts: %.3f s by sync-collection (the server's answer alone %.3f s), "
                "%.3f s by listing (the listing alone %.3f s); goal 0.5 s or less\n",
        cards, bench::median(viaToken), bench::median(tokenAlone), bench::median(viaListing),
        bench::median(listingAlone));
    return 0;
}
