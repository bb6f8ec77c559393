#pragma once

#include "core/carddav/CardDavClient.h"
#include "core/carddav/DavCertificateError.h"
#include "core/carddav/DavConnection.h"
#include "core/carddav/LinkStore.h"
#include "core/carddav/SyncMerge.h"
#include "core/carddav/SyncOutcome.h"
#include "core/model/ContactValues.h"
#include "core/report/FileReport.h"

#include <QChar>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BookHistory;
class Database;
class ServerJobThread;
class Settings;

// The working book's side of a server address book: the account and the
// password of this run, the link to a collection, the changes not sent, the
// last sync's outcome and the job that runs now. Opening and syncing run in
// a worker thread (one job at a time) and end with finished(); what the job
// needs to know from the user it asks through Questions, on the thread that
// owns this object, while the worker waits. The command line uses the same
// object on its one thread (importBook, upload). It never shows anything.
class ServerBook : public QObject {
    Q_OBJECT
public:
    // The parts of the run the server book works on, handed in by the owner
    // of the working database. The job uses `db` while it runs: the owner
    // leaves the database alone until finished() or stateChanged() says the
    // job has ended.
    struct Context {
        Database *db = nullptr;
        // With it, what a sync changes here is one step that Undo takes back.
        BookHistory *history = nullptr;
        Settings *settings = nullptr;
        std::function<int()> bookNo; // the active book
        QChar csvSeparator = QLatin1Char(',');
        // An open adds the report of its cards here, as an import does.
        std::vector<FileReport> *importReport = nullptr;
    };

    // Questions the user answers; each runs on this object's thread.
    struct Questions {
        // Which of several address books to open; -1 opens none.
        std::function<int(const std::vector<CardDavClient::AddressBook> &books)> chooseBook;
        std::function<SyncMerge::Resolution(const QString &contactName, const SyncMerge::Conflict &)> resolveConflict;
        std::function<SyncMerge::DeletionChoice(
            int hereDeletions, int hereContacts, int serverDeletions, int serverContacts)>
            confirmDeletions;
        // A certificate that failed the check: true trusts it for its host,
        // and the job runs again.
        std::function<bool(const DavCertificateError &refused)> trustCertificate;
    };

    enum class Job { Open, Sync };

    // The link as the status bar shows it.
    struct Status {
        std::optional<BookLink> book;
        int pending = 0; // changes here not sent yet
    };

    // What a job ended with.
    struct Result {
        Job job = Job::Sync;
        SyncOutcome outcome;
        QString bookName; // the linked book's name after a sync
        // A sync that left nothing to send: the server holds the whole book.
        bool bookOnServer = false;
    };

    explicit ServerBook(Context context, QObject *parent = nullptr);
    // A job still running is cancelled and waited for.
    ~ServerBook() override;

    void setQuestions(Questions questions) { m_questions = std::move(questions); }

    // "host" or "host:port", as questions and the status bar name a server.
    static QString HostOf(const QUrl &url);

    // The account last used, from the settings.
    QString accountAddress() const;
    QString accountUser() const;
    bool passwordsRemembered() const;
    void rememberAccount(const QString &address, const QString &user, bool rememberPassword);

    // Plain http to another machine needs the user's consent, asked once a
    // run.
    bool needsPlainHttpConsent(const QUrl &address) const;
    void allowPlainHttp() { m_plainHttpAllowed = true; }
    // This run's password, kept in memory only, for one account (the key of
    // the user and the server).
    bool hasPasswordFor(const QString &account) const { return m_passwordFor == account; }
    void setPassword(const QString &account, const QString &password);
    // Why the address cannot be reached with these settings, or empty.
    QString refusal(const QUrl &address, const QString &user) const;

    // The active book's link; closes the connection.
    std::optional<BookLink> linkedBook();
    // The link and the changes not sent; leaves the connection as it was.
    // While a job runs, the status read before it.
    Status status();
    // The changes not sent of the last status(), for pendingChanged().
    int pending() const { return m_status.pending; }
    bool busy() const { return m_worker != nullptr; }
    // The last sync's outcome and book name, if a sync ran this run.
    const std::optional<Result> &lastSync() const { return m_lastSync; }

    // Discovers the address books at the address (asking which one when
    // there are several), downloads the chosen one into the active book and
    // links it.
    void open(const QUrl &address, const QString &user);
    // Syncs the linked book with its collection. False, with nothing
    // started, when the active book is linked to none.
    bool sync();
    // Stops the running job; it ends with an outcome marked cancelled or
    // with the cancel as its error.
    void cancel();
    // Cancels the running job and waits for its end, answering this
    // thread's events meanwhile (the job may be waiting for a question):
    // for the owner's close. Nothing of the job is reported.
    void abandon();

    // On the calling thread, nothing asked (the command line). Import the
    // address book at `address` (a collection, or a server where discovery
    // finds exactly one) into the active book without linking it, adding its
    // report. Throw DavError or DatabaseError.
    SyncOutcome importBook(const QUrl &address, const DavConnection::Options &options);
    // Writes the contacts to the collection at `address` by UID. Throws
    // DavError when the collection cannot be read.
    SyncOutcome upload(
        const QUrl &address, const DavConnection::Options &options, const std::vector<ContactValues> &contacts);

Q_SIGNALS:
    void progress(const QString &text);
    // Changes applied so far of all to apply, for a progress bar.
    void counted(int done, int total);
    // A job started or ended (busy() says which).
    void stateChanged();
    // status() found another number of changes not sent.
    void pendingChanged(int pending);
    // A job ended, unless it runs again after a certificate was trusted.
    void finished(const ServerBook::Result &result);

private:
    // What one run of a job leaves for its end on this thread.
    struct Run {
        Job job = Job::Sync;
        QUrl address; // of an open
        QString user;
        SyncOutcome outcome;
        std::optional<DavCertificateError> refused;
    };

    DavConnection::Options options(const QUrl &address, const QString &user) const;
    void start(Job job, const QUrl &address, const QString &user);
    void runOpen(ServerJobThread &worker, Run &run, DavConnection::Options options);
    void runSync(ServerJobThread &worker, Run &run, DavConnection::Options options);
    void jobEnded(const std::shared_ptr<Run> &run);
    Result resultOf(Run &run);

    Context m_context;
    Questions m_questions;
    ServerJobThread *m_worker = nullptr; // the running job, a child of this object
    QString m_password; // this run's server password: never written
    QString m_passwordFor; // the account it belongs to
    bool m_plainHttpAllowed = false;
    Status m_status; // as last read
    std::optional<Result> m_lastSync;
};
