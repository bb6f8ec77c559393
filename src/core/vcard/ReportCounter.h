#pragma once

#include "core/report/FileReport.h"

#include <QStringView>

#include <vector>

// Counts what an import makes of its queued lines into the report of the
// file each line came from. The files' line ranges are those the queue
// recorded. One counter per thread: the parsing side and the storing side
// each keep their own and write different fields of the reports.
class ReportCounter {
public:
    explicit ReportCounter(std::vector<FileReport> &files) : m_files(files) { }

    // The report of the file that holds queued line `line`; nullptr for a
    // line of no file. Lines are mostly asked for in order.
    FileReport *fileAt(qsizetype line);

    // A line that is no property (no colon or no name): garbage when it is
    // not blank.
    void unclassified(qsizetype index, QStringView line);
    // A property line kept without a field.
    void kept(qsizetype index, QStringView name);
    // A contact that holds kept lines, by the name the list shows.
    void keptContact(qsizetype index, const QString &name);
    void replaced(qsizetype index, QStringView name);
    // A decoding other than the file's own was used, such as a CHARSET.
    void fallback(qsizetype index, const QString &what);
    // A card read; `stored`: at least one of its values was stored.
    void card(qsizetype index, bool stored);

    // The upper-cased property name of a line: the text before the first
    // colon without group prefix and parameters. Empty without a colon.
    static QStringView propertyName(QStringView line);

private:
    std::vector<FileReport> &m_files;
    size_t m_at = 0;
};
