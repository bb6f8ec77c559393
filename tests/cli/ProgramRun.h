#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Running the real program from a test, as a user would from a shell.
namespace clitest {

struct Outcome {
    int status = -1; // -1: it crashed, aborted or did not end in time
    QByteArray out;
    QByteArray err;
};

// The test's own environment without a display, in the C locale, with
// `home` as the home folder (data under home/data, settings under
// home/config).
QProcessEnvironment HeadlessEnvironment(const QString &home);

// Runs `program` with `arguments` in `workDir` (the current folder when
// empty) and waits for it to end.
Outcome Run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
    const QString &workDir = {}, int timeoutMs = 60000);

} // namespace clitest
