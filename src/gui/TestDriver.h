#pragma once

#include "gui/FileDialogs.h"
#include "gui/MessageDialogs.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
class QTimer;
class MainWindow;

// Lets a test drive the real program as a user would, without a display:
// with CW_TEST_DRIVER=1 in the environment the window takes commands line by
// line on standard input and writes what it asks and tells to standard
// output. Without that variable nothing of this exists in a run, and only
// builds with the test suite link it: the program users get has none of it.
//
// Commands, one per line; each answers "done VERB" when it has run:
//   set NAME TEXT     the text of the line edit NAME
//   enter NAME        the Return key in the widget NAME
//   click NAME        a click on the button NAME, or the action NAME
//   select ROW...     the list rows, from 0
//   drop PATH         the file dropped on the window
//   get NAME          answers "value NAME TEXT" (line edit, label, progress)
//   wait              answers "idle" once nothing is pending
//   close             closes the window as its close button does
// A question prints "ask MESSAGE" and takes the next input line as its
// answer (6 Yes, 7 No, 2 Cancel); a notice prints "tell MESSAGE"; a file
// dialog prints "file" and takes the next line as the chosen path (an
// empty line cancels). Line breaks in messages are written as \n.
class TestDriver : public QObject {
    Q_OBJECT
public:
    static void InstallIfRequested(MainWindow &form);

    explicit TestDriver(MainWindow &form);
    ~TestDriver() override;

private:
    void readAvailable();
    void runCommands();
    // False when the command has to wait (a "wait" while work is pending).
    bool runCommand(const QString &line);
    void drop(const QString &path);
    void select(const QStringList &rows);
    QString valueOf(const QString &name) const;
    // The next input line, waited for; none at the end of the input.
    std::optional<QString> nextLine();
    bool readInput(bool block);
    int answerQuestion(const MessageDialogs::Shown &shown);
    QStringList answerFileDialog();
    static void say(const QString &line);

    MainWindow &m_form;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    QByteArray m_input;
    bool m_inputEnded = false;
    bool m_running = false;
};
