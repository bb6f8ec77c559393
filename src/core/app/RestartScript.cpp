#include "core/app/RestartScript.h"

#include "core/app/DataLocations.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <stdexcept>

namespace RestartScript {

QByteArray ShellQuote(const QByteArray &word)
{
    QByteArray out = "'";
    for (const char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + '\'';
}

QByteArray Text(const QString &programPath)
{
    // The script removes itself first, so no restart leaves it behind (the
    // shell reads on through its open file); exec: the shell gives its
    // place to the program instead of waiting.
    return "#!/bin/sh\n"
           "# This file was created automatically to restart the program.\n"
           "# It is safe to delete this file.\n"
           "rm -f -- \"$0\"\n"
           "sleep 1\n"
           "exec "
        + ShellQuote(QFile::encodeName(programPath)) + '\n';
}

QString Write(const QString &folder, const QString &programPath)
{
    const QString path = WithTrailingSlash(folder) + kFileName;
    QSaveFile file(path);
    const QByteArray text = Text(programPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    return path;
}

bool Launch(const QString &scriptPath, const QString &workingFolder)
{
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {scriptPath}, workingFolder);
}

} // namespace RestartScript
