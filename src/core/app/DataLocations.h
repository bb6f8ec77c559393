#pragma once

#include <QString>

// True when a new file can be created in the folder: "chk.tmp" is created
// exclusively and removed at once. A leftover chk.tmp therefore makes the
// folder count as not writable.
bool FolderIsWritable(const QString &folder);

// The path itself when nothing exists there, else the first free
// "name (n).ext" for n = 2, 3, ...
QString UniqueFileName(const QString &path);

// "name (n).ext" in the folder of `path`; the path itself for n below 2.
QString NumberedFileName(const QString &path, int n);

// Where the program's own files (empty.db, Languages/, license.txt) are.
struct ProgramFiles {
    QString folder;
    // True when they were found in the shared data folder of an installed
    // program rather than beside the executable.
    bool installed = false;
};

// Looks for empty.db beside the executable first (a build folder or a
// portable copy), then in ../share/cardwright relative to it (an installed
// program). When neither has it, the executable's folder is named, so that
// the message about the missing template points there.
ProgramFiles LocateProgramFiles(const QString &executableFolder);

// The folder for settings.ini and the working database, with a trailing
// "/": the program folder when it is writable, else
// userDataBase/company/product/, created on demand (failures ignored). An
// installed program always uses the per-user folder: a root user could
// otherwise write into the system's shared files.
QString ChooseDataFolder(const QString &programFolder, const QString &userDataBase, const QString &company,
    const QString &product, bool installed = false);

// Appends "/" unless the path already ends with one.
QString WithTrailingSlash(const QString &folder);
