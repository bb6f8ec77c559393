#pragma once

#include "core/report/NameCounts.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// What the import made of one file: how it was read, what was kept and what
// was left out. Every line of a vCard file counts at most once: as a line
// kept without a field, a left-out property, a later value of a one-value
// field (kept as a line), or a line that is no property at all.
struct FileReport {
    // Other: an input of neither kind, not read; Upload: the contacts
    // written to a server address book (only `server` says what happened).
    enum class Kind { VCard, Csv, Other, Upload };

    QString fileName;
    Kind kind = Kind::VCard;
    QString encoding; // empty when the file could not be read
    QStringList fallbacks; // "ANSI", "CHARSET=..." when such a decoding was used

    qint64 cardsRead = 0; // cards, or CSV records
    qint64 contactsStored = 0;
    qint64 cardsEmpty = 0; // read, but no value to store

    NameCounts kept; // property lines kept without a field, by property name
    qint64 contactsWithKept = 0;
    QStringList keptContactNames; // the first of the contacts that hold kept lines
    static constexpr qsizetype kKeptNamesShown = 100;
    NameCounts leftOut; // property lines dropped, by property name
    NameCounts droppedNoSlot; // no longer filled: such lines are kept
    NameCounts replaced; // later values of a one-value field, kept as lines (key kept for readers)
    qint64 garbageLines = 0; // neither blank, nor continuation, nor property

    QString csvHeader; // "default", "google", "outlook", "yahoo", "other", "none"
    QStringList skippedColumns; // captions of the columns no value came from
    qint64 unclosedQuoteRecords = 0; // read line by line as a quote never closed

    QString error; // the message shown for a file that could not be read

    // For a server address book and an upload: what was done per contact
    // (see SyncReport::Json); empty for files.
    QJsonObject server;

    // The lines of the queued import that came from this file.
    qsizetype firstLine = 0;
    qsizetype lineCount = 0;

    // One object with the same keys for every file.
    QJsonObject toJson() const;
};

// The reports of all inputs as a JSON array, in the order given.
QByteArray ImportReportJson(const std::vector<FileReport> &reports);
