// The server book without a window: jobs in their worker, questions on the
// owner's thread, the outcome and the state it keeps, against a real
// server started for each test on 127.0.0.1.
#include "DavFixture.h"
#include "core/carddav/LinkStore.h"
#include "core/carddav/ServerBook.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using davtest::card;
using davtest::Fixture;
using Kind = testsupport::DavTestServer::Kind;

namespace {

// Queued signals and the questions' blocking calls need an event loop on
// this thread.
void ensureApplication()
{
    // Only one application object may exist; it is made once and kept for the whole run.
    if (QCoreApplication::instance())
        return;
    // argc and argv are static because QCoreApplication keeps references to them for its lifetime.
    static int argc = 1;
    static char name[] = "cardwright_dav_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

class ServerBookJobs : public ::testing::Test {
protected:
    // The comma expression makes the application before the Fixture is built, since members are
    // built before the constructor body runs.
    ServerBookJobs() : f((ensureApplication(), Kind::Radicale))
    {
        ServerBook::Context context;
        context.db = &f.db();
        context.history = &f.ws().history();
        context.settings = &f.ws().settings();
        // The book number is read through a function at each call, not taken once here.
        context.bookNo = [this] { return f.book(); };
        context.importReport = &f.ws().ImportReport;
        book = std::make_unique<ServerBook>(std::move(context));
        // With book as context, each finished result is collected for the checks.
        QObject::connect(book.get(), &ServerBook::finished, book.get(),
            [this](const ServerBook::Result &result) { results.push_back(result); });
        // The server user's password, so jobs can log in without asking.
        book->setPassword(QStringLiteral("alice"), f.server.password());
    }

    // Runs the event loop until the job has ended; false on a timeout.
    bool waitForEnd()
    {
        // A 60 s single-shot timer ends the wait if the job never finishes.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(book.get(), &ServerBook::finished, &loop, &QEventLoop::quit);
        timeout.start(60000);
        // The loop runs only while busy: a job that already ended emitted finished before this
        // loop could hear it.
        if (book->busy())
            loop.exec();
        return !book->busy();
    }

    // The server's address book, opened and linked through the server book.
    void openLinked()
    {
        // Returning busy shows the open runs as a job and has not finished inline.
        book->open(f.server.collection(), f.server.user());
        ASSERT_TRUE(book->busy());
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0].outcome.complete()) << results[0].outcome.error.toStdString();
        // Cleared so each test sees only the results of its own later jobs.
        results.clear();
    }

    Fixture f;
    std::unique_ptr<ServerBook> book;
    std::vector<ServerBook::Result> results;
};

#define REQUIRE_SERVER(f) ASSERT_TRUE(f.server.error().isEmpty()) << f.server.error().toStdString()

} // namespace

TEST_F(ServerBookJobs, OpenLinksTheBookAndASyncSendsWhatWasEditedHere)
{
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Ray")));
    int stateChanges = 0;
    QObject::connect(book.get(), &ServerBook::stateChanged, [&] { ++stateChanges; });
    openLinked();
    // Exactly one change when the job starts and one when it ends.
    EXPECT_EQ(stateChanges, 2); // started, ended
    // The open wrote one import report entry for the downloaded book.
    ASSERT_EQ(f.ws().ImportReport.size(), 1u);
    ServerBook::Status status = book->status();
    ASSERT_TRUE(status.book.has_value());
    EXPECT_EQ(status.book->collection, f.server.collection());
    EXPECT_EQ(status.pending, 0);
    // Opening is not a sync, so no last sync is recorded yet.
    EXPECT_FALSE(book->lastSync().has_value());

    std::vector<int> pendingSeen;
    QObject::connect(book.get(), &ServerBook::pendingChanged, [&](int pending) { pendingSeen.push_back(pending); });
    // An edit here to Ann and one on the server to Bob, so the sync must both send and receive.
    f.setValue(f.contactNamed(QStringLiteral("Ann")), "Notes", QStringLiteral("met at the fair"));
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.putCard(QStringLiteral("bob.vcf"), card("bob", "Bob", "Ray", "bob@example.org")));
    EXPECT_EQ(book->status().pending, 1);
    // Reading the status twice gives one pendingChanged, as the {1, 0} check below shows.
    EXPECT_EQ(book->status().pending, 1); // read again: no second signal
    ASSERT_TRUE(book->sync());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(results.size(), 1u);
    const ServerBook::Result &synced = results[0];
    EXPECT_EQ(synced.job, ServerBook::Job::Sync);
    ASSERT_TRUE(synced.outcome.complete()) << synced.outcome.error.toStdString();
    EXPECT_EQ(synced.outcome.sentChanged, 1);
    EXPECT_EQ(synced.outcome.received, 1);
    EXPECT_TRUE(synced.bookOnServer);
    EXPECT_EQ(synced.bookName, status.book->displayName);
    ASSERT_TRUE(book->lastSync().has_value());
    EXPECT_EQ(book->lastSync()->outcome.sentChanged, 1);
    EXPECT_EQ(book->status().pending, 0);
    // One signal for the edit, one when the sync left nothing pending.
    EXPECT_EQ(pendingSeen, (std::vector<int> {1, 0}));
    EXPECT_TRUE(f.serverCard(QStringLiteral("ann.vcf")).contains("met at the fair"));
    // The job's connection was closed: another run may take the book.
    EXPECT_FALSE(f.db().isOpen());
    // What the sync changed here is one step that Undo takes back.
    EXPECT_EQ(f.value(f.contactNamed(QStringLiteral("Bob")), "Email1"), "bob@example.org");
    // The sync recorded a history step, so Undo is possible.
    EXPECT_TRUE(f.ws().history().CanUndo());
}

TEST_F(ServerBookJobs, QuestionsAreAskedOnTheOwnersThreadAndACancelThereStopsTheSyncAsCancelled)
{
    REQUIRE_SERVER(f);
    // Twelve cards, c0 to c11, so the deletions below pass the count that sets off the question.
    for (int i = 0; i < 12; ++i)
        ASSERT_PRED1(testsupport::Succeeded,
            f.server.putCard(QStringLiteral("c%1.vcf").arg(i),
                card(QStringLiteral("c%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("X"))));
    openLinked();
    {
        // Removing every contact's link makes all twelve pending, counted by the sync as deletions
        // to make on the server.
        LinkStore links(f.db());
        for (const auto &[no, values] : links.Contacts(f.book()))
            links.DeleteContact(f.book(), no);
    }
    f.ws().closeConnection();
    ASSERT_EQ(book->status().pending, 12);

    int asked = 0;
    ServerBook::Questions questions;
    // Only the server deletion count is checked; the other counts are ignored.
    questions.confirmDeletions = [&](int, int, int serverDeletions, int) {
        ++asked;
        // The question runs on the thread that owns the server book, not in the worker.
        EXPECT_EQ(QThread::currentThread(), book->thread());
        EXPECT_EQ(serverDeletions, 12);
        // Cancel pressed while the question is open: the answer would
        // delete, the cancel wins at the next request.
        book->cancel();
        // Delete is answered, yet the cancel made before the answer returns still ends the sync.
        return SyncMerge::DeletionChoice::Delete;
    };
    book->setQuestions(questions);
    ASSERT_TRUE(book->sync());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(results.size(), 1u);
    const SyncOutcome &outcome = results[0].outcome;
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(outcome.deletedOnServer, 0);
    EXPECT_FALSE(results[0].bookOnServer);
    // c11 is still on the server, once.
    EXPECT_EQ(f.serverCard(QStringLiteral("c11.vcf")).count("UID:c11"), 1);
    // What was not sent waits for the next sync.
    EXPECT_EQ(book->status().pending, 12);
}

TEST_F(ServerBookJobs, OfSeveralAddressBooksTheChosenOneIsOpenedAndNoChoiceKeepsTheLastReport)
{
    REQUIRE_SERVER(f);
    // The root now holds two books, so an open at the root must ask which one.
    f.server.replaceBooks(
        {{QStringLiteral("family"), QStringLiteral("Family")}, {QStringLiteral("work"), QStringLiteral("Work")}});
    // The card goes straight into the Work book with a plain PUT.
    const QStringList vcard {QStringLiteral("Content-Type: text/vcard; charset=utf-8")};
    const QUrl work = f.server.root().resolved(QUrl(QStringLiteral("/alice/work/")));
    ASSERT_PRED1(testsupport::Succeeded,
        f.server.request("PUT", work.resolved(QUrl(QStringLiteral("walt.vcf"))), card("walt", "Walt", "Ray"), vcard));
    // An earlier report entry that a cancelled open must leave alone.
    f.ws().ImportReport.resize(1);
    f.ws().ImportReport[0].fileName = QStringLiteral("earlier.vcf");

    std::vector<QString> offered;
    // -1 picks no book, which ends the open as cancelled without an error.
    int answer = -1;
    ServerBook::Questions questions;
    questions.chooseBook = [&](const std::vector<CardDavClient::AddressBook> &books) {
        EXPECT_EQ(QThread::currentThread(), book->thread());
        offered.clear();
        for (const CardDavClient::AddressBook &one : books)
            offered.push_back(one.displayName);
        return answer;
    };
    book->setQuestions(questions);

    book->open(f.server.root(), f.server.user());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(offered.size(), 2u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].outcome.cancelled);
    EXPECT_TRUE(results[0].outcome.error.isEmpty());
    ASSERT_EQ(f.ws().ImportReport.size(), 1u);
    EXPECT_EQ(f.ws().ImportReport[0].fileName, "earlier.vcf");
    EXPECT_FALSE(book->status().book.has_value());

    results.clear();
    // The offered order is not fixed, so Work's index is taken from what was offered.
    answer = offered[0] == QLatin1String("Work") ? 0 : 1;
    book->open(f.server.root(), f.server.user());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].outcome.complete()) << results[0].outcome.error.toStdString();
    EXPECT_EQ(results[0].outcome.received, 1);
    // A completed open replaces the earlier report.
    ASSERT_NE(f.ws().ImportReport.at(0).fileName, "earlier.vcf");
    const std::optional<BookLink> linked = book->status().book;
    ASSERT_TRUE(linked.has_value());
    EXPECT_EQ(linked->displayName, "Work");
    EXPECT_NE(f.contactNamed(QStringLiteral("Walt")), 0);
}

TEST_F(ServerBookJobs, AbandonEndsAJobWaitingForAnAnswerAndReportsNothing)
{
    REQUIRE_SERVER(f);
    f.server.replaceBooks(
        {{QStringLiteral("family"), QStringLiteral("Family")}, {QStringLiteral("work"), QStringLiteral("Work")}});
    int asked = 0;
    ServerBook::Questions questions;
    questions.chooseBook = [&](const std::vector<CardDavClient::AddressBook> &) {
        ++asked;
        return 0;
    };
    book->setQuestions(questions);
    book->open(f.server.root(), f.server.user());
    // Without events handled here, the worker is (in most runs) blocked on
    // its question by then; either way the close must not hang.
    QThread::msleep(2000);
    // Abandon must return at once with nothing busy, even while the worker waits for an answer.
    book->abandon();
    EXPECT_FALSE(book->busy());
    // Any queued finished signal would arrive now; none must.
    QCoreApplication::processEvents();
    EXPECT_TRUE(results.empty());
    // The question may have come before abandon or not at all.
    EXPECT_LE(asked, 1);
    // The answer came after the cancel: nothing was downloaded or linked.
    EXPECT_FALSE(f.db().isOpen());
    EXPECT_FALSE(book->status().book.has_value());
    EXPECT_TRUE(LinkStore(f.db()).Contacts(f.book()).empty());
}

TEST_F(ServerBookJobs, ARefusedLoginForgetsThePasswordAndLosesNothing)
{
    REQUIRE_SERVER(f);
    ASSERT_PRED1(testsupport::Succeeded, f.server.putCard(QStringLiteral("ann.vcf"), card("ann", "Ann", "Lee")));
    openLinked();
    const int ann = f.contactNamed(QStringLiteral("Ann"));
    f.setValue(ann, "Notes", QStringLiteral("local work"));
    f.ws().closeConnection();

    // A wrong password for the same user, so the server refuses the login.
    book->setPassword(QStringLiteral("alice"), QStringLiteral("wrong"));
    ASSERT_TRUE(book->sync());
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].outcome.loginRefused);
    EXPECT_FALSE(results[0].outcome.cancelled);
    // The refused password is forgotten and will not be used again.
    EXPECT_FALSE(book->hasPasswordFor(QStringLiteral("alice")));
    // The edit made here is still pending and unchanged, ready for the next sync.
    EXPECT_EQ(book->status().pending, 1);
    EXPECT_EQ(f.value(ann, "Notes"), "local work");
}
