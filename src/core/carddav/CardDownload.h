#pragma once

#include "core/carddav/DavMultistatus.h"
#include "core/carddav/SyncOutcome.h"
#include "core/report/FileReport.h"

#include <QChar>
#include <QString>

#include <vector>

class Database;

// Stores cards received from a server as new contacts of a book, as an
// import does (with its report), and links each one to its card.
class CardDownload {
public:
    CardDownload(Database &db, int bookNo, QChar csvSeparator);

    // One transaction for all cards. A card that is not a vCard is skipped
    // with a problem line. With `report`, one report for the collection
    // (named `reportName`) is added. With `link`, every stored contact gets
    // its href, ETag and base card. Throws DatabaseError after a rollback.
    SyncOutcome Store(
        const std::vector<DavResource> &cards, const QString &reportName, std::vector<FileReport> *report, bool link);

private:
    Database &m_db;
    int m_bookNo;
    QChar m_csvSeparator;
};
