#pragma once

#include "core/carddav/CardDavClient.h"
#include "core/carddav/CardDavSync.h"
#include "core/carddav/DavConnection.h"
#include "support/DavTestServer.h"
#include "support/TestSupport.h"

#include <memory>

namespace davtest {

// A card with lines no field takes, so a lost kept line shows.
QByteArray card(const QString &uid, const QString &first, const QString &last, const QString &email = {});

// A started workspace and a real server, the book not yet linked.
class Fixture {
public:
    explicit Fixture(testsupport::DavTestServer::Kind kind);

    testsupport::DavTestServer server;
    testsupport::StartedWorkspace run;
    std::unique_ptr<DavConnection> dav;
    std::unique_ptr<CardDavClient> client;

    Workspace &ws() { return run.ws; }
    Database &db() { return run.ws.database(); }
    int book() const { return run.ws.book().activeBookNo(); }

    // Opens the server's address book into the working book.
    SyncOutcome link();
    // With `recordUndo`, the sync is a step of the workspace's history.
    SyncOutcome sync(const CardDavSync::Callbacks &callbacks = {}, bool recordUndo = false);
    // A contact's value by first name.
    int contactNamed(const QString &first);
    QString value(int contactNo, const char *type);
    void setValue(int contactNo, const char *type, const QString &value);
    // The server's copy of a card, fetched with curl.
    QByteArray serverCard(const QString &name);
    QString serverEtag(const QString &name);
    // Connects again with another password.
    void usePassword(const QString &password);
};

} // namespace davtest
