#pragma once

#include <QString>
#include <QStringList>

// What a download, a sync or an upload did, for the status bar, the
// message at the end and the command line.
struct SyncOutcome {
    int sentNew = 0;
    int sentChanged = 0;
    int deletedOnServer = 0;
    int received = 0; // new or changed contacts taken from the server
    int deletedHere = 0;
    int merged = 0;
    int unchanged = 0; // an upload found the server's card equal
    int failed = 0; // items that could not be sent or read
    QStringList problems; // one line per failed item
    QString error; // why the run stopped; empty when it ran to the end
    bool cancelled = false; // the user stopped it (a question or the progress line)
    bool loginRefused = false; // the server refused the user name or password

    bool complete() const { return error.isEmpty() && !cancelled; }
    int sent() const { return sentNew + sentChanged + deletedOnServer; }
    // "Sent: ... Received: ..." in the user's language.
    QString Summary() const;
};
