#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class Database;
class ContactStore;

// Adds the lines of a CSV file as new contacts, taking the columns by
// position in the order of the Default export layout (full name, first,
// middle, last, birthday, home and work address, organization, three
// phones, three e-mails, web site, notes). There is no header detection
// and no quoting: double quotes stay in the values and a separator between
// them splits like any other.
class CsvImport {
public:
    // Columns past this position are ignored.
    static constexpr int kColumns = 16;

    struct Result {
        int contacts = 0; // lines that stored at least one value
        QString error; // set when a line's transaction failed; the import stopped there
    };
    // Called after each stored line with the line's position (from 1) and
    // the number of lines; returning false stops the import.
    using Progress = std::function<bool(int line, int lines)>;

    CsvImport(Database &db, ContactStore &store) : m_db(db), m_store(store) { }

    // Each line that is not blank becomes a contact numbered by
    // ActiveContactNoBul, its non-empty fields stored in one transaction.
    // activeContactNo ends as the number of the last stored contact. The
    // caller opens the connection before and closes it after.
    Result CSVYukle(
        const QStringList &lines, QChar separator, int bookNo, int &activeContactNo, const Progress &progress = {});

    // The fields of one line, split at every separator, untrimmed; only the
    // first maxFields are made (the rest of a long line is never copied).
    static QStringList SplitLine(QStringView line, QChar separator, qsizetype maxFields = kColumns);

private:
    Database &m_db;
    ContactStore &m_store;
};
