#pragma once

#include "core/carddav/ServerBook.h"

#include <QString>

class QWidget;

// The questions a server job asks the user, as message boxes and dialogs
// over the window; answered through the message-box test hook in tests.
class ServerBookQuestions {
public:
    explicit ServerBookQuestions(QWidget *window) : m_window(window) { }

    // The questions in the form the server book takes them.
    ServerBook::Questions questions() const;

    // Which of several address books to open; -1 when none was chosen.
    int chooseBook(const std::vector<CardDavClient::AddressBook> &books) const;
    SyncMerge::Resolution resolveConflict(const QString &contactName, const SyncMerge::Conflict &conflict) const;
    SyncMerge::DeletionChoice confirmDeletions(
        int hereDeletions, int hereContacts, int serverDeletions, int serverContacts) const;
    // Whether to trust a certificate that failed the check; Enter answers No.
    bool trustCertificate(const DavCertificateError &refused) const;
    // Plain http to another machine: whether to connect anyway.
    bool allowPlainHttp(const QUrl &address) const;

    // The panel's label of an information type, as questions and the sync
    // report name a field.
    QString fieldCaption(int field) const;

private:
    QWidget *m_window;
};
