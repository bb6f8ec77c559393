#pragma once

#include "core/Workspace.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace testsupport {

// The running test executable, which carries a version record.
QString selfExecutable();

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);
// `count` 3.0 cards "Kim <prefix><i>", each with a phone and a nickname.
QByteArray vcards(int count, const QByteArray &prefix);

// A throw-away program folder holding a copy of the built empty.db (unless
// told otherwise), and options that start a Workspace on it.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withTemplate = true);

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Adds a Languages/ folder and returns its path.
    QString makeLanguagesFolder() const;
    WorkspaceOptions options() const;

private:
    QTemporaryDir m_dir;
};

// A workspace started on a fresh program folder, with the first load done.
struct StartedWorkspace {
    ProgramFolder folder;
    Workspace ws;
    StartedWorkspace();
};

} // namespace testsupport
