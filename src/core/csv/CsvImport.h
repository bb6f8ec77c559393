#pragma once

#include "core/csv/CsvHeaderMap.h"
#include "core/csv/CsvRecordReader.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Database;
class ContactStore;

// Adds the records of a CSV file as new contacts. Fields may be quoted (see
// CsvRecordReader). When the first record is a header line of known column
// captions, it is not stored, the separator that made it one is used for the
// whole file, and the columns are mapped by caption (see CsvHeaderMap).
// Without a header the columns are taken by position in the order of the
// Default export layout (full name, first, middle, last, birthday, home and
// work address, organization, three phones, three e-mails, web site, notes).
class CsvImport {
public:
    // Without a header, columns past this position are ignored.
    static constexpr int kColumns = 16;

    struct Result {
        int contacts = 0; // records that stored at least one value
        QString error; // set when the import's transaction failed; nothing was stored
        int records = 0; // records read, the header line not counted
        QString header = QStringLiteral("none"); // CsvHeaderMap::layoutName(), or "none"
        QStringList skippedColumns; // captions of the header's unused columns
        int unclosedQuotes = 0; // records read line by line as a quote never closed
    };
    // Called after each record with the position (from 1) of its last line
    // and the number of lines; returning false stops the import.
    using Progress = std::function<bool(int line, int lines)>;

    CsvImport(Database &db, ContactStore &store) : m_db(db), m_store(store) { }

    // Each record that is not blank becomes a contact, its non-empty values
    // stored; the whole file is one transaction (a progress callback that
    // stops the import keeps the records before). Contacts are numbered
    // from the highest number in any book plus one, counted on in memory:
    // a record without a value leaves its number to the next one.
    // activeContactNo ends as the number given to the last record. The
    // caller opens the connection before and closes it after. The
    // separator holds unless a header line asks for another.
    Result importCsvFile(
        const LineList &lines, QChar separator, int bookNo, int &activeContactNo, const Progress &progress = {});

    // The fields of one line, split at every separator, untrimmed; only the
    // first maxFields are made (the rest of a long line is never copied).
    static QStringList SplitLine(QStringView line, QChar separator, qsizetype maxFields = kColumns);

private:
    using Values = std::vector<std::pair<QString, QString>>; // type, value; in storing order

    // The reader for the file: placed after the header when there is one.
    struct Layout {
        std::optional<CsvRecordReader> reader;
        std::optional<CsvHeaderMap> header;
        int headerLastLine = -1;
    };
    static Layout FindLayout(const LineList &lines, QChar separator);
    static Values ByPosition(const QStringList &fields);
    static Values ByCaption(const CsvHeaderMap &header, const QStringList &fields);
    // Stores the non-empty values as contact contactNo; false when nothing was stored.
    bool Store(const Values &values, int bookNo, int contactNo);
    // The values one by one, after the statement for all of them failed.
    bool StoreEach(const Values &values, int bookNo, int contactNo);

    Database &m_db;
    ContactStore &m_store;
};
