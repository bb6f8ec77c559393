#pragma once

#include "core/cli/HeadlessOptions.h"
#include "core/vcard/VCardVersion.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

class ExportFormat;
class ProgressLine;
class Workspace;
struct FileWarning;

// Where a headless run finds its program and talks to the user.
struct HeadlessEnvironment {
    QString executablePath; // carries the version record
    QString programFolder; // holds empty.db and Languages/
    QLocale locale; // gives the default CSV separator
    FILE *out = stdout;
    FILE *err = stderr;
    bool progressLine = false; // err is a terminal

    // The running application's paths and the system locale. Needs a
    // QCoreApplication.
    static HeadlessEnvironment forApplication();
};

// The export without a window: imports the input files (and server address
// books) into a scratch
// working database, loads the list once with the filters asked for, and
// writes the listed contacts in one format. Nothing in the data folder or
// settings.ini is read or written; the scratch folder is removed at the end.
class HeadlessExport {
public:
    HeadlessExport(HeadlessOptions options, HeadlessEnvironment environment);
    ~HeadlessExport();

    // The whole run; returns the exit status (HeadlessOptions::kExit...).
    int Run();

    // Parses the arguments after the program name and runs; a usage error
    // prints the reason and the usage on err and gives kExitUsage.
    static int Main(const QStringList &arguments, const HeadlessEnvironment &environment);

    // The vCard version in force once the inputs are queued: 4.0 unless an
    // imported file said otherwise.
    VCardVersion DetectedVersion() const { return m_version; }

private:
    bool importInputs(Workspace &ws);
    bool importCsv(Workspace &ws, const QString &path);
    void importAddressBook(Workspace &ws, const QString &address);
    int upload(Workspace &ws);
    void queueVCard(Workspace &ws, const QString &path);
    void warnAboutEmptyInputs(const Workspace &ws);
    bool writeReport(const Workspace &ws);
    bool convertQueued(Workspace &ws);
    // Merges the groups of duplicates without conflicts and says so on err;
    // false when the store failed.
    bool mergeDuplicates(Workspace &ws);
    int exportList(Workspace &ws);
    std::unique_ptr<ExportFormat> makeFormat(const Workspace &ws) const;

    void warn(const QString &text);
    void warn(const FileWarning &warning);

    HeadlessOptions m_options;
    HeadlessEnvironment m_env;
    std::unique_ptr<ProgressLine> m_progress;
    VCardVersion m_version = VCardVersion::V40;
    bool m_anyQueued = false;
    QString m_password; // from --password-file; never printed
};
