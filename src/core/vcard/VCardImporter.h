#pragma once

#include "core/report/FileReport.h"
#include "core/vcard/LineList.h"
#include "core/vcard/ParsedContact.h"

#include <QChar>

#include <functional>
#include <vector>

class Database;

struct VCardImportResult {
    // Contacts read (END:VCARD lines), stored or not.
    qsizetype records = 0;
    // The number the last contact was given, 0 when there was none. A
    // contact with no value to store gives its number to the next one.
    int lastContactNo = 0;
    // The progress callback asked to stop: nothing was stored.
    bool cancelled = false;
};

// The body of a vCard import: parses the pending lines and adds every
// contact to one address book as a new contact, inside one transaction.
// A value that cannot be written is skipped; any other database error
// rolls the whole import back and is thrown (DatabaseError).
class VCardImporter {
public:
    // Told 0, 20, then 20 + 60 * k / n as contact k of n is stored, 90
    // after the commit and 0 at the end; called only when the rounded
    // value changes between those steps. Returning false cancels (the
    // transaction is rolled back).
    using Progress = std::function<bool(int percent)>;

    VCardImporter(Database &db, int bookNo, QChar csvSeparator);

    // The lines are the import's: they are let go once parsed.
    // With `report`, the reports of the queued files (their line ranges
    // set) receive the counts of what was read, stored and left out.
    VCardImportResult importVCardFiles(
        LineList lines, const Progress &progress = {}, std::vector<FileReport> *report = nullptr);

private:
    // Takes the values: each text is let go once it is held as UTF-8, so a
    // huge value is not held in both forms while SQLite stores it.
    bool storeContact(int contactNo, std::vector<InfoValue> values);
    bool storeValue(int contactNo, const QString &infoType, QByteArrayView utf8);
    void throwIfTransactionLost();

    Database &m_db;
    int m_bookNo;
    QChar m_csvSeparator;
};
