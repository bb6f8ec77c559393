/*
 * Drives the main window from lines on standard input and reports on standard output.
 * readAvailable gathers what stdin holds into m_input, and runCommands executes each complete line
 * in order. A command that cannot go yet ("wait" while the window is busy) stays at the front, and
 * m_retry tries it again 20 ms later. While a command runs, the dialog hooks installed in the
 * constructor call nextLine, which blocks on stdin and consumes the answer line, so each answer
 * must follow the command that raises the question. m_running keeps nested event loops from
 * running commands out of order.
 */
#include "gui/TestDriver.h"

#include "gui/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

void TestDriver::InstallIfRequested(MainWindow &form)
{
    // Only the exact value "1" installs the driver. The window owns it, so it is destroyed with
    // the window.
    if (qEnvironmentVariable("CW_TEST_DRIVER") == QLatin1String("1"))
        new TestDriver(form); // a child of the window
}

TestDriver::TestDriver(MainWindow &form) : QObject(&form), m_form(form)
{
    // From here on every message box and file dialog is answered by this object instead of being
    // shown. The destructor clears both hooks so they never call into a destroyed driver.
    MessageDialogs::SetTestHandler([this](const MessageDialogs::Shown &shown) { return answerQuestion(shown); });
    FileDialogs::SetTestHandler([this](const FileDialogs::Request &) { return answerFileDialog(); });
    // Fires whenever stdin has something to read, including end of input, which readInput answers
    // by disabling it.
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TestDriver::readAvailable);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    // Single-shot, 20 ms. It is started when a "wait" finds the window busy and when nextLine
    // leaves further complete lines behind.
    m_retry->setInterval(20);
    connect(m_retry, &QTimer::timeout, this, &TestDriver::runCommands);
}

TestDriver::~TestDriver()
{
    MessageDialogs::SetTestHandler(nullptr);
    FileDialogs::SetTestHandler(nullptr);
}

void TestDriver::say(const QString &line)
{
    QString text = line;
    // "\r" is replaced before "\n", so "a\r\nb" becomes "a\\n\\nb": each message stays on one
    // output line.
    text.replace(QLatin1Char('\r'), QStringLiteral("\\n")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // Flushed at once so a test reading the pipe sees each line as it is written rather than when
    // the buffer fills.
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool TestDriver::readInput(bool block)
{
    if (m_inputEnded)
        return false;
    char chunk[4096];
    for (;;) {
        // Reads at most 4096 bytes per call, so a line may arrive over several reads; the pieces
        // are appended until a newline completes it.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
            m_input.append(chunk, n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // End of input (n == 0) is remembered and stops the notifier. In the non-blocking call a
        // failed read only returns false and leaves the input open.
        if (n == 0 || !block) {
            m_inputEnded = n == 0;
            if (m_inputEnded)
                m_notifier->setEnabled(false);
            return false;
        }
    }
}

std::optional<QString> TestDriver::nextLine()
{
    for (;;) {
        const qsizetype end = m_input.indexOf('\n');
        if (end >= 0) {
            // The text before the newline, with any carriage return removed, so CRLF input gives
            // the same lines.
            const QString line = QString::fromUtf8(m_input.left(end)).remove(QLatin1Char('\r'));
            m_input.remove(0, end + 1);
            // The lines read with it are commands: they run once the event
            // loop is back, whoever asked the question.
            if (m_input.contains('\n'))
                m_retry->start();
            return line;
        }
        // Blocks until more bytes arrive; at end of input the question gets no answer and nullopt
        // is returned.
        if (!readInput(true))
            return std::nullopt;
    }
}

void TestDriver::readAvailable()
{
    readInput(false);
    runCommands();
}

void TestDriver::runCommands()
{
    // A command may run an event loop of its own (an export shows its
    // progress); commands that arrive meanwhile wait for it to end.
    if (m_running)
        return;
    m_running = true;
    while (m_input.contains('\n')) {
        const qsizetype end = m_input.indexOf('\n');
        const QString line = QString::fromUtf8(m_input.left(end)).remove(QLatin1Char('\r'));
        // A false return leaves the line at the front of m_input. Every true return has removed
        // its line, which is what lets this loop end.
        if (!runCommand(line)) {
            m_retry->start();
            break;
        }
    }
    m_running = false;
}

bool TestDriver::runCommand(const QString &line)
{
    // The command's own line is taken from the input when it runs, so that
    // its questions read the lines after it.
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    // For "set name Ann Lee" the verb is "set", name is "name" and rest is "Ann Lee", its inner
    // spaces kept.
    const QString name = line.section(QLatin1Char(' '), 1, 1);
    const QString rest = line.section(QLatin1Char(' '), 2);
    if (verb == QLatin1String("wait")) {
        // Nothing is removed or printed, so the same "wait" runs again on the next retry.
        if (!m_form.Idle())
            return false;
        m_input.remove(0, m_input.indexOf('\n') + 1);
        say(QStringLiteral("idle"));
        return true;
    }
    m_input.remove(0, m_input.indexOf('\n') + 1);
    // A blank line is consumed with no reply.
    if (verb.isEmpty())
        return true;
    if (verb == QLatin1String("set")) {
        // An unknown name does nothing, but "done set" is still printed, as for the other verbs
        // below.
        if (auto *edit = m_form.findChild<QLineEdit *>(name))
            edit->setText(rest);
    } else if (verb == QLatin1String("enter")) {
        if (auto *widget = m_form.findChild<QWidget *>(name)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &press);
            QCoreApplication::sendEvent(widget, &release);
        }
    } else if (verb == QLatin1String("click")) {
        // A button of that name is preferred over an action of the same name.
        if (auto *button = m_form.findChild<QAbstractButton *>(name))
            button->click();
        else if (auto *action = m_form.findChild<QAction *>(name))
            action->trigger();
    } else if (verb == QLatin1String("select")) {
        // Everything after the verb, split on spaces: "select 0 2" gives rows "0" and "2".
        select(line.section(QLatin1Char(' '), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    } else if (verb == QLatin1String("drop")) {
        drop(line.section(QLatin1Char(' '), 1));
    } else if (verb == QLatin1String("get")) {
        // Answers with the value line instead of "done"; a name matching no supported widget gives
        // empty text.
        say(QStringLiteral("value %1 %2").arg(name, valueOf(name)));
        return true;
    } else if (verb == QLatin1String("close")) {
        m_form.close();
    } else {
        say(QStringLiteral("unknown ") + line);
        return true;
    }
    say(QStringLiteral("done ") + verb);
    return true;
}

void TestDriver::drop(const QString &path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // The drag-enter event is sent first so the window can accept the drag before the drop at the
    // same point arrives.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_form, &enter);
    QCoreApplication::sendEvent(&m_form, &dropped);
}

void TestDriver::select(const QStringList &rows)
{
    auto *view = m_form.findChild<QTableView *>(QStringLiteral("contactList"));
    if (!view)
        return;
    view->clearSelection();
    for (const QString &row : rows) {
        // A row that is not a number converts to 0, so "select x" selects the first row. Each row
        // is added to the selection as a whole row and becomes the current index.
        const QModelIndex index = view->model()->index(row.toInt(), 0);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

QString TestDriver::valueOf(const QString &name) const
{
    if (const auto *edit = m_form.findChild<QLineEdit *>(name))
        return edit->text();
    if (const auto *label = m_form.findChild<QLabel *>(name))
        return label->text();
    if (const auto *bar = m_form.findChild<QProgressBar *>(name))
        return QString::number(bar->isVisible() ? bar->value() : -1);
    return QString();
}

int TestDriver::answerQuestion(const MessageDialogs::Shown &shown)
{
    // A dialog with no button captions is treated as a notice: it is answered Ok without reading
    // input.
    if (shown.buttonCaptions.isEmpty()) {
        say(QStringLiteral("tell ") + shown.message);
        return MessageDialogs::Answer::Ok;
    }
    say(QStringLiteral("ask ") + shown.message);
    const std::optional<QString> answer = nextLine();
    bool ok = false;
    // The reply is trimmed before conversion, so " 6 " gives 6. A non-number or end of input gives
    // Cancel.
    const int result = answer ? answer->trimmed().toInt(&ok) : 0;
    return ok ? result : int(MessageDialogs::Answer::Cancel);
}

QStringList TestDriver::answerFileDialog()
{
    say(QStringLiteral("file"));
    const std::optional<QString> path = nextLine();
    // End of input or an empty line gives an empty list, which stands for a cancelled dialog.
    if (!path || path->isEmpty())
        return {};
    return {*path};
}
