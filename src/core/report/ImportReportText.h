#pragma once

#include "core/report/FileReport.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The report of an import as text for people: one section per file, in the
// user's language, with numbers in the locale's digit grouping.
class ImportReportText {
public:
    // The section of one file; it begins with the file's own line.
    static QString Section(const FileReport &report);
    // All sections, separated by an empty line; lines end in "\n".
    static QString Text(const std::vector<FileReport> &reports);
    // The report text as a saved file holds it: UTF-8, lines ending in
    // CR LF as in every text file the program writes.
    static QByteArray FileBytes(QString text);
};
