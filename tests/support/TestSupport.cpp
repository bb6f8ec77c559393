/*
 * Helpers that build throw-away test input: vCard text, temporary program folders and a workspace
 * started on one. ProgramFolder owns a QTemporaryDir that is deleted with it, and options() points
 * a Workspace at that folder. StartedWorkspace declares folder before ws, so the folder exists
 * before the workspace starts and outlives it. The file helpers throw std::runtime_error rather
 * than return a status.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace testsupport {

// For example vcards(2, "A") gives two cards, N "A0;Kim" and "A1;Kim", with FN "Kim A0", TEL 555-0
// and NICKNAME nick0 for the first. Lines end in CRLF; a count of 0 gives empty text.
QByteArray vcards(int count, const QByteArray &prefix)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + prefix + n + ";Kim;;;\r\nFN:Kim " + prefix + n
            + "\r\nTEL;TYPE=CELL:555-" + n + "\r\nNICKNAME:nick" + n + "\r\nEND:VCARD\r\n";
    }
    return text;
}

QString selfExecutable()
{
    // Resolves the Linux /proc/self/exe link to the real path of the running executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure, just like a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

ProgramFolder::ProgramFolder(bool withTemplate)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    if (withTemplate)
        QFile::copy(QStringLiteral(CW_PROGRAM_DIR "/empty.db"), file(QStringLiteral("empty.db")));
}

QString ProgramFolder::makeLanguagesFolder() const
{
    QDir(path()).mkpath(QStringLiteral("Languages"));
    return file(QStringLiteral("Languages"));
}

WorkspaceOptions ProgramFolder::options() const
{
    WorkspaceOptions o;
    o.executablePath = selfExecutable();
    o.programFolder = path();
    o.userDataBase = file(QStringLiteral("home"));
    o.locale = QLocale::c();
    o.uiLanguageId = 1033;
    return o;
}

StartedWorkspace::StartedWorkspace()
{
    // Start() then FirstLoad(), in that order, so each test begins with a loaded workspace.
    ws.Start(folder.options());
    ws.FirstLoad();
}

} // namespace testsupport
