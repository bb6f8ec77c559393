// Server address books: opening one into the working book, syncing it, and
// the questions a sync asks. The requests run in a worker; the window only
// asks, starts and shows.
#include "core/carddav/CardDavOpen.h"
#include "core/carddav/CardDavSync.h"
#include "core/carddav/CertificateTrust.h"
#include "core/carddav/DavCertificateError.h"
#include "core/carddav/LinkStore.h"
#include "core/carddav/SyncReport.h"
#include "core/editor/KeptLineLabels.h"
#include "core/i18n/Translator.h"
#include "core/model/InfoTypes.h"
#include "core/store/DatabaseError.h"
#include "core/text/ListText.h"
#include "gui/ContactListModel.h"
#include "gui/DavPasswords.h"
#include "gui/MessageDialogs.h"
#include "gui/MainWindow.h"
#include "gui/ChooseBookDialog.h"
#include "gui/ServerAccountDialog.h"
#include "gui/TextViewer.h"
#include "ui_MainWindow.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

QString hostOf(const QUrl &url)
{
    return url.port() > 0 ? url.host() + QLatin1Char(':') + QString::number(url.port()) : url.host();
}

// The panel's label of an information type, for questions.
QString fieldCaption(const QWidget *form, int field)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("Address"), QStringLiteral("LabelAddressHome")},
        {QStringLiteral("AddressWork"), QStringLiteral("LabelAddressWork")},
        {QStringLiteral("Phone1"), QStringLiteral("LabelPhoneCell")},
        {QStringLiteral("Phone2"), QStringLiteral("LabelPhoneHome")},
        {QStringLiteral("Phone3"), QStringLiteral("LabelPhoneWork")},
        {QStringLiteral("Website"), QStringLiteral("LabelWebSite")},
        {QStringLiteral("OtherProperties"), QStringLiteral("LabelKept")},
    };
    const QString &type = InfoTypes::all()[size_t(field)];
    const auto *label = form->findChild<QLabel *>(labels.value(type, QStringLiteral("Label") + type));
    QString caption = label ? label->text().trimmed() : type;
    caption.remove(QLatin1Char('&'));
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

} // namespace

void MainWindow::SetupServer()
{
    openServerBookAction = new QAction(Translate(QStringLiteral("Open Server Address Book...")), this);
    openServerBookAction->setObjectName(QStringLiteral("openServerBookAction"));
    syncWithServerAction = new QAction(Translate(QStringLiteral("Sync with Server")), this);
    syncWithServerAction->setObjectName(QStringLiteral("syncWithServerAction"));
    syncWithServerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    lastSyncReportAction = new QAction(Translate(QStringLiteral("Last Sync Report...")), this);
    lastSyncReportAction->setObjectName(QStringLiteral("lastSyncReportAction"));
    lastSyncReportAction->setEnabled(false);
    ui->fileMenu->insertAction(ui->importReportAction, openServerBookAction);
    ui->fileMenu->insertAction(ui->importReportAction, syncWithServerAction);
    ui->fileMenu->insertAction(ui->importReportAction, lastSyncReportAction);
    addAction(syncWithServerAction); // the shortcut works with the menu closed

    ServerPanel = new QLabel(this);
    ServerPanel->setObjectName(QStringLiteral("ServerPanel"));
    ButtonServerCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    ButtonServerCancel->setObjectName(QStringLiteral("ButtonServerCancel"));
    ButtonServerCancel->setFlat(true);
    // Esc stops the server's work while it runs (the button is shown only then).
    ButtonServerCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    ButtonServerCancel->hide();
    SyncSummaryPanel = new QLabel(this);
    SyncSummaryPanel->setObjectName(QStringLiteral("SyncSummaryPanel"));
    ButtonSyncDetails = new QPushButton(Translate(QStringLiteral("Details...")), this);
    ButtonSyncDetails->setObjectName(QStringLiteral("ButtonSyncDetails"));
    ButtonSyncDetails->setFlat(true);
    ButtonSyncDetails->hide();
    ui->mainStatusBar->addPermanentWidget(SyncSummaryPanel);
    ui->mainStatusBar->addPermanentWidget(ButtonSyncDetails);
    ui->mainStatusBar->addPermanentWidget(ServerPanel);
    ui->mainStatusBar->addPermanentWidget(ButtonServerCancel);
    connect(lastSyncReportAction, &QAction::triggered, this, &MainWindow::onLastSyncReportActionTriggered);
    connect(ButtonSyncDetails, &QPushButton::clicked, this, &MainWindow::onLastSyncReportActionTriggered);

    connect(openServerBookAction, &QAction::triggered, this, &MainWindow::onOpenServerBookActionTriggered);
    connect(syncWithServerAction, &QAction::triggered, this, &MainWindow::onSyncWithServerActionTriggered);
    connect(ButtonServerCancel, &QPushButton::clicked, this, [this] {
        if (m_davWorker)
            m_davWorker->cancel();
    });
    syncWithServerAction->setEnabled(false);
}

void MainWindow::ShowServerStatus()
{
    if (ServerBusy() || ImportRunning() || m_closed)
        return;
    std::optional<BookLink> book;
    int pending = 0;
    const bool wasOpen = m_workspace.database().isOpen();
    try {
        LinkStore links(m_workspace.database());
        book = links.Book(m_workspace.ActiveBookNo);
        if (book)
            pending = CardDavSync::PendingChanges(m_workspace.database(), m_workspace.ActiveBookNo);
    } catch (const DatabaseError &) {
    }
    if (!wasOpen)
        m_workspace.closeConnection();
    syncWithServerAction->setEnabled(book.has_value());
    if (!book) {
        ServerPanel->clear();
        return;
    }
    QString text = FillPlaceholders(
        Translate(QStringLiteral("Linked to %s on %s")), {book->displayName, hostOf(book->collection)});
    if (pending == 1)
        text += QStringLiteral(" - ") + Translate(QStringLiteral("1 change not sent"));
    else if (pending > 1)
        text += QStringLiteral(" - ")
            + Translate(QStringLiteral("%s changes not sent")).replace(QLatin1String("%s"), QString::number(pending));
    ServerPanel->setText(text);
}

bool MainWindow::PrepareServerAccess(const QUrl &address, const QString &user)
{
    if (address.scheme() == QLatin1String("http") && !DavConnection::IsLoopback(address) && !m_davPlainAllowed) {
        const QString warning = Translate(QStringLiteral("The connection to %s is not encrypted (http): the password "
                                                         "and the contacts can be read on the way. Connect anyway?"))
                                    .replace(QLatin1String("%s"), address.host());
        if (!MessageDialogs::ConfirmYesNo(this, warning))
            return false;
        m_davPlainAllowed = true;
    }
    const QString account = DavPasswords::Key(user, hostOf(address));
    if (m_davPasswordFor == account)
        return true;
    if (m_workspace.settings().DavPasswordRemembered()) {
        m_davPassword = DavPasswords::Read(account);
        if (!m_davPassword.isEmpty()) {
            m_davPasswordFor = account;
            return true;
        }
    }
    if (user.isEmpty()) {
        // An account without login (a server on this machine).
        m_davPasswordFor = account;
        m_davPassword.clear();
        return true;
    }
    ServerAccountDialog form(this);
    form.setAccount(address.toDisplayString(QUrl::RemoveUserInfo), user);
    form.askPasswordOnly();
    if (form.exec() != QDialog::Accepted)
        return false;
    m_davPassword = form.password();
    m_davPasswordFor = account;
    if (form.remember())
        DavPasswords::Write(this, account, m_davPassword);
    return true;
}

DavConnection::Options MainWindow::ServerOptions(
    const QUrl &address, const QString &user, const std::atomic<bool> *cancel) const
{
    DavConnection::Options o;
    o.userName = user;
    o.password = m_davPassword;
    o.allowPlainHttp = m_davPlainAllowed;
    o.cancel = cancel;
    if (const auto trusted = CertificateTrust::Find(m_workspace.settings(), CertificateTrust::HostPort(address)))
        o.pinnedPublicKey = trusted->pin;
    return o;
}

bool MainWindow::TrustCertificate(const DavCertificateError &refused)
{
    const QString host = refused.hostPort();
    const QString question
        = Translate(QStringLiteral("The certificate of %s could not be verified.")).replace(QLatin1String("%s"), host)
        + QStringLiteral("\n\n") + Translate(QStringLiteral("SHA-256 fingerprint:")) + QLatin1Char('\n')
        + refused.fingerprint() + QStringLiteral("\n\n")
        + Translate(QStringLiteral("Trust this certificate for %s?")).replace(QLatin1String("%s"), host);
    // Enter answers No: trusting is a choice made on purpose.
    const int answer = MessageDialogs::CustomMessageDlg(this, question, MessageDialogs::Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Yes")), Translate(QStringLiteral("No"))}, QMessageBox::No);
    if (answer != MessageDialogs::Answer::Yes)
        return false;
    // When settings.ini cannot be written the trust still holds for this run.
    CertificateTrust::Remember(m_workspace.settings(), host, {refused.pin(), refused.fingerprint()});
    return true;
}

void MainWindow::RunServerJob(ServerJobThread::Job job, std::function<void()> done)
{
    SetImportRunning(true);
    openServerBookAction->setEnabled(false);
    syncWithServerAction->setEnabled(false);
    ButtonServerCancel->show();
    m_davWorker = new ServerJobThread(std::move(job), this);
    connect(m_davWorker, &ServerJobThread::Progress, this, &MainWindow::SetStatusText);
    connect(m_davWorker, &ServerJobThread::Counted, this, [this](int done, int total) {
        ui->progressBar->setRange(0, std::max(total, 1));
        ui->progressBar->setValue(done);
        ui->progressBar->show();
    });
    connect(m_davWorker, &QThread::finished, this, [this, done = std::move(done)] {
        ServerJobThread *worker = std::exchange(m_davWorker, nullptr);
        worker->wait();
        worker->deleteLater();
        ButtonServerCancel->hide();
        ui->progressBar->hide();
        ui->progressBar->setRange(0, 100);
        SetImportRunning(false);
        openServerBookAction->setEnabled(true);
        done();
        LoaderStep(std::exchange(m_loadWaitingContactNo, 0));
        ShowServerStatus();
    });
    m_davWorker->start();
}

void MainWindow::WaitForServerJob()
{
    if (!m_davWorker)
        return;
    m_davWorker->cancel();
    // The window is closing: the end of the job shows nothing.
    disconnect(m_davWorker, &QThread::finished, this, nullptr);
    // The worker may be waiting for a question on this thread: keep
    // answering events until it has ended.
    while (!m_davWorker->wait(QDeadlineTimer(20)))
        QCoreApplication::processEvents();
    delete std::exchange(m_davWorker, nullptr);
    ButtonServerCancel->hide();
    SetImportRunning(false);
}

int MainWindow::ChooseServerBook(const std::vector<CardDavClient::AddressBook> &books)
{
    QStringList names;
    for (const CardDavClient::AddressBook &book : books)
        names << (book.displayName.isEmpty() ? book.url.path() : book.displayName);
    ChooseBookDialog form(names, this);
    return form.exec() == QDialog::Accepted ? form.chosen() : -1;
}

void MainWindow::onOpenServerBookActionTriggered()
{
    if (ImportRunning() || ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    ServerAccountDialog form(this);
    form.setAccount(m_workspace.settings().DavAddress(), m_workspace.settings().DavUser());
    if (form.exec() != QDialog::Accepted)
        return;
    const QUrl address = QUrl::fromUserInput(form.address());
    const QString user = form.user();
    const QString refusal = DavConnection(ServerOptions(address, user, nullptr)).Refusal(address);
    if (!refusal.isEmpty() && address.scheme() != QLatin1String("http")) {
        MessageDialogs::ShowMessage(this, refusal, Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Error);
        return;
    }
    const QString account = DavPasswords::Key(user, hostOf(address));
    m_davPassword = form.password();
    m_davPasswordFor = account;
    if (!PrepareServerAccess(address, user))
        return;
    m_workspace.settings().SetDavAccount(address.toDisplayString(QUrl::RemoveUserInfo), user, form.remember());
    if (form.remember())
        DavPasswords::Write(this, account, m_davPassword);
    StartOpen(address, user);
}

void MainWindow::StartOpen(const QUrl &address, const QString &user)
{
    auto outcome = std::make_shared<SyncOutcome>();
    auto refused = std::make_shared<std::optional<DavCertificateError>>();
    // Read here: the settings belong to this thread.
    const DavConnection::Options options = ServerOptions(address, user, nullptr);
    RunServerJob(
        [this, address, user, options, outcome, refused](ServerJobThread &worker) {
            try {
                DavConnection::Options o = options;
                o.cancel = &worker.cancelFlag();
                DavConnection dav(o);
                CardDavClient client(dav);
                worker.report(Translate(QStringLiteral("Looking for address books...")));
                const std::vector<CardDavClient::AddressBook> books = client.Discover(address);
                if (books.empty())
                    throw DavError(Translate(QStringLiteral("No address book was found at %s."))
                                       .replace(QLatin1String("%s"), address.toDisplayString(QUrl::RemoveUserInfo)));
                int pick = 0;
                if (books.size() > 1)
                    pick = worker.askWindow<int>(this, [&] { return ChooseServerBook(books); });
                if (pick < 0) {
                    outcome->cancelled = true;
                    return;
                }
                // Only now: a choice cancelled leaves the last report too.
                m_workspace.StartImportReport();
                worker.report(Translate(QStringLiteral("Receiving contacts...")));
                *outcome
                    = CardDavOpen::LinkBook(m_workspace.database(), m_workspace.ActiveBookNo, m_workspace.CsvSeparator,
                        client, books[size_t(pick)], user, &m_workspace.ImportReport, [&worker](int done, int total) {
                            worker.report(FillPlaceholders(Translate(QStringLiteral("Receiving contacts... %s / %s")),
                                {QString::number(done), QString::number(total)}));
                        });
            } catch (const DavCertificateError &e) {
                outcome->error = e.message();
                refused->emplace(e);
            } catch (const DavError &e) {
                outcome->error = e.message();
                outcome->loginRefused = e.status() == 401;
            } catch (const DatabaseError &e) {
                outcome->error = QString::fromUtf8(e.what());
            }
            m_workspace.closeConnection();
        },
        [this, address, user, outcome, refused] {
            if (*refused && TrustCertificate(**refused)) {
                // Nothing was stored: the download keeps every card until
                // it has them all. Started once this job has wound up.
                QTimer::singleShot(0, this, [this, address, user] { StartOpen(address, user); });
                return;
            }
            if (outcome->cancelled && outcome->error.isEmpty())
                return; // no book chosen: the working book is as it was
            ShowImportOutcome();
            if (outcome->loginRefused)
                m_davPasswordFor.clear();
            if (!outcome->error.isEmpty())
                MessageDialogs::ShowMessage(
                    this, outcome->error, Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Error);
            else if (!outcome->problems.isEmpty())
                MessageDialogs::ShowMessage(this, outcome->problems.join(QLatin1Char('\n')),
                    Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Warning);
            SetStatusText(Translate(QStringLiteral("%s contacts received from the server."))
                              .replace(QLatin1String("%s"), QString::number(outcome->received)));
        });
}

void MainWindow::onSyncWithServerActionTriggered()
{
    if (ImportRunning() || ResolveContactEdits() == EditsOutcome::Cancelled)
        return;
    StartSync();
}

void MainWindow::StartSync(std::function<void(bool)> after)
{
    std::optional<BookLink> book;
    try {
        book = LinkStore(m_workspace.database()).Book(m_workspace.ActiveBookNo);
    } catch (const DatabaseError &) {
    }
    m_workspace.closeConnection();
    if (!book || !PrepareServerAccess(book->collection, book->userName)) {
        if (after)
            after(false);
        return;
    }
    auto outcome = std::make_shared<SyncOutcome>();
    auto refused = std::make_shared<std::optional<DavCertificateError>>();
    const QString user = book->userName;
    const DavConnection::Options options = ServerOptions(book->collection, user, nullptr);
    RunServerJob(
        [this, options, outcome, refused](ServerJobThread &worker) {
            try {
                DavConnection::Options o = options;
                o.cancel = &worker.cancelFlag();
                DavConnection dav(o);
                CardDavClient client(dav);
                CardDavSync sync(m_workspace.database(), m_workspace.ActiveBookNo, m_workspace.CsvSeparator, client,
                    &m_workspace.history());
                CardDavSync::Callbacks callbacks;
                callbacks.progress = [&worker](const QString &text) { worker.report(text); };
                callbacks.count = [&worker](int done, int total) { worker.reportCount(done, total); };
                callbacks.resolve = [this, &worker](const QString &name, const SyncMerge::Conflict &conflict) {
                    if (worker.cancelled())
                        return SyncMerge::Resolution::KeepBoth;
                    return worker.askWindow<SyncMerge::Resolution>(this, [&] { return AskConflict(name, conflict); });
                };
                callbacks.confirmDeletions = [this, &worker](int here, int hereAll, int there, int thereAll) {
                    if (worker.cancelled())
                        return SyncMerge::DeletionChoice::Cancel;
                    return worker.askWindow<SyncMerge::DeletionChoice>(
                        this, [&] { return AskDeletions(here, hereAll, there, thereAll); });
                };
                *outcome = sync.Sync(callbacks);
                // The sync turns every error into its outcome's message.
                if (const DavCertificateError *certificate = dav.refusedCertificate())
                    refused->emplace(*certificate);
            } catch (const DavError &e) {
                outcome->error = e.message();
            }
            m_workspace.closeConnection();
        },
        [this, outcome, refused, after = std::move(after)] {
            if (*refused && TrustCertificate(**refused)) {
                // What was not sent is still waiting; the sync starts over.
                QTimer::singleShot(0, this, [this, after] { StartSync(after); });
                return;
            }
            SyncFinished(*outcome);
            if (after)
                after(outcome->complete());
        });
}

void MainWindow::SyncFinished(const SyncOutcome &outcome)
{
    if (outcome.loginRefused)
        m_davPasswordFor.clear();
    if (outcome.complete() && outcome.failed == 0
        && CardDavSync::PendingChanges(m_workspace.database(), m_workspace.ActiveBookNo) == 0) {
        // The server holds the whole book now.
        m_workspace.UnsavedChanges = false;
    }
    // The count of changes not sent is right before any message shows.
    ShowServerStatus();
    QString bookName;
    try {
        if (const std::optional<BookLink> book = LinkStore(m_workspace.database()).Book(m_workspace.ActiveBookNo))
            bookName = book->displayName;
    } catch (const DatabaseError &) {
    }
    m_workspace.closeConnection();
    ShowSyncSummary(bookName, outcome);
    if (outcome.cancelled) {
        // The user stopped it (Cancel, or a question): no alarm.
        SetStatusText(outcome.error.isEmpty() ? Translate(QStringLiteral("Cancelled.")) : outcome.error);
    } else if (!outcome.complete()) {
        // Every change that did not reach the server is still here and
        // goes at the next sync.
        const QString text = outcome.error + QStringLiteral("\n\n") + outcome.Summary();
        MessageDialogs::ShowMessage(this, text, Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Error);
    } else if (!outcome.problems.isEmpty()) {
        MessageDialogs::ShowMessage(this, outcome.problems.join(QLatin1Char('\n')),
            Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Warning);
    }
    m_model->reload();
    LoadContacts(m_workspace.ActiveBookNo, m_workspace.ActiveContactNo);
}

void MainWindow::ShowSyncSummary(const QString &bookName, const SyncOutcome &outcome)
{
    m_lastSyncReport = SyncReport::Text(bookName, outcome, [this](int field) { return fieldCaption(this, field); });
    SyncSummaryPanel->setText(outcome.ShortSummary(bookName));
    ButtonSyncDetails->show();
    lastSyncReportAction->setEnabled(true);
}

void MainWindow::onLastSyncReportActionTriggered()
{
    if (m_lastSyncReport.isEmpty())
        return;
    auto *viewer = new TextViewer(Translate(QStringLiteral("Last Sync Report")), m_lastSyncReport, this);
    viewer->setObjectName(QStringLiteral("SyncReportWindow"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

SyncMerge::Resolution MainWindow::AskConflict(const QString &contactName, const SyncMerge::Conflict &conflict)
{
    QString field = fieldCaption(this, conflict.field);
    QString local = conflict.local, remote = conflict.remote;
    if (conflict.field == InfoTypes::kOtherProperties) {
        // A kept property: shown as the panel's list shows it.
        const auto readable = [](const QString &line) {
            const std::vector<KeptLineLabels::Readable> shown = KeptLineLabels::ReadableLines(line);
            return shown.empty() ? KeptLineLabels::Readable {line, line} : shown.front();
        };
        const KeptLineLabels::Readable mine = readable(local), theirs = readable(remote);
        field = mine.caption;
        local = mine.value;
        remote = theirs.value;
    }
    const QString question
        = Translate(QStringLiteral("%s was changed here and on the server.")).replace(QLatin1String("%s"), contactName)
        + QStringLiteral("\n\n") + FillPlaceholders(Translate(QStringLiteral("%s here: %s")), {field, local})
        + QLatin1Char('\n') + FillPlaceholders(Translate(QStringLiteral("%s on the server: %s")), {field, remote})
        + QStringLiteral("\n\n") + Translate(QStringLiteral("Which one should stay?"));
    const int answer = MessageDialogs::CustomMessageDlg(this, question, MessageDialogs::Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Keep mine")), Translate(QStringLiteral("Take the server's")),
            Translate(QStringLiteral("Keep both"))});
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        return SyncMerge::Resolution::KeepMine;
    case MessageDialogs::Answer::No:
        return SyncMerge::Resolution::TakeServer;
    default:
        // Closing the question loses neither value.
        return SyncMerge::Resolution::KeepBoth;
    }
}

SyncMerge::DeletionChoice MainWindow::AskDeletions(
    int hereDeletions, int hereContacts, int serverDeletions, int serverContacts)
{
    QString text;
    if (hereDeletions > 0)
        text += FillPlaceholders(Translate(QStringLiteral("%s of the %s contacts here were deleted on the server.")),
                    {QString::number(hereDeletions), QString::number(hereContacts)})
            + QLatin1Char('\n');
    if (serverDeletions > 0)
        text += FillPlaceholders(Translate(QStringLiteral("%s of the %s contacts on the server were deleted here.")),
                    {QString::number(serverDeletions), QString::number(serverContacts)})
            + QLatin1Char('\n');
    text += QLatin1Char('\n')
        + Translate(
            QStringLiteral("Delete them on both sides, or keep them and put them back where they were deleted?"));
    const int answer = MessageDialogs::CustomMessageDlg(this, text, MessageDialogs::Kind::Confirmation,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Translate(QStringLiteral("Confirmation")),
        {Translate(QStringLiteral("Delete Them")), Translate(QStringLiteral("Keep Them")),
            Translate(QStringLiteral("Cancel Sync"))});
    switch (answer) {
    case MessageDialogs::Answer::Yes:
        return SyncMerge::DeletionChoice::Delete;
    case MessageDialogs::Answer::No:
        return SyncMerge::DeletionChoice::Restore;
    default:
        // Closing the question changes nothing.
        return SyncMerge::DeletionChoice::Cancel;
    }
}

bool MainWindow::ServerCloseQuery(bool &unsent)
{
    unsent = false;
    std::optional<BookLink> book;
    int pending = 0;
    try {
        book = LinkStore(m_workspace.database()).Book(m_workspace.ActiveBookNo);
        if (book)
            pending = CardDavSync::PendingChanges(m_workspace.database(), m_workspace.ActiveBookNo);
    } catch (const DatabaseError &) {
    }
    m_workspace.closeConnection();
    if (!book || pending == 0)
        return true;
    const QString question = pending == 1
        ? Translate(QStringLiteral("Send 1 change to %s before exiting?"))
              .replace(QLatin1String("%s"), hostOf(book->collection))
        : FillPlaceholders(Translate(QStringLiteral("Send %s changes to %s before exiting?")),
            {QString::number(pending), hostOf(book->collection)});
    const int answer = MessageDialogs::AskYesNoCancel(this, question);
    if (answer == MessageDialogs::Answer::Cancel)
        return false;
    if (answer == MessageDialogs::Answer::No) {
        unsent = true;
        return true;
    }
    bool sent = false;
    QEventLoop loop;
    StartSync([&](bool complete) {
        sent = complete;
        loop.quit();
    });
    if (ServerBusy())
        loop.exec();
    // A sync that did not finish keeps the window open with its message.
    return sent;
}
