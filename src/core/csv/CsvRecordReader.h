#pragma once

#include "core/vcard/LineList.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>

// Reads the records of a CSV file from its lines with the usual quoting: a
// field that begins with a double quote runs to its closing quote, a doubled
// quote inside it stands for one, and separators and line breaks inside it
// belong to the field (a line break is kept as CR LF), so one record may span
// several lines. Text after the closing quote is appended as it stands. A
// field that does not begin with a quote is taken as it stands. A quote still
// open at the end of the file would swallow everything after it, so that
// record is split at every separator instead, quotes kept, and reading goes
// on with the next line. Lines blank outside quotes are skipped.
class CsvRecordReader {
public:
    static constexpr qsizetype kAllFields = std::numeric_limits<qsizetype>::max();

    struct Record {
        QStringList fields; // untrimmed, at most maxFields of them
        int lastLine = -1; // index of the record's last line
    };

    // The lines must outlive the reader. Fields past maxFields are read over
    // but never copied.
    CsvRecordReader(const LineList &lines, QChar separator, qsizetype maxFields = kAllFields);

    void setMaxFields(qsizetype maxFields) { m_maxFields = maxFields; }
    // With sharing, a field taken as it stands from one line shares the
    // lines' text instead of copying it (a 100 MB field is not held
    // twice); such a field is valid only while the lines are.
    void setShareLines(bool share) { m_shareLines = share; }
    QChar separator() const { return m_separator; }

    // The next record; false after the last one.
    bool next(Record &record);
    // Records read line by line so far because a quote never closed.
    int unclosedQuotes() const { return m_unclosedQuotes; }

    // The fields of one line split at every separator, quotes kept; only the
    // first maxFields are made (the rest of a long line is never copied).
    static QStringList SplitLine(QStringView line, QChar separator, qsizetype maxFields = kAllFields);

    // True when the line holds nothing but characters of code 32 and below.
    static bool IsBlank(QStringView line);

private:
    static QStringList split(QStringView line, QChar separator, qsizetype maxFields, bool share);
    static QString fieldText(QStringView piece, bool share);
    bool readQuoted(Record &record);
    qsizetype readQuotedField(int &line, qsizetype from, QString *value);
    void keep(Record &record, QString &&value) const;

    const LineList &m_lines;
    QChar m_separator;
    qsizetype m_maxFields;
    int m_line = 0; // the first line not read yet
    int m_unclosedQuotes = 0;
    bool m_shareLines = false;
    // A line from which on a quote open at a line's start stays open to the
    // end of the file. Entering a line inside quotes always continues the
    // same way, so one failed search answers all later ones at once.
    int m_openToEnd;
};
