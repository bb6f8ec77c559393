/*
 * Links a book to a CardDAV server and syncs it on a worker thread while the owner's thread stays
 * free. open and sync both go through start, which reads the connection options on the owner
 * thread and hands them to a ServerJobThread running runOpen or runSync. Questions for the user
 * (which book, a conflict, deletions) go back to the owner through askOwner. When the thread
 * finishes, jobEnded turns the Run into a Result, may offer to trust a refused certificate and
 * start the job over, and then emits finished. m_worker holds the running job's thread and is
 * cleared in jobEnded and abandon; importBook and upload run on the calling thread.
 */
#include "core/carddav/ServerBook.h"

#include "core/app/Settings.h"
#include "core/carddav/CardDavOpen.h"
#include "core/carddav/CardDavSync.h"
#include "core/carddav/CardDavUpload.h"
#include "core/carddav/CertificateTrust.h"
#include "core/carddav/ServerJobThread.h"
#include "core/i18n/Translator.h"
#include "core/store/ConnectionScope.h"
#include "core/store/Database.h"
#include "core/store/DatabaseError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

ServerBook::ServerBook(Context context, QObject *parent) : QObject(parent), m_context(std::move(context))
{
}

ServerBook::~ServerBook()
{
    // The worker's body captures `this`, so it is cancelled and waited for before the object goes.
    abandon();
}

QString ServerBook::HostOf(const QUrl &url)
{
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

QString ServerBook::accountAddress() const
{
    return m_context.settings->DavAddress();
}

QString ServerBook::accountUser() const
{
    return m_context.settings->DavUser();
}

bool ServerBook::passwordsRemembered() const
{
    return m_context.settings->DavPasswordRemembered();
}

void ServerBook::rememberAccount(const QString &address, const QString &user, bool rememberPassword)
{
    m_context.settings->SetDavAccount(address, user, rememberPassword);
}

bool ServerBook::needsPlainHttpConsent(const QUrl &address) const
{
    // Plain HTTP needs consent unless it goes to a loopback address or has already been allowed.
    return address.scheme() == QLatin1String("http") && !DavConnection::IsLoopback(address) && !m_plainHttpAllowed;
}

void ServerBook::setPassword(const QString &account, const QString &password)
{
    m_password = password;
    // The account is kept with the password; resultOf clears it when a login is refused.
    m_passwordFor = account;
}

QString ServerBook::refusal(const QUrl &address, const QString &user) const
{
    return DavConnection(options(address, user)).Refusal(address);
}

DavConnection::Options ServerBook::options(const QUrl &address, const QString &user) const
{
    DavConnection::Options o;
    o.userName = user;
    o.password = m_password;
    o.allowPlainHttp = m_plainHttpAllowed;
    // A certificate trusted earlier for this host and port is pinned by its public key.
    if (const auto trusted = CertificateTrust::Find(*m_context.settings, CertificateTrust::HostPort(address)))
        o.pinnedPublicKey = trusted->pin;
    return o;
}

std::optional<BookLink> ServerBook::linkedBook()
{
    // The scope covers the read, and a database error reads as no link.
    const ConnectionScope scope(*m_context.db);
    try {
        return LinkStore(*m_context.db).Book(m_context.bookNo());
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

ServerBook::Status ServerBook::status()
{
    // The job holds the database: the link stays as last read.
    if (busy())
        return m_status;
    Status status;
    // The database is closed again only when it was closed before, so a status check leaves it as
    // it found it.
    const bool wasOpen = m_context.db->isOpen();
    try {
        status.book = LinkStore(*m_context.db).Book(m_context.bookNo());
        if (status.book)
            status.pending = CardDavSync::PendingChanges(*m_context.db, m_context.bookNo());
    } catch (const DatabaseError &) {
        // An unreadable link shows as none; the next status reads it again.
    }
    if (!wasOpen)
        m_context.db->close();
    // m_status is what busy calls return; pendingChanged fires only when the count of pending
    // changes differs.
    const int before = std::exchange(m_status, status).pending;
    if (before != status.pending)
        Q_EMIT pendingChanged(status.pending);
    return status;
}

void ServerBook::open(const QUrl &address, const QString &user)
{
    start(Job::Open, address, user);
}

bool ServerBook::sync()
{
    // False, starting nothing, when a job runs or the book has no link.
    if (busy())
        return false;
    const std::optional<BookLink> book = linkedBook();
    if (!book)
        return false;
    start(Job::Sync, book->collection, book->userName);
    return true;
}

void ServerBook::cancel()
{
    // Only asks the job to stop; the job still ends through jobEnded.
    if (m_worker)
        m_worker->cancel();
}

void ServerBook::start(Job job, const QUrl &address, const QString &user)
{
    // Shared, so the thread body and the finished handler both hold the Run whichever ends first.
    auto run = std::make_shared<Run>();
    run->job = job;
    run->address = address;
    run->user = user;
    // Read here: the settings belong to this thread.
    const DavConnection::Options connection = options(address, user);
    m_worker = new ServerJobThread(
        [this, run, connection](ServerJobThread &worker) {
            // Each job takes its own database connection scope on the worker thread.
            const ConnectionScope scope(*m_context.db);
            if (run->job == Job::Open)
                runOpen(worker, *run, connection);
            else
                runSync(worker, *run, connection);
        },
        this);
    connect(m_worker, &ServerJobThread::Progress, this, &ServerBook::progress);
    connect(m_worker, &ServerJobThread::Counted, this, &ServerBook::counted);
    // The receiver is this object, so jobEnded runs queued on its thread, not on the worker.
    connect(m_worker, &QThread::finished, this, [this, run] { jobEnded(run); });
    m_worker->start();
    Q_EMIT stateChanged();
}

void ServerBook::runOpen(ServerJobThread &worker, Run &run, DavConnection::Options connection)
{
    try {
        // The cancel flag goes into the connection, so cancelling stops requests under way.
        connection.cancel = &worker.cancelFlag();
        DavConnection dav(connection);
        CardDavClient client(dav);
        worker.report(Translate(QStringLiteral("Looking for address books...")));
        const std::vector<CardDavClient::AddressBook> books = client.Discover(run.address);
        // The message names the address without user name or password.
        if (books.empty())
            throw DavError(Translate(QStringLiteral("No address book was found at %s."))
                               .replace(QLatin1String("%s"), run.address.toDisplayString(QUrl::RemoveUserInfo)));
        int pick = 0;
        // With one book, or no chooser set, the first book is taken.
        if (books.size() > 1 && m_questions.chooseBook)
            pick = worker.askOwner<int>(this, [&] { return m_questions.chooseBook(books); });
        // A negative choice means the user cancelled the choice.
        if (pick < 0) {
            run.outcome.cancelled = true;
            return;
        }
        // Only now: a choice cancelled leaves the last report too.
        if (m_context.importReport)
            m_context.importReport->clear();
        worker.report(Translate(QStringLiteral("Receiving contacts...")));
        // The progress text reads, for example, Receiving contacts... 12 / 40.
        run.outcome = CardDavOpen::LinkBook(*m_context.db, m_context.bookNo(), m_context.csvSeparator, client,
            books[size_t(pick)], run.user, m_context.importReport, [&worker](int done, int total) {
                worker.report(FillPlaceholders(Translate(QStringLiteral("Receiving contacts... %s / %s")),
                    {QString::number(done), QString::number(total)}));
            });
    } catch (const DavCertificateError &e) {
        run.outcome.error = e.message();
        // The refused certificate is kept for jobEnded to offer for trust.
        run.refused.emplace(e);
    } catch (const DavError &e) {
        run.outcome.error = e.message();
        // A 401 marks the login as refused, so resultOf forgets which account the password was
        // for.
        run.outcome.loginRefused = e.status() == 401;
    } catch (const DatabaseError &e) {
        run.outcome.error = QString::fromUtf8(e.what());
    }
}

void ServerBook::runSync(ServerJobThread &worker, Run &run, DavConnection::Options connection)
{
    try {
        connection.cancel = &worker.cancelFlag();
        DavConnection dav(connection);
        CardDavClient client(dav);
        CardDavSync sync(*m_context.db, m_context.bookNo(), m_context.csvSeparator, client, m_context.history);
        CardDavSync::Callbacks callbacks;
        callbacks.progress = [&worker](const QString &text) { worker.report(text); };
        callbacks.count = [&worker](int done, int total) { worker.reportCount(done, total); };
        if (m_questions.resolveConflict) {
            callbacks.resolve = [this, &worker](const QString &name, const SyncMerge::Conflict &conflict) {
                // Once cancelled, conflicts are answered KeepBoth without asking.
                if (worker.cancelled())
                    return SyncMerge::Resolution::KeepBoth;
                return worker.askOwner<SyncMerge::Resolution>(
                    this, [&] { return m_questions.resolveConflict(name, conflict); });
            };
        }
        if (m_questions.confirmDeletions) {
            callbacks.confirmDeletions = [this, &worker](int here, int hereAll, int there, int thereAll) {
                // Once cancelled, deletions are answered Cancel without asking.
                if (worker.cancelled())
                    return SyncMerge::DeletionChoice::Cancel;
                return worker.askOwner<SyncMerge::DeletionChoice>(
                    this, [&] { return m_questions.confirmDeletions(here, hereAll, there, thereAll); });
            };
        }
        run.outcome = sync.Sync(callbacks);
        // The sync turns every error into its outcome's message.
        if (const DavCertificateError *certificate = dav.refusedCertificate())
            run.refused.emplace(*certificate);
    } catch (const DavError &e) {
        // This catch covers only errors raised outside sync.Sync, such as setting up the
        // connection.
        run.outcome.error = e.message();
    }
}

void ServerBook::jobEnded(const std::shared_ptr<Run> &run)
{
    ServerJobThread *worker = std::exchange(m_worker, nullptr);
    // The thread is waited for before deleteLater, so it has fully stopped when deleted.
    worker->wait();
    worker->deleteLater();
    Q_EMIT stateChanged();
    // The user is asked only when a certificate was refused and a trust question is set; on a yes,
    // the restarted job replaces this run's finished signal.
    if (run->refused && m_questions.trustCertificate && m_questions.trustCertificate(*run->refused)) {
        // When settings.ini cannot be written the trust still holds for
        // this run.
        CertificateTrust::Remember(
            *m_context.settings, run->refused->hostPort(), {run->refused->pin(), run->refused->fingerprint()});
        // Nothing of an open was stored (the download keeps every card until
        // it has them all), and what a sync did not send is still waiting:
        // the job starts over once this one has wound up.
        QTimer::singleShot(0, this, [this, run] {
            // Deferred by singleShot, so m_worker is already cleared when open or sync starts a
            // new job.
            if (run->job == Job::Open)
                open(run->address, run->user);
            else if (!sync())
                Q_EMIT finished(resultOf(*run)); // the link is gone: this run's end stands
        });
        return;
    }
    Q_EMIT finished(resultOf(*run));
}

ServerBook::Result ServerBook::resultOf(Run &run)
{
    Result result;
    result.job = run.job;
    result.outcome = std::move(run.outcome);
    // A refused login forgets the password's account, so the next attempt asks again.
    if (result.outcome.loginRefused)
        m_passwordFor.clear();
    // An open gives no bookOnServer and leaves m_lastSync alone.
    if (run.job == Job::Open)
        return result;
    {
        const ConnectionScope scope(*m_context.db);
        try {
            // The book counts as on the server only when the sync completed with no failure and
            // nothing pending; a database error leaves the flag unset.
            result.bookOnServer = result.outcome.complete() && result.outcome.failed == 0
                && CardDavSync::PendingChanges(*m_context.db, m_context.bookNo()) == 0;
        } catch (const DatabaseError &) {
        }
        if (const std::optional<BookLink> book = linkedBook())
            result.bookName = book->displayName;
    }
    // Only sync results are kept as the last sync.
    m_lastSync = result;
    return result;
}

void ServerBook::abandon()
{
    if (!m_worker)
        return;
    // The cancel asks the job to stop; the loop below then waits for it to do so.
    m_worker->cancel();
    // Nothing of the job is reported: the owner is closing.
    disconnect(m_worker, &QThread::finished, this, nullptr);
    // The worker may be waiting for a question on this thread: keep
    // answering events until it has ended.
    while (!m_worker->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents();
    // The thread has ended, so it is deleted at once rather than later.
    delete std::exchange(m_worker, nullptr);
    Q_EMIT stateChanged();
}

SyncOutcome ServerBook::importBook(const QUrl &address, const DavConnection::Options &options)
{
    // Runs on the calling thread without a worker; errors reach the caller.
    const ConnectionScope scope(*m_context.db);
    DavConnection dav(options);
    CardDavClient client(dav);
    const CardDavClient::AddressBook book = CardDavOpen::SingleBook(client, address);
    return CardDavOpen::ImportBook(
        *m_context.db, m_context.bookNo(), m_context.csvSeparator, client, book, m_context.importReport);
}

SyncOutcome ServerBook::upload(
    const QUrl &address, const DavConnection::Options &options, const std::vector<ContactValues> &contacts)
{
    // Sends the given contacts to the collection at `address` without touching the database.
    DavConnection dav(options);
    CardDavClient client(dav);
    const CardDavClient::AddressBook book = client.Collection(address);
    return CardDavUpload(client, book, m_context.csvSeparator).Run(contacts);
}
