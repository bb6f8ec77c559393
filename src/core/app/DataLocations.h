#pragma once

#include <QString>

// True when a new file can be created in the folder: "chk.tmp" is created
// exclusively and removed at once. A leftover chk.tmp therefore makes the
// folder count as not writable.
bool FolderIsWritable(const QString &folder);

// The path itself when nothing exists there, else the first free
// "name (n).ext" for n = 2, 3, ...
QString UniqueFileName(const QString &path);

// The folder for settings.ini and the working database, with a trailing
// "/": the program folder when it is writable, else
// userDataBase/company/product/, created on demand (failures ignored).
QString ChooseDataFolder(
    const QString &programFolder, const QString &userDataBase, const QString &company, const QString &product);

// Appends "/" unless the path already ends with one.
QString WithTrailingSlash(const QString &folder);
