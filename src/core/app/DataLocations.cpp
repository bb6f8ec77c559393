/*
 * Helpers that place the program's files. They find the folder that holds empty.db, choose a
 * writable data folder, and make numbered names such as "books (2).db" for files that must not
 * collide.
 */
#include "core/app/DataLocations.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool FolderIsWritable(const QString &folder)
{
    const QByteArray path = QFile::encodeName(WithTrailingSlash(folder) + QStringLiteral("chk.tmp"));
    // O_EXCL makes the open fail when chk.tmp already exists, so that case reports the folder as
    // unwritable.
    const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(path.constData());
    return true;
}

QString UniqueFileName(const QString &path)
{
    for (int n = 1;; ++n) {
        const QString candidate = NumberedFileName(path, n);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString NumberedFileName(const QString &path, int n)
{
    // Numbers below 2 give the path unchanged. Example: "books.db" with 3 gives "books (3).db"; a
    // name without a suffix gets none.
    if (n < 2)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return QDir(info.path()).filePath(QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(suffix));
}

ProgramFiles LocateProgramFiles(const QString &executableFolder)
{
    const QString marker = QStringLiteral("empty.db");
    // Looked for first beside the executable, which then is not an installed program; next in the
    // shared data folder, which is an installed program; otherwise the executable folder is the
    // fallback.
    if (QFileInfo(QDir(executableFolder).filePath(marker)).isFile())
        return {executableFolder, false};
    const QString shared = QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral("../share/cardwright")));
    if (QFileInfo(QDir(shared).filePath(marker)).isFile())
        return {shared, true};
    return {executableFolder, false};
}

QString ChooseDataFolder(const QString &programFolder, const QString &userDataBase, const QString &company,
    const QString &product, bool installed)
{
    // A writable program folder is used only when the program is not installed; otherwise the
    // folder is <base>/<company>/<product>.
    if (!installed && FolderIsWritable(programFolder))
        return WithTrailingSlash(programFolder);
    // mkpath also creates a missing base folder (a fresh account may have no
    // ~/.local/share yet); a failure shows later as unwritable files.
    const QString folder = QDir(userDataBase).filePath(company + QLatin1Char('/') + product);
    QDir().mkpath(folder);
    return WithTrailingSlash(folder);
}

QString WithTrailingSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
