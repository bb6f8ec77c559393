#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// The file formats of a headless export. VcfDetected is the vCard version
// that the imported files leave in force (4.0 when none says otherwise).
enum class HeadlessFormat { Vcf21, Vcf30, Vcf40, VcfDetected, Csv, Excel, Google, Outlook, Yahoo, Json };

struct ParsedHeadlessOptions;

// The command line of a headless export:
//   cardwright --export OUTPUT [--format FORMAT] [--quoted-printable]
//              [--sort first|last] [--letter L] [--search TEXT | --search-all TEXT]
//              [--separator C] [--report FILE] [--merge-duplicates]
//              [--upload URL] [--password-file FILE] [--group NAME] INPUT...
// with --upload the OUTPUT may be left out.
struct HeadlessOptions {
    QString output; // "-" is standard output
    HeadlessFormat format = HeadlessFormat::VcfDetected;
    bool quotedPrintable = false;
    bool sortByLastName = false;
    QString letter; // "A".."Z", "#" or empty
    QString search;
    bool searchAllFields = false; // --search-all: search looks at every value
    QString group; // only this group's contacts; empty: all
    std::optional<QChar> separator; // none: the locale's list separator
    QString report; // the JSON report of the inputs goes here; empty: none
    bool mergeDuplicates = false; // merge the groups of duplicates without conflicts first
    QString upload; // the listed contacts go to this address book; empty: none
    QString passwordFile; // the server password is the first line of this file
    QStringList inputs;

    static constexpr int kExitWritten = 0;
    static constexpr int kExitNotWritten = 1;
    static constexpr int kExitUsage = 2;

    // Parses the arguments after the program name.
    static ParsedHeadlessOptions Parse(const QStringList &arguments);

    // True when the arguments ask for a headless run: "--export" or
    // "--upload" (or their "=..." forms) before any "--".
    static bool Requested(const QStringList &arguments);

    // The format a name given to --format stands for, in any letter case.
    static std::optional<HeadlessFormat> FormatNamed(const QString &name);
    // The format an output file's extension implies: .csv, .json, .vcf;
    // none for any other extension.
    static std::optional<HeadlessFormat> FormatForOutput(const QString &output);

    // A usage error as both modes print it: the reason, then the usage.
    static QString UsageError(const QString &error);

    // The usage of both modes, the window and the headless export; it lists
    // the same options as the manual page.
    static QString Usage();
};

struct ParsedHeadlessOptions {
    std::optional<HeadlessOptions> options;
    QString error; // set when options is empty
};
