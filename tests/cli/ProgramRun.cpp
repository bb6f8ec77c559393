/*
 * Runs the built program the way the command-line tests need it. HeadlessEnvironment copies the
 * test's own environment, forces the C locale, puts home, data and settings under the given folder
 * and drops both display variables. Run starts the program with such an environment and collects
 * the status and both outputs, but only after a normal end.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QProcess>

namespace clitest {

QProcessEnvironment HeadlessEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

Outcome Run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
    const QString &workDir, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, arguments);
    Outcome o;
    // On a timeout or an abnormal end the Outcome comes back untouched: status -1 and both outputs
    // empty.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit)
        return o;
    o.status = p.exitCode();
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

} // namespace clitest
