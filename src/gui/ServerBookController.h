#pragma once

#include "core/carddav/ServerBook.h"
#include "gui/ServerBookQuestions.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;

// The window's side of the server book: the commands of the File menu, the
// link and the last sync's summary in the status bar, the Cancel button
// while a job runs, and the questions and messages of a job. It asks,
// starts and shows; the server book does the work.
class ServerBookController : public QObject {
    Q_OBJECT
public:
    // What the controller needs of the window it serves.
    struct Window {
        QMainWindow *form = nullptr;
        QMenu *fileMenu = nullptr;
        QAction *insertBefore = nullptr; // the server commands go above it
        QProgressBar *progressBar = nullptr;
        // An import runs or the window has closed: nothing starts, the
        // status stays as it is.
        std::function<bool()> busy;
        // Saves or drops the contact being edited as the user answers;
        // false when the user went back to editing.
        std::function<bool()> resolveEdits;
        // A job holds the store: the window turns off what changes the book.
        std::function<void(bool running)> setRunning;
        std::function<void(const QString &text)> showStatusText;
        // The report of an open, as an import's.
        std::function<void()> showImportOutcome;
        // The server holds the whole book: nothing is left to export.
        std::function<void()> markSaved;
        // The list and the panel read again after a sync.
        std::function<void()> reloadList;
        // A list load asked for while the job ran.
        std::function<void()> loadWaiting;
    };

    ServerBookController(ServerBook &book, Window window);

    // "Linked to NAME on HOST" and the changes not sent, in the status bar.
    void showStatus();
    // At exit: offers to send the changes not sent. False keeps the window
    // open; `unsent` tells that the user chose to keep them unsent.
    bool closeQuery(bool &unsent);

private:
    void setupCommands();
    void setupStatusBar();
    void showRunning();
    void onOpenServerBookActionTriggered();
    void onSyncWithServerActionTriggered();
    void onLastSyncReportActionTriggered();
    // Asks this run's password (and, for plain http to another machine,
    // leave) when needed. False when the user declined.
    bool prepareAccess(const QUrl &address, const QString &user);
    // Starts a sync; `after(complete)` runs when it has ended.
    void startSync(std::function<void(bool)> after = {});
    void jobFinished(const ServerBook::Result &result);
    void openFinished(const SyncOutcome &outcome);
    void syncFinished(const ServerBook::Result &result);

    ServerBook &m_book;
    Window m_window;
    ServerBookQuestions m_questions;
    std::function<void(bool)> m_afterSync; // of the sync that runs now
    QAction *m_openAction = nullptr;
    QAction *m_syncAction = nullptr;
    QAction *m_reportAction = nullptr;
    QLabel *m_linkLabel = nullptr; // "Linked to ...", object name ServerPanel
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_summaryLabel = nullptr; // the last sync's summary
    QPushButton *m_detailsButton = nullptr; // opens the last sync's report
};
