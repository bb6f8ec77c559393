/*
 * Connects a ServerBook to the main window. It adds the open, sync and report commands to the File
 * menu, puts status labels and Cancel and Details buttons in the status bar, and turns the book's
 * signals into progress, messages and menu states. A command first checks that the window is idle
 * and its edits are settled; then prepareAccess gets plain-HTTP consent and a password, and the
 * book starts a job. The book's finished signal comes back to jobFinished, which hands the result
 * to openFinished or syncFinished and then refreshes the status. The Window struct's callbacks are
 * how it changes the main window's own state.
 */
#include "gui/ServerBookController.h"

#include "core/carddav/SyncReport.h"
#include "core/i18n/Translator.h"
#include "gui/DavPasswords.h"
#include "gui/MessageDialogs.h"
#include "gui/ServerAccountDialog.h"
#include "gui/TextViewer.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

// The controller is parented to the main window and deleted with it; m_book is held by reference,
// so the book must outlive it.
ServerBookController::ServerBookController(ServerBook &book, Window window)
    : QObject(window.form), m_book(book), m_window(std::move(window)), m_questions(m_window.form)
{
    // The book gets m_questions' callbacks before any job can ask one.
    m_book.setQuestions(m_questions.questions());
    setupCommands();
    setupStatusBar();
    connect(&m_book, &ServerBook::stateChanged, this, &ServerBookController::showRunning);
    connect(&m_book, &ServerBook::progress, this, [this](const QString &text) { m_window.showStatusText(text); });
    // A total of 0 would give the range 0 to 0, which QProgressBar shows as a busy indicator.
    // std::max makes it 0 to 1, so done 0 of 0 shows an empty bar.
    connect(&m_book, &ServerBook::counted, this, [this](int done, int total) {
        m_window.progressBar->setRange(0, std::max(total, 1));
        m_window.progressBar->setValue(done);
        m_window.progressBar->show();
    });
    connect(&m_book, &ServerBook::finished, this, &ServerBookController::jobFinished);
}

void ServerBookController::setupCommands()
{
    QMainWindow *form = m_window.form;
    m_openAction = new QAction(Translate(QStringLiteral("Open Server Address Book...")), form);
    m_openAction->setObjectName(QStringLiteral("openServerBookAction"));
    m_syncAction = new QAction(Translate(QStringLiteral("Sync with Server")), form);
    m_syncAction->setObjectName(QStringLiteral("syncWithServerAction"));
    // Sync stays disabled until showStatus finds a linked book, and the report stays disabled
    // until a sync has finished.
    m_syncAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_syncAction->setEnabled(false);
    m_reportAction = new QAction(Translate(QStringLiteral("Last Sync Report...")), form);
    m_reportAction->setObjectName(QStringLiteral("lastSyncReportAction"));
    m_reportAction->setEnabled(false);
    // Each insertAction goes before the same item, so the three end up in the order Open, Sync,
    // Report above it.
    m_window.fileMenu->insertAction(m_window.insertBefore, m_openAction);
    m_window.fileMenu->insertAction(m_window.insertBefore, m_syncAction);
    m_window.fileMenu->insertAction(m_window.insertBefore, m_reportAction);
    form->addAction(m_syncAction); // the shortcut works with the menu closed
    connect(m_openAction, &QAction::triggered, this, &ServerBookController::onOpenServerBookActionTriggered);
    connect(m_syncAction, &QAction::triggered, this, &ServerBookController::onSyncWithServerActionTriggered);
    connect(m_reportAction, &QAction::triggered, this, &ServerBookController::onLastSyncReportActionTriggered);
}

void ServerBookController::setupStatusBar()
{
    QMainWindow *form = m_window.form;
    m_linkLabel = new QLabel(form);
    m_linkLabel->setObjectName(QStringLiteral("ServerPanel"));
    m_cancelButton = new QPushButton(Translate(QStringLiteral("Cancel")), form);
    m_cancelButton->setObjectName(QStringLiteral("ButtonServerCancel"));
    m_cancelButton->setFlat(true);
    // Esc stops the server's work while it runs (the button is shown only then).
    m_cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_cancelButton->hide();
    m_summaryLabel = new QLabel(form);
    m_summaryLabel->setObjectName(QStringLiteral("SyncSummaryPanel"));
    m_detailsButton = new QPushButton(Translate(QStringLiteral("Details...")), form);
    m_detailsButton->setObjectName(QStringLiteral("ButtonSyncDetails"));
    m_detailsButton->setFlat(true);
    m_detailsButton->hide();
    QStatusBar *bar = form->statusBar();
    // Permanent widgets are laid out left to right in the order added: summary, details, link,
    // then cancel.
    bar->addPermanentWidget(m_summaryLabel);
    bar->addPermanentWidget(m_detailsButton);
    bar->addPermanentWidget(m_linkLabel);
    bar->addPermanentWidget(m_cancelButton);
    connect(m_detailsButton, &QPushButton::clicked, this, &ServerBookController::onLastSyncReportActionTriggered);
    connect(m_cancelButton, &QPushButton::clicked, &m_book, &ServerBook::cancel);
}

void ServerBookController::showRunning()
{
    // While a job runs, Open and Sync are off and Cancel is shown.
    if (m_book.busy()) {
        m_window.setRunning(true);
        m_openAction->setEnabled(false);
        m_syncAction->setEnabled(false);
        m_cancelButton->show();
        return;
    }
    m_cancelButton->hide();
    m_window.progressBar->hide();
    // The counted signal may have changed the range, so 0 to 100 is restored for the bar's next
    // user.
    m_window.progressBar->setRange(0, 100);
    m_window.setRunning(false);
    // Sync is not enabled here; showStatus decides it from whether a book is linked.
    m_openAction->setEnabled(true);
}

void ServerBookController::showStatus()
{
    // Nothing is read while a job or the window is busy, and the label keeps its last text until a
    // later call.
    if (m_book.busy() || m_window.busy())
        return;
    const ServerBook::Status status = m_book.status();
    m_syncAction->setEnabled(status.book.has_value());
    if (!status.book) {
        m_linkLabel->clear();
        return;
    }
    QString text = FillPlaceholders(Translate(QStringLiteral("Linked to %s on %s")),
        {status.book->displayName, ServerBook::HostOf(status.book->collection)});
    // A count of 1 gets its own sentence; a larger count fills %s with the number, so 3 puts "3"
    // into the "%s changes not sent" text. A count of 0 adds nothing.
    if (status.pending == 1)
        text += QStringLiteral(" - ") + Translate(QStringLiteral("1 change not sent"));
    else if (status.pending > 1)
        text += QStringLiteral(" - ")
            + Translate(QStringLiteral("%s changes not sent"))
                  .replace(QLatin1String("%s"), QString::number(status.pending));
    m_linkLabel->setText(text);
}

bool ServerBookController::prepareAccess(const QUrl &address, const QString &user)
{
    // The steps go in order: consent for plain HTTP, then a password already held, then the
    // keyring if passwords are remembered, then an empty password for an empty user, and only then
    // a dialog. False means the user refused or cancelled.
    if (m_book.needsPlainHttpConsent(address)) {
        if (!m_questions.allowPlainHttp(address))
            return false;
        m_book.allowPlainHttp();
    }
    const QString account = DavPasswords::Key(user, ServerBook::HostOf(address));
    if (m_book.hasPasswordFor(account))
        return true;
    if (m_book.passwordsRemembered()) {
        const QString password = DavPasswords::Read(account);
        // An empty keyring entry counts as none and falls through to the later steps.
        if (!password.isEmpty()) {
            m_book.setPassword(account, password);
            return true;
        }
    }
    if (user.isEmpty()) {
        // An account without login (a server on this machine).
        m_book.setPassword(account, {});
        return true;
    }
    // The dialog shows the address without user info, and only the password can be changed.
    ServerAccountDialog form(m_window.form);
    form.setAccount(address.toDisplayString(QUrl::RemoveUserInfo), user);
    form.askPasswordOnly();
    if (form.exec() != QDialog::Accepted)
        return false;
    m_book.setPassword(account, form.password());
    // The keyring is written only when Remember is ticked; the book holds the password either way.
    if (form.remember())
        DavPasswords::Write(m_window.form, account, form.password());
    return true;
}

void ServerBookController::onOpenServerBookActionTriggered()
{
    // Nothing opens while the window is busy or when the user cancels settling edits.
    if (m_window.busy() || !m_window.resolveEdits())
        return;
    ServerAccountDialog form(m_window.form);
    form.setAccount(m_book.accountAddress(), m_book.accountUser());
    if (form.exec() != QDialog::Accepted)
        return;
    // fromUserInput also accepts an address typed without a scheme.
    const QUrl address = QUrl::fromUserInput(form.address());
    const QString user = form.user();
    const QString refusal = m_book.refusal(address, user);
    if (!refusal.isEmpty() && address.scheme() != QLatin1String("http")) {
        MessageDialogs::ShowMessage(
            m_window.form, refusal, Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Error);
        return;
    }
    const QString account = DavPasswords::Key(user, ServerBook::HostOf(address));
    // The password from this dialog is set before prepareAccess runs its password checks for the
    // same account.
    m_book.setPassword(account, form.password());
    if (!prepareAccess(address, user))
        return;
    m_book.rememberAccount(address.toDisplayString(QUrl::RemoveUserInfo), user, form.remember());
    if (form.remember())
        DavPasswords::Write(m_window.form, account, form.password());
    // The open job runs on, and its result arrives through finished at jobFinished.
    m_book.open(address, user);
}

void ServerBookController::onSyncWithServerActionTriggered()
{
    if (m_window.busy() || !m_window.resolveEdits())
        return;
    startSync();
}

void ServerBookController::startSync(std::function<void(bool)> after)
{
    // When no book is linked, access is refused or sync() does not start, after is called with
    // false at once. Otherwise it waits in m_afterSync for jobFinished.
    const std::optional<BookLink> book = m_book.linkedBook();
    if (!book || !prepareAccess(book->collection, book->userName) || !m_book.sync()) {
        if (after)
            after(false);
        return;
    }
    m_afterSync = std::move(after);
}

void ServerBookController::jobFinished(const ServerBook::Result &result)
{
    if (result.job == ServerBook::Job::Open) {
        openFinished(result.outcome);
    } else {
        syncFinished(result);
        // std::exchange empties m_afterSync before the call, so each callback runs once, even if
        // it starts another sync.
        if (const std::function<void(bool)> after = std::exchange(m_afterSync, {}))
            after(result.outcome.complete());
    }
    // Both kinds of job end by loading the contact that waited and then refreshing the status
    // line.
    m_window.loadWaiting();
    showStatus();
}

void ServerBookController::openFinished(const SyncOutcome &outcome)
{
    if (outcome.cancelled && outcome.error.isEmpty())
        return; // no book chosen: the working book is as it was
    m_window.showImportOutcome();
    // An error is shown in preference to the problem list; only one of the two appears.
    if (!outcome.error.isEmpty())
        MessageDialogs::ShowMessage(
            m_window.form, outcome.error, Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Error);
    else if (!outcome.problems.isEmpty())
        MessageDialogs::ShowMessage(m_window.form, outcome.problems.join(QLatin1Char('\n')),
            Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Warning);
    m_window.showStatusText(Translate(QStringLiteral("%s contacts received from the server."))
                                .replace(QLatin1String("%s"), QString::number(outcome.received)));
}

void ServerBookController::syncFinished(const ServerBook::Result &result)
{
    const SyncOutcome &outcome = result.outcome;
    // A book on the server counts as saved once the sync has run.
    if (result.bookOnServer)
        m_window.markSaved();
    // The count of changes not sent is right before any message shows.
    showStatus();
    // The summary and the Details button stay after every sync, cancelled or not.
    m_summaryLabel->setText(outcome.ShortSummary(result.bookName));
    m_detailsButton->show();
    m_reportAction->setEnabled(true);
    if (outcome.cancelled) {
        // The user stopped it (Cancel, or a question): no alarm.
        m_window.showStatusText(outcome.error.isEmpty() ? Translate(QStringLiteral("Cancelled.")) : outcome.error);
    } else if (!outcome.complete()) {
        // Every change that did not reach the server is still here and
        // goes at the next sync.
        const QString text = outcome.error + QStringLiteral("\n\n") + outcome.Summary();
        MessageDialogs::ShowMessage(
            m_window.form, text, Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Error);
    } else if (!outcome.problems.isEmpty()) {
        MessageDialogs::ShowMessage(m_window.form, outcome.problems.join(QLatin1Char('\n')),
            Translate(QStringLiteral("WARNING")), MessageDialogs::Kind::Warning);
    }
    // The list is reloaded after any message, since ShowMessage waits for the message to close.
    m_window.reloadList();
}

void ServerBookController::onLastSyncReportActionTriggered()
{
    const std::optional<ServerBook::Result> &last = m_book.lastSync();
    if (!last)
        return;
    const QString report = SyncReport::Text(
        last->bookName, last->outcome, [this](int field) { return m_questions.fieldCaption(field); });
    auto *viewer = new TextViewer(Translate(QStringLiteral("Last Sync Report")), report, m_window.form);
    viewer->setObjectName(QStringLiteral("SyncReportWindow"));
    // The viewer is not modal and deletes itself when closed, so several reports may be open at
    // once.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

bool ServerBookController::closeQuery(bool &unsent)
{
    // unsent becomes true only when the user chooses to exit without sending.
    unsent = false;
    const ServerBook::Status status = m_book.status();
    // With no linked book, or nothing pending, closing goes on without a question.
    if (!status.book || status.pending == 0)
        return true;
    const QString host = ServerBook::HostOf(status.book->collection);
    const QString question = status.pending == 1
        ? Translate(QStringLiteral("Send 1 change to %s before exiting?")).replace(QLatin1String("%s"), host)
        : FillPlaceholders(Translate(QStringLiteral("Send %s changes to %s before exiting?")),
            {QString::number(status.pending), host});
    // Yes sends, No closes and leaves the changes unsent, and Cancel, the close box or Escape
    // keeps the window open.
    const int answer = MessageDialogs::AskYesNoCancel(m_window.form, question);
    if (answer == MessageDialogs::Answer::Cancel)
        return false;
    if (answer == MessageDialogs::Answer::No) {
        unsent = true;
        return true;
    }
    bool sent = false;
    // A local event loop waits for the sync while the window stays responsive; the callback stores
    // whether the sync completed and quits the loop.
    QEventLoop loop;
    startSync([&](bool complete) {
        sent = complete;
        loop.quit();
    });
    // If the sync never started, the callback has already run and quit before exec.
    // QEventLoop::exec would lose that quit and block, so exec runs only while the book is busy.
    if (m_book.busy())
        loop.exec();
    // A sync that did not finish keeps the window open with its message.
    return sent;
}
