#pragma once

#include <QByteArray>
#include <QString>

// The restart step of a language change: a small shell script in the data
// folder that waits about a second (so that the running copy has ended) and
// then starts the program again.
namespace RestartScript {

inline const QString kFileName = QStringLiteral("start.sh");

// The path as one shell word: enclosed in single quotes, each inner quote
// written as '\''. Nothing in the path can reach the shell as syntax.
QByteArray ShellQuote(const QByteArray &word);

// The script's text (lines end in LF, as the shell needs).
QByteArray Text(const QString &programPath);

// Writes the script into the folder, replacing an earlier one in one step,
// and returns its path. Throws std::runtime_error with a clear text when
// it cannot be written.
QString Write(const QString &folder, const QString &programPath);

// Starts the script with /bin/sh, detached, in the folder. False when the
// shell could not be started.
bool Launch(const QString &scriptPath, const QString &workingFolder);

} // namespace RestartScript
