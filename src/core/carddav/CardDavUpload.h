#pragma once

#include "core/carddav/CardDavClient.h"
#include "core/carddav/SyncOutcome.h"
#include "core/model/ContactValues.h"

#include <QChar>

#include <vector>

// Writes contacts to a collection by UID: a card the server holds under the
// same UID is replaced with If-Match (or left alone when it is equal), any
// other goes up as a new card with If-None-Match: *. Nothing is deleted.
class CardDavUpload {
public:
    CardDavUpload(CardDavClient &client, const CardDavClient::AddressBook &book, QChar csvSeparator);

    // Counts created (sentNew), updated (sentChanged), unchanged and failed.
    // Throws DavError when the collection cannot be read.
    SyncOutcome Run(const std::vector<ContactValues> &contacts);

private:
    CardDavClient &m_client;
    CardDavClient::AddressBook m_book;
    QChar m_csvSeparator;
};
